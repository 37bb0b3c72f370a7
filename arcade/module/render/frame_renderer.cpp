// One frame of a game window: the back buffer, the scale-and-centre rule and
// the letterbox, then the layers in order (header, top buttons, HUD, play
// panel, board, overlays, result panel or boards, bottom row, hint line,
// status line), then one copy to the window. Nothing is kept between frames.
#include "frame_renderer.h"

#include "button_rects.h"
#include "draw_primitives.h"
#include "overlays.h"
#include "scene_painters.h"
#include "score_boards.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace gdip;

namespace {

// Stays visible only where the scaled canvas does not reach.
constexpr ARGB letterboxColour = 0xff0e161f;
constexpr CanvasBox playPanel{24, 154, 672, 324};

std::wstring twoDigits(long long value)
{
    return (value < 10 ? L"0" : L"") + std::to_wstring(value);
}

std::wstring elapsedText(double elapsed)
{
    // The fraction is cut, not rounded: 125.9 seconds show as "02:05". Minutes do not roll over
    // into hours, so 6000 seconds show as "100:00".
    const long long t = static_cast<long long>(elapsed);
    return twoDigits(t / 60) + L":" + twoDigits(t % 60);
}

std::wstring ofCount(std::int32_t value, std::int32_t total)
{
    return std::to_wstring(value) + L" / " + std::to_wstring(total);
}

void drawHeader(GpGraphics* g, const FrameView& view)
{
    {
        const CanvasBox band{0, 0, 720, 86};
        const BrushPtr fill = boxGradient(band, 0xfff1f6f8, 0xff97acbd, LinearGradientModeVertical);
        GdipFillRectangle(g, fill.get(), band.x, band.y, band.width, band.height);
        // Nearly transparent white lines on every third unit, from y = 1 to y = 85, lay a faint
        // scan pattern over the band.
        const PenPtr scan = makePen(0x06ffffff, 1.0f);
        for (int y = 1; y < 86; y += 3)
            GdipDrawLine(g, scan.get(), 0.0f, static_cast<float>(y), 720.0f, static_cast<float>(y));
    }
    const bool lander = view.kind == 1;
    drawText(g, lander ? L"NUVOMA2" : L"NUVOMA", CanvasBox{24, 10, 210, 24}, 16.0f, paletteInk, textAlign::left, true,
             false);
    drawText(g, lander ? L"LANDER" : L"MEMORY", CanvasBox{24, 36, 210, 34}, 27.0f, paletteInk, textAlign::left, true,
             false);
    drawText(g, L"Take a little break", CanvasBox{240, 24, 214, 32}, 14.0f, 0xff30353a, textAlign::left, false, false);
}

void drawPlainButton(GpGraphics* g, const FrameView& view, std::int32_t id, const std::wstring& label,
                     bool accent = false, bool pressed = false)
{
    // The lookup is dereferenced unchecked, so the id must be in buttonRects. commandId::nextLevel
    // is not; its box is the separate nextLevelBox.
    drawButton(g, *findButtonRect(id), label, accent, pressed, view.hoverId == id, true);
}

void drawTopButtons(GpGraphics* g, const FrameView& view)
{
    // This label and the boards label name what a click will do, while the sound label names the
    // current state.
    drawPlainButton(g, view, commandId::fullScreen, view.fullScreen ? L"WINDOWED" : L"FULL SCREEN");
    drawPlainButton(g, view, commandId::close, L"CLOSE");
    drawPlainButton(g, view, commandId::sound, view.soundOn ? L"SOUND ON" : L"SOUND OFF");
    drawPlainButton(g, view, commandId::boards, view.boardsView ? L"BACK" : L"TOP 10");
}

void drawHud(GpGraphics* g, const FrameView& view)
{
    if (view.kind == 1) {
        const bwk::arcade::LanderState& l = view.run.lander;
        // The index counts from zero, so mission 0 is shown as "1 / 6".
        drawStat(g, 24, L"MISSION", std::to_wstring(l.missionIndex + 1) + L" / 6", 100);
        // Rounded up so that the display reaches 0% only when the tank is really empty: 0.2 still
        // shows "1%".
        drawStat(g, 138, L"FUEL", formatFixed(std::ceil(l.fuel), 0) + L"%", 100);
        // Ten units of game speed are shown as one metre per second, so 25 reads "2.5 m/s".
        drawStat(g, 252, L"V SPEED", formatFixed(l.vy / 10.0, 1) + L" m/s", 100);
        drawStat(g, 366, L"H SPEED", formatFixed(l.vx / 10.0, 1) + L" m/s", 100);
        // The angle is held in radians: 0.5 is shown as 29 degrees.
        drawStat(g, 480, L"TILT", formatFixed(l.angle * 180.0 / 3.141592653589793, 0) + L"\u00b0", 100);
        drawStat(g, 594, L"SCORE", std::to_wstring(l.score), 102);
        return;
    }
    const bwk::arcade::MemoryState& m = view.run.memory;
    drawStat(g, 24, L"LEVEL", std::to_wstring(m.level), 128);
    drawStat(g, 160, L"SCORE", std::to_wstring(m.score), 128);
    drawStat(g, 296, L"PAIRS", ofCount(m.pairsFound, m.pairCount()), 128);
    drawStat(g, 432, L"MISSES", ofCount(m.misses, m.missesAllowed()), 128);
    drawStat(g, 568, L"TIME", elapsedText(m.elapsed), 128);
}

void drawPlayPanel(GpGraphics* g)
{
    const BrushPtr fill = boxGradient(playPanel, 0xff22303c, 0xff0d1720, LinearGradientModeForwardDiagonal);
    fillRoundRect(g, fill.get(), playPanel, 9.0f);
    strokeRoundRect(g, 0xff415363, playPanel, 9.0f, 1.0f);
}

const wchar_t* primaryLabel(const FrameView& view)
{
    switch (view.gameStatus()) {
    case 1:
        return L"PAUSE";
    case 2:
        return L"RESUME";
    case 3:
        // Index 5 is the sixth and last mission of the HUD's "/ 6". The kind is tested first, so
        // the memory game shows NEXT LEVEL here whatever the lander state holds.
        return view.kind == 1 && view.run.lander.missionIndex == 5 ? L"PLAY AGAIN" : L"NEXT LEVEL";
    case 4:
        return L"RETRY";
    default:
        return L"START";
    }
}

std::wstring memoryRowText(const FrameView& view)
{
    const bwk::arcade::MemoryState& m = view.run.memory;
    const double preview = m.previewTime();
    // Counts down in whole seconds, rounded up: a preview of 3 seconds with 0.4 elapsed shows
    // "3s". The condition keeps the difference above zero, so the last number shown is 1.
    if (view.gameStatus() == 1 && m.elapsed < preview)
        return L"MEMORIZE  " + formatFixed(std::ceil(preview - m.elapsed), 0) + L"s";
    // Takes the first entry as the best, so the list must be in descending order of score; an
    // empty list shows 0.
    return L"BEST  " + std::to_wstring(view.localScores.empty() ? 0 : view.localScores.front().score);
}

void drawBottomRow(GpGraphics* g, const FrameView& view)
{
    drawPlainButton(g, view, commandId::primary, primaryLabel(view), true);
    drawPlainButton(g, view, commandId::newGame, L"NEW GAME");
    if (view.kind == 1) {
        const bwk::arcade::LanderState& l = view.run.lander;
        // The pressed look follows the lander's own control flags rather than the mouse, so a
        // button lights up whatever has set its flag.
        drawPlainButton(g, view, commandId::landerLeft, L"\u2190", false, l.left);
        drawPlainButton(g, view, commandId::landerThrust, L"THRUST \u2191", false, l.thrust);
        drawPlainButton(g, view, commandId::landerRight, L"\u2192", false, l.right);
    } else {
        drawText(g, memoryRowText(view), CanvasBox{342, 500, 354, 42}, 15.0f, paletteMuted, textAlign::left, false,
                 false);
    }
}

void drawHintLine(GpGraphics* g, const FrameView& view)
{
    // The finished run is tested first, so its hint replaces the control hints in both games.
    const wchar_t* hint = view.runFinishedWithScore()
                              ? L"Save or share your result \u00b7 R: retry \u00b7 NEW GAME: start again"
                          : view.kind == 1
                              ? L"\u2190 \u2192 rotate \u00b7 \u2191 thrust \u00b7 Space: pause \u00b7 R: retry mission"
                              : L"Click pairs \u00b7 Arrows + Enter \u00b7 Space: pause \u00b7 R: retry level";
    drawText(g, hint, CanvasBox{24, 554, 672, 28}, 14.0f, paletteMuted, textAlign::left, false, false);
}

} // namespace

//==============================================================================
bool paintFrame(HDC hdc, int width, int height, const FrameView& view)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Must stay the same rule as canvasMapping, which turns clicks into canvas points; if the two
    // differed, buttons would be drawn away from where they react.
    const float s = std::min(h / canvasHeight, w / canvasWidth);
    // Small frames are drawn at twice the size and reduced at the end, which smooths edges and
    // text. A 720 x 650 window has scale 1 and 468000 pixels, so its buffer is 1440 x 1300; a
    // window of 1440 x 1300 has scale 2 and is drawn at its own size. The product is taken in 64
    // bits so that it cannot overflow an int.
    const int k = s < 2.0f && static_cast<long long>(width) * height < 4000000 ? 2 : 1;
    const int bufferWidth = k * width;
    const int bufferHeight = k * height;

    GpBitmap* createdBitmap = nullptr;
    // A stride of 0 and no pixel pointer let GDI+ allocate the memory itself. On failure nothing
    // has been drawn to the window yet.
    if (GdipCreateBitmapFromScan0(bufferWidth, bufferHeight, 0, PixelFormat32bppPARGB, nullptr, &createdBitmap) != Ok)
        return false;
    const gdip::BitmapPtr buffer(createdBitmap);
    {
        // The surface lives in this block so that it is released before the bitmap is copied to
        // the window.
        GpGraphics* createdGraphics = nullptr;
        GdipGetImageGraphicsContext(createdBitmap, &createdGraphics);
        const gdip::GraphicsPtr surface(createdGraphics);
        GpGraphics* g = surface.get();
        // Clears the whole buffer, including the margins that no later layer is meant to cover.
        GdipGraphicsClear(g, letterboxColour);
        GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
        GdipSetTextRenderingHint(g, TextRenderingHintAntiAliasGridFit);
        GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);

        const float scale = s * static_cast<float>(k);
        // The offsets are in buffer pixels, not window pixels: an 800 x 650 window drawn at double
        // size has a 1600 wide buffer and a left margin of (1600 - 1440) / 2 = 80.
        const float ox = (static_cast<float>(bufferWidth) - canvasWidth * scale) / 2.0f;
        const float oy = (static_cast<float>(bufferHeight) - canvasHeight * scale) / 2.0f;
        {
            GpMatrix* createdMatrix = nullptr;
            GdipCreateMatrix2(scale, 0.0f, 0.0f, scale, ox, oy, &createdMatrix);
            const gdip::MatrixPtr transform(createdMatrix);
            // From here on the painters' canvas units are mapped to the buffer. The surface keeps
            // its own copy of the matrix, so this one may be released at the end of the block.
            GdipSetWorldTransform(g, transform.get());
        }
        fillBox(g, paletteCanvas, CanvasBox{0, 0, canvasWidth, canvasHeight});

        drawHeader(g, view);
        drawTopButtons(g, view);
        drawHud(g, view);
        drawPlayPanel(g);
        if (view.kind == 1)
            drawLanderScene(g, view);
        else
            drawMemoryBoard(g, view);
        drawStatusOverlay(g, view);
        drawNextLevelButton(g, view);

        // One snapshot serves the whole frame, so the panel and the status line agree even if the
        // live status changes during painting.
        const bwk::arcade::OnlineStatus snapshot = view.online.status();
        if (view.boardsView)
            drawBoardsView(g, view, snapshot);
        else
            drawResultPanel(g, view, snapshot);
        drawBottomRow(g, view);
        drawHintLine(g, view);
        drawStatusLine(g, view, snapshot);
    }

    GpGraphics* createdTarget = nullptr;
    GdipCreateFromHDC(hdc, &createdTarget);
    const gdip::GraphicsPtr target(createdTarget);
    GdipSetInterpolationMode(target.get(), InterpolationModeHighQualityBicubic);
    GdipSetPixelOffsetMode(target.get(), PixelOffsetModeHighQuality);
    // The finished frame reaches the window in a single call, so no half-drawn layers show. With a
    // doubled buffer this is also the step that reduces it to window size.
    GdipDrawImageRectRectI(target.get(), createdBitmap, 0, 0, width, height, 0, 0, bufferWidth, bufferHeight, UnitPixel,
                           nullptr, nullptr, nullptr);
    return true;
}
