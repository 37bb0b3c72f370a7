// The palette and the drawing primitives that every painter of a game window
// shares. All coordinates are canvas units; each primitive creates and
// releases its brushes, pens, paths, fonts and string formats within the call.
#pragma once

#include "canvas.h"
#include "gdiplus_handles.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr gdip::ARGB paletteText = 0xffeaf1f5;   // main light text
constexpr gdip::ARGB paletteInk = 0xff1e2c37;    // dark text on light ground
constexpr gdip::ARGB paletteMuted = 0xffa9bbc8;  // captions, hints, secondary texts
constexpr gdip::ARGB paletteLine = 0xff4b5e6d;   // frame of the nickname field
constexpr gdip::ARGB paletteCanvas = 0xff161f28; // canvas background

namespace textAlign {
constexpr int left = 0;
constexpr int centre = 1;
} // namespace textAlign

void drawText(gdip::GpGraphics* g, const std::wstring& text, const CanvasBox& box, float size, gdip::ARGB colour,
              int align, bool semibold, bool wrap);
void drawButton(gdip::GpGraphics* g, const CanvasBox& box, const std::wstring& label, bool accent, bool pressed,
                bool hover, bool enabled);
void drawPanel(gdip::GpGraphics* g, const CanvasBox& box);
// One HUD column: the caption above the value.
void drawStat(gdip::GpGraphics* g, float x, const std::wstring& caption, const std::wstring& value, float width);
void strokeRoundRect(gdip::GpGraphics* g, gdip::ARGB colour, const CanvasBox& box, float radius, float penWidth);
// Four clockwise 90-degree arcs, closed; radius 0 gives a plain rectangle.
void addRoundRect(gdip::GpPath* path, const CanvasBox& box, float radius);
// Fixed notation with that many decimals in the classic C locale.
std::wstring formatFixed(double value, int decimals);

//==============================================================================
// What drawText was asked to draw.
struct DrawnText {
    std::wstring text;
    CanvasBox box;
    float size;
    gdip::ARGB colour;
    int align;
    bool semibold;
    bool wrap;
};

// While one lives, each drawText on its thread is also appended to it, so
// that the painted texts can be read back.
class DrawnTextLog {
public:
    DrawnTextLog();
    ~DrawnTextLog();
    DrawnTextLog(const DrawnTextLog&) = delete;
    DrawnTextLog& operator=(const DrawnTextLog&) = delete;

    std::vector<DrawnText> texts;

private:
    DrawnTextLog* outer;
};

//==============================================================================
// Small helpers of the painters.
// RGB 0xRRGGBB with an alpha clamped to 0..255.
gdip::ARGB withAlpha(std::uint32_t rgb, int alpha);
gdip::BrushPtr solidBrush(gdip::ARGB colour);
// A linear gradient over a box (vertical, or forward-diagonal from top left).
gdip::BrushPtr boxGradient(const CanvasBox& box, gdip::ARGB from, gdip::ARGB to, gdip::LinearGradientMode mode);
// A linear gradient from point a to point b, tiled.
gdip::BrushPtr pointGradient(gdip::PointF a, gdip::PointF b, gdip::ARGB from, gdip::ARGB to);
gdip::PenPtr makePen(gdip::ARGB colour, float width);
gdip::PathPtr makePath();
gdip::PathPtr roundRectPath(const CanvasBox& box, float radius);
void fillRoundRect(gdip::GpGraphics* g, gdip::GpBrush* brush, const CanvasBox& box, float radius);
void fillBox(gdip::GpGraphics* g, gdip::ARGB colour, const CanvasBox& box);
void fillEllipse(gdip::GpGraphics* g, gdip::ARGB colour, const CanvasBox& box);
gdip::RectF rectF(const CanvasBox& box);
// A narrow text widened byte by byte.
std::wstring widenBytes(const std::string& text);
// The text on screen for a UTF-8 text (a nickname, a date, an online message);
// "PLAYER" when it is not valid UTF-8. Also the nickname field's text.
std::wstring nicknameToWide(const std::string& utf8);
