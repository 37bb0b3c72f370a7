// GMPI drawing-element interfaces: the element's graphics face and the host's
// graphics services. Points given to an element are element-local, in DIPs.
#pragma once

#include "gmpi/interfaces.h"

namespace GmpiDrawing_API {

// Passed by value through the calls below, so its size and field order are part of the binary
// contract between module and host.
struct MP1_POINT {
    float x;
    float y;
};
struct MP1_SIZE {
    float width;
    float height;
};
// Holds edges, not an origin and a size: 10, 20, 110, 70 is 100 wide and 50 high.
struct MP1_RECT {
    float left;
    float top;
    float right;
    float bottom;
};
// Two 4-byte floats make 8 bytes and four make 16. The check stops padding or a changed field
// type, but it cannot notice two floats that swapped places.
static_assert(sizeof(MP1_POINT) == 8 && sizeof(MP1_SIZE) == 8 && sizeof(MP1_RECT) == 16, "drawing value sizes");

// The drawing context handed to OnRender; elements here draw nothing.
class IMpDeviceContext;

} // namespace GmpiDrawing_API

namespace gmpi_gui_api {

// Pointer flags of onPointerDown / Move / Up.
constexpr std::int32_t GG_POINTER_FLAG_NEW = 0x01;
// Each flag is a bit of its own and one call can carry several: in contact, first button and
// primary is 0x04 + 0x10 + 0x2000 = 0x2014. Test them with a mask, not with equality.
constexpr std::int32_t GG_POINTER_FLAG_INCONTACT = 0x04;
constexpr std::int32_t GG_POINTER_FLAG_FIRSTBUTTON = 0x10;
constexpr std::int32_t GG_POINTER_FLAG_SECONDBUTTON = 0x20;
constexpr std::int32_t GG_POINTER_FLAG_THIRDBUTTON = 0x40;
constexpr std::int32_t GG_POINTER_FLAG_FOURTHBUTTON = 0x80;
constexpr std::int32_t GG_POINTER_FLAG_CONFIDENCE = 0x400;
constexpr std::int32_t GG_POINTER_FLAG_PRIMARY = 0x2000;
constexpr std::int32_t GG_POINTER_SCROLL_HORIZ = 0x8000;
constexpr std::int32_t GG_POINTER_KEY_SHIFT = 0x10000;
constexpr std::int32_t GG_POINTER_KEY_CONTROL = 0x20000;
constexpr std::int32_t GG_POINTER_KEY_ALT = 0x40000;

namespace iid {
// {4540C6EE-98AB-4C79-B857-66AE64249125}
inline constexpr gmpi::MpGuid graphics{0x4540C6EE, 0x98AB, 0x4C79, {0xB8, 0x57, 0x66, 0xAE, 0x64, 0x24, 0x91, 0x25}};
// {6AEF51B9-C92A-472B-A53E-4A476DF85C85}
inline constexpr gmpi::MpGuid graphics2{0x6AEF51B9, 0xC92A, 0x472B, {0xA5, 0x3E, 0x4A, 0x47, 0x6D, 0xF8, 0x5C, 0x85}};
// {CE4448E5-5DBC-426A-A963-E8CE0E2C2533}
inline constexpr gmpi::MpGuid graphics3{0xCE4448E5, 0x5DBC, 0x426A, {0xA9, 0x63, 0xE8, 0xCE, 0x0E, 0x2C, 0x25, 0x33}};
// {D5A0A608-97F7-4FFA-9162-060EE19760BF}
inline constexpr gmpi::MpGuid graphics4{0xD5A0A608, 0x97F7, 0x4FFA, {0x91, 0x62, 0x06, 0x0E, 0xE1, 0x97, 0x60, 0xBF}};
// {E394AF51-C4D0-4885-84F1-963CA8182964}
inline constexpr gmpi::MpGuid graphicsHost{0xE394AF51, 0xC4D0, 0x4885, {0x84, 0xF1, 0x96, 0x3C, 0xA8, 0x18, 0x29, 0x64}};
// {E4717EA4-CA6D-4FAE-9D35-BA95EBAAEA2B}
inline constexpr gmpi::MpGuid graphicsHostBase{0xE4717EA4, 0xCA6D, 0x4FAE, {0x9D, 0x35, 0xBA, 0x95, 0xEB, 0xAA, 0xEA, 0x2B}};
} // namespace iid

// Slots 0 to 2 come from IMpUnknown, so the first method here is slot 3. Inserting or reordering a
// method would shift the later slots, those of the derived interfaces included, and callers built
// on the old order would reach the wrong function.
class IMpGraphics : public gmpi::IMpUnknown {
public:
    // The size comes back through the pointer; the return value is only a status.
    virtual std::int32_t MP_STDCALL measure(GmpiDrawing_API::MP1_SIZE availableSize,
                                            GmpiDrawing_API::MP1_SIZE* returnDesiredSize) = 0;              // 3
    virtual std::int32_t MP_STDCALL arrange(GmpiDrawing_API::MP1_RECT finalRect) = 0;                       // 4
    virtual std::int32_t MP_STDCALL OnRender(GmpiDrawing_API::IMpDeviceContext* drawingContext) = 0;        // 5
    // MP_OK is 0 and means a hit, while a miss is -1, so the result must be compared with the
    // codes and not used as a truth value.
    virtual std::int32_t MP_STDCALL onPointerDown(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) = 0; // 6
    virtual std::int32_t MP_STDCALL onPointerMove(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) = 0; // 7
    virtual std::int32_t MP_STDCALL onPointerUp(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) = 0;   // 8
};

// Single inheritance keeps the earlier slots in place, so one pointer can answer the identifiers
// of this interface and its base.
class IMpGraphics2 : public IMpGraphics {
public:
    virtual std::int32_t MP_STDCALL hitTest(GmpiDrawing_API::MP1_POINT point) = 0;                              // 9
    // Shares its name with the user-interface face's getToolTip but takes other parameters. A
    // class with both faces needs a using declaration, or one overload hides the other.
    virtual std::int32_t MP_STDCALL getToolTip(GmpiDrawing_API::MP1_POINT point, gmpi::IString* returnString) = 0; // 10
};

class IMpGraphics3 : public IMpGraphics2 {
public:
    // MpGuiGfxBase drops the flags and forwards to hitTest.
    virtual std::int32_t MP_STDCALL hitTest2(std::int32_t flags, GmpiDrawing_API::MP1_POINT point) = 0;  // 11
    virtual std::int32_t MP_STDCALL onMouseWheel(std::int32_t flags, std::int32_t delta,
                                                 GmpiDrawing_API::MP1_POINT point) = 0;                 // 12
    virtual std::int32_t MP_STDCALL setHover(bool isMouseOverMe) = 0;                                   // 13
};

// The full table has 15 slots: 3 from IMpUnknown, then 6, 2, 3 and 1.
class IMpGraphics4 : public IMpGraphics3 {
public:
    virtual std::int32_t MP_STDCALL getClipArea(GmpiDrawing_API::MP1_RECT* returnRect) = 0; // 14
};

class IMpGraphicsHostBase : public gmpi::IMpUnknown {
public:
    virtual std::int32_t MP_STDCALL createFileDialog(std::int32_t dialogType, gmpi::IMpUnknown** returnFileDialog) = 0; // 3
};

// MpGuiGfxBase::setHost obtains this from the host object through queryInterface and keeps the
// reference until the next setHost or destruction.
class IMpGraphicsHost : public IMpGraphicsHostBase {
public:
    virtual std::int32_t MP_STDCALL GetDrawingFactory(gmpi::IMpUnknown** returnFactory) = 0;                     // 4
    // Returns nothing, so a caller cannot learn of a failure. MpGuiGfxBase::arrange passes null
    // here instead of a rectangle.
    virtual void MP_STDCALL invalidateRect(const GmpiDrawing_API::MP1_RECT* invalidRect) = 0;                  // 5
    virtual void MP_STDCALL invalidateMeasure() = 0;                                                           // 6
    virtual std::int32_t MP_STDCALL setCapture() = 0;                                                          // 7
    // The answer arrives in returnValue; the returned number is only a status.
    virtual std::int32_t MP_STDCALL getCapture(std::int32_t& returnValue) = 0;                                 // 8
    virtual std::int32_t MP_STDCALL releaseCapture() = 0;                                                      // 9
    virtual std::int32_t MP_STDCALL createPlatformMenu(GmpiDrawing_API::MP1_RECT* rect,
                                                       gmpi::IMpUnknown** returnMenu) = 0;                     // 10
    virtual std::int32_t MP_STDCALL createPlatformTextEdit(GmpiDrawing_API::MP1_RECT* rect,
                                                           gmpi::IMpUnknown** returnTextEdit) = 0;             // 11
    virtual std::int32_t MP_STDCALL createOkCancelDialog(std::int32_t dialogType,
                                                         gmpi::IMpUnknown** returnDialog) = 0;                 // 12
};

} // namespace gmpi_gui_api
