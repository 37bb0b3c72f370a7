/*
 * Implements the default behaviour of a GUI element with two faces, one for the user interface and
 * one for graphics. Both faces lead to the single reference count in MpGuiBase2, whose last
 * release deletes the whole object. setHost queries the host for its two service interfaces, and
 * each class holds and releases its own. Events and pins get neutral answers that a derived
 * element can override.
 */
#include "gmpi/gui_base.h"

#include <algorithm>

using namespace gmpi;
using GmpiDrawing_API::MP1_POINT;
using GmpiDrawing_API::MP1_RECT;
using GmpiDrawing_API::MP1_SIZE;

//==============================================================================
MpGuiBase2::~MpGuiBase2()
{
    if (uiHost != nullptr)
        uiHost->release();
}

std::int32_t MpGuiBase2::queryInterface(const MpGuid& iid, void** returnInterface)
{
    if (returnInterface == nullptr)
        return MP_FAIL;
    if (iid == iid::userInterface2B || iid == iid::userInterface2 || iid == iid::unknown) {
        *returnInterface = static_cast<IMpUserInterface2B*>(this);
        addRef();
        return MP_OK;
    }
    *returnInterface = nullptr;
    return MP_NOSUPPORT;
}

std::int32_t MpGuiBase2::addRef()
{
    return ++refCount;
}

std::int32_t MpGuiBase2::release()
{
    // Kept in a local because the member no longer exists after the delete below, yet the count is
    // still returned.
    const std::int32_t remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

std::int32_t MpGuiBase2::setHost(IMpUnknown* host)
{
    IMpUserInterfaceHost2* newHost = nullptr;
    // Querying the new host before releasing the old one matters when both are the same object:
    // its count goes up by one and then down, and does not touch zero in between. A null host
    // simply unbinds the old one.
    if (host != nullptr)
        host->queryInterface(iid::userInterfaceHost2, reinterpret_cast<void**>(&newHost));
    if (uiHost != nullptr)
        uiHost->release();
    uiHost = newHost;
    return uiHost != nullptr ? MP_OK : MP_NOSUPPORT;
}

std::int32_t MpGuiBase2::initialize()
{
    return MP_OK;
}

std::int32_t MpGuiBase2::setPin(std::int32_t, std::int32_t, std::int32_t, const void*)
{
    return MP_OK;
}

std::int32_t MpGuiBase2::receiveMessageFromAudio(std::int32_t, std::int32_t, const void*)
{
    return MP_OK;
}

std::int32_t MpGuiBase2::populateContextMenu(float, float, IMpUnknown*)
{
    return MP_UNHANDLED;
}

std::int32_t MpGuiBase2::onContextMenu(std::int32_t)
{
    return MP_UNHANDLED;
}

std::int32_t MpGuiBase2::getToolTip(float, float, IMpUnknown*)
{
    return MP_UNHANDLED;
}

std::int32_t MpGuiBase2::notifyPin(std::int32_t, std::int32_t)
{
    return MP_OK;
}

//==============================================================================
namespace gmpi_gui {

// Runs before ~MpGuiBase2, so the graphics services are released ahead of the user-interface host.
MpGuiGfxBase::~MpGuiGfxBase()
{
    if (guiHost != nullptr)
        guiHost->release();
}

std::int32_t MpGuiGfxBase::queryInterface(const MpGuid& iid, void** returnInterface)
{
    if (returnInterface == nullptr)
        return MP_FAIL;
    // The cast moves the pointer to the second base, where the graphics vtable lies. Without it
    // the caller would call into the user-interface table.
    if (iid == gmpi_gui_api::iid::graphics4 || iid == gmpi_gui_api::iid::graphics3 ||
        iid == gmpi_gui_api::iid::graphics2 || iid == gmpi_gui_api::iid::graphics) {
        *returnInterface = static_cast<gmpi_gui_api::IMpGraphics4*>(this);
        addRef();
        return MP_OK;
    }
    // IMpUnknown is answered here too, so a query from either face yields the same pointer and can
    // be used to compare identity.
    return MpGuiBase2::queryInterface(iid, returnInterface);
}

// This one override fills the slot in both vtables; without it the graphics face would have no
// implementation of addRef.
std::int32_t MpGuiGfxBase::addRef()
{
    return MpGuiBase2::addRef();
}

std::int32_t MpGuiGfxBase::release()
{
    return MpGuiBase2::release();
}

std::int32_t MpGuiGfxBase::setHost(IMpUnknown* host)
{
    gmpi_gui_api::IMpGraphicsHost* newGuiHost = nullptr;
    if (host != nullptr)
        host->queryInterface(gmpi_gui_api::iid::graphicsHost, reinterpret_cast<void**>(&newGuiHost));
    if (guiHost != nullptr)
        guiHost->release();
    guiHost = newGuiHost;
    // The result depends on the user-interface host alone; a host without graphics services is
    // accepted and leaves guiHost null.
    return MpGuiBase2::setHost(host);
}

std::int32_t MpGuiGfxBase::measure(MP1_SIZE availableSize, MP1_SIZE* returnDesiredSize)
{
    if (returnDesiredSize == nullptr)
        return MP_FAIL;
    // An available size of 0 by 250 gives 1 by 250. With 1.0f as the first argument, a NaN also
    // yields 1, because the comparison fails and std::max returns its first argument.
    returnDesiredSize->width = std::max(1.0f, availableSize.width);
    returnDesiredSize->height = std::max(1.0f, availableSize.height);
    return MP_OK;
}

std::int32_t MpGuiGfxBase::arrange(MP1_RECT finalRect)
{
    // Compared before rect is overwritten. It starts as all zeros, so a first arrange with a zero
    // rectangle requests no redraw.
    const bool changed = finalRect.left != rect.left || finalRect.top != rect.top || finalRect.right != rect.right ||
                         finalRect.bottom != rect.bottom;
    rect = finalRect;
    if (changed && guiHost != nullptr)
        guiHost->invalidateRect(nullptr);
    return MP_OK;
}

std::int32_t MpGuiGfxBase::OnRender(GmpiDrawing_API::IMpDeviceContext*)
{
    return MP_OK;
}

std::int32_t MpGuiGfxBase::onPointerDown(std::int32_t, MP1_POINT point)
{
    // hitTest is virtual, so overriding it alone changes the answer for down, move, up and
    // hitTest2 together.
    return hitTest(point);
}

std::int32_t MpGuiGfxBase::onPointerMove(std::int32_t, MP1_POINT point)
{
    return hitTest(point);
}

std::int32_t MpGuiGfxBase::onPointerUp(std::int32_t, MP1_POINT point)
{
    return hitTest(point);
}

std::int32_t MpGuiGfxBase::hitTest(MP1_POINT)
{
    // The point is not compared with the arranged rectangle, so points outside it count as hits
    // too.
    return MP_OK;
}

std::int32_t MpGuiGfxBase::getToolTip(MP1_POINT, IString*)
{
    return MP_UNHANDLED;
}

std::int32_t MpGuiGfxBase::hitTest2(std::int32_t, MP1_POINT point)
{
    return hitTest(point);
}

std::int32_t MpGuiGfxBase::onMouseWheel(std::int32_t, std::int32_t, MP1_POINT)
{
    return MP_UNHANDLED;
}

std::int32_t MpGuiGfxBase::setHover(bool)
{
    return MP_UNHANDLED;
}

std::int32_t MpGuiGfxBase::getClipArea(MP1_RECT* returnRect)
{
    // The clip area is the rectangle from the last arrange, or all zeros before the first one.
    if (returnRect == nullptr)
        return MP_FAIL;
    *returnRect = rect;
    return MP_OK;
}

} // namespace gmpi_gui
