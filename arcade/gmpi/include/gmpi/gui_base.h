// Base classes of a GMPI GUI element that draws through the host's graphics
// services. MpGuiBase2 is the user-interface face (IMpUserInterface2B at
// offset 0) and owns the reference count and the host binding;
// gmpi_gui::MpGuiGfxBase adds the graphics face (IMpGraphics4, a second
// vtable). Both faces share one count: a new element holds 1, every
// successful queryInterface adds 1, and the last release deletes it.
#pragma once

#include "gmpi/graphics.h"
#include "gmpi/interfaces.h"

// Owns the element's pins; the element's destructor is reached through it.
// Elements of this module have no pins.
class GuiPinOwner {
public:
    virtual ~GuiPinOwner() = default;
};

class MpGuiBase2 : public gmpi::IMpUserInterface2B, public GuiPinOwner {
public:
    MpGuiBase2() = default;
    ~MpGuiBase2() override;
    MpGuiBase2(const MpGuiBase2&) = delete;
    MpGuiBase2& operator=(const MpGuiBase2&) = delete;

    // IMpUnknown: IMpUserInterface2B, IMpUserInterface2 and IMpUnknown give
    // the user-interface face.
    std::int32_t MP_STDCALL queryInterface(const gmpi::MpGuid& iid, void** returnInterface) override;
    std::int32_t MP_STDCALL addRef() override;
    std::int32_t MP_STDCALL release() override;

    // IMpUserInterface2. setHost keeps the host's IMpUserInterfaceHost2
    // (MP_NOSUPPORT without one) until the element is destroyed.
    std::int32_t MP_STDCALL setHost(gmpi::IMpUnknown* host) override;
    std::int32_t MP_STDCALL initialize() override;
    std::int32_t MP_STDCALL setPin(std::int32_t pinId, std::int32_t voice, std::int32_t size, const void* data) override;
    std::int32_t MP_STDCALL receiveMessageFromAudio(std::int32_t id, std::int32_t size, const void* messageData) override;
    std::int32_t MP_STDCALL populateContextMenu(float x, float y, gmpi::IMpUnknown* contextMenuItemsSink) override;
    std::int32_t MP_STDCALL onContextMenu(std::int32_t selection) override;
    std::int32_t MP_STDCALL getToolTip(float x, float y, gmpi::IMpUnknown* returnToolTipString) override;

    // IMpUserInterface2B
    std::int32_t MP_STDCALL notifyPin(std::int32_t pinId, std::int32_t voice) override;

protected:
    gmpi::IMpUserInterfaceHost2* getHost() const { return uiHost; }

private:
    std::int32_t refCount = 1;
    gmpi::IMpUserInterfaceHost2* uiHost = nullptr;
};

namespace gmpi_gui {

class MpGuiGfxBase : public MpGuiBase2, public gmpi_gui_api::IMpGraphics4 {
public:
    MpGuiGfxBase() = default;
    ~MpGuiGfxBase() override;

    // IMpUnknown of both faces: IMpGraphics4 to IMpGraphics give the
    // graphics face, everything else is MpGuiBase2's.
    std::int32_t MP_STDCALL queryInterface(const gmpi::MpGuid& iid, void** returnInterface) override;
    std::int32_t MP_STDCALL addRef() override;
    std::int32_t MP_STDCALL release() override;

    // Asks the host for its graphics services first, then binds the
    // user-interface host.
    std::int32_t MP_STDCALL setHost(gmpi::IMpUnknown* host) override;

    // IMpGraphics: desired = available, at least 1 each way; arrange keeps
    // the rectangle and asks the host to redraw when it changed; nothing is
    // drawn; pointer events answer hitTest (a hit).
    std::int32_t MP_STDCALL measure(GmpiDrawing_API::MP1_SIZE availableSize,
                                    GmpiDrawing_API::MP1_SIZE* returnDesiredSize) override;
    std::int32_t MP_STDCALL arrange(GmpiDrawing_API::MP1_RECT finalRect) override;
    std::int32_t MP_STDCALL OnRender(GmpiDrawing_API::IMpDeviceContext* drawingContext) override;
    std::int32_t MP_STDCALL onPointerDown(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) override;
    std::int32_t MP_STDCALL onPointerMove(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) override;
    std::int32_t MP_STDCALL onPointerUp(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) override;

    // IMpGraphics2
    std::int32_t MP_STDCALL hitTest(GmpiDrawing_API::MP1_POINT point) override;
    std::int32_t MP_STDCALL getToolTip(GmpiDrawing_API::MP1_POINT point, gmpi::IString* returnString) override;
    using MpGuiBase2::getToolTip;

    // IMpGraphics3
    std::int32_t MP_STDCALL hitTest2(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) override;
    std::int32_t MP_STDCALL onMouseWheel(std::int32_t flags, std::int32_t delta, GmpiDrawing_API::MP1_POINT point) override;
    std::int32_t MP_STDCALL setHover(bool isMouseOverMe) override;

    // IMpGraphics4
    std::int32_t MP_STDCALL getClipArea(GmpiDrawing_API::MP1_RECT* returnRect) override;

protected:
    gmpi_gui_api::IMpGraphicsHost* getGuiHost() const { return guiHost; }
    const GmpiDrawing_API::MP1_RECT& getRect() const { return rect; }

private:
    gmpi_gui_api::IMpGraphicsHost* guiHost = nullptr;
    GmpiDrawing_API::MP1_RECT rect{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace gmpi_gui
