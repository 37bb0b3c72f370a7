// The memory game's cards: face, back, keyboard cursor and the fading ring
// of the last pair.
#include "draw_primitives.h"
#include "scene_painters.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace gdip;

namespace {

constexpr double pi = 3.141592653589793;
constexpr float cardRadius = 7.0f;

// Indexed by face number, in the same order as the cases of glyphCurve; a new face needs an entry
// in both, and the limit of 17 in drawMemoryBoard has to follow.
const std::array<const wchar_t*, 18> cardFaceNames{
    L"SIN", L"TRI",  L"SAW",  L"SQR",   L"LPF",  L"HPF",  L"ENV",   L"LFO",   L"PULSE",
    L"FOLD", L"RING", L"STEP", L"NOTCH", L"BELL", L"DRIFT", L"PHASE", L"CHORD", L"NOISE",
};

// The glyph curve of a face at e in [0, 1]; positive values lie below the middle.
double glyphCurve(std::int32_t face, double e)
{
    // One full turn over the width of the glyph, so a factor of 1.5 shows one and a half waves.
    const double f = 2.0 * pi * e;
    switch (face) {
    case 0:
        return std::sin(1.5 * f);
    case 1:
        // The arcsine of a sine is a triangle wave between -pi/2 and pi/2; the factor is 2/pi and
        // brings it to -1 to 1.
        return std::asin(std::sin(1.5 * f)) * 0.6366197723675814;
    case 2:
        return std::fmod(2.0 * e, 1.0) * 2.0 - 1.0;
    case 3:
        return std::sin(1.5 * f) >= 0.0 ? 0.8 : -0.8;
    case 4:
        // Since positive is down, this is a flat line above the middle that falls off to the
        // right, from -0.7 to 0.8. The next case mirrors the idea: it climbs from 0.8 to -0.7 and
        // then stays flat.
        return e < 0.42 ? -0.7 : (e - 0.42) / 0.58 * 1.5 - 0.7;
    case 5:
        return e < 0.58 ? 0.8 - e / 0.58 * 1.5 : -0.7;
    case 6:
        // Four pieces that meet at their ends: from 1 up to -1 at e = 0.17, back to -0.3 at 0.42,
        // level until 0.75, then down to 1 at the right edge.
        if (e < 0.17)
            return 1.0 - 2.0 * e / 0.17;
        if (e < 0.42)
            return (e - 0.17) * 4.0 * 0.7 - 1.0;
        if (e < 0.75)
            return -0.3;
        return (e - 0.75) * 4.0 * 1.3 - 0.3;
    case 7:
        return std::sin(0.75 * f);
    case 8:
        return std::fmod(2.0 * e, 1.0) < 0.2 ? 0.8 : -0.8;
    case 9:
        return std::sin(1.5 * f + 2.0 * std::sin(1.5 * f));
    case 10:
        return std::sin(3.0 * f) * std::sin(0.5 * f);
    case 11:
        // Six level steps from -1 to 2/3; the single point at e = 1 reaches 1.
        return std::floor(6.0 * e) / 3.0 - 1.0;
    case 12:
        return std::fabs(e - 0.5) < 0.1 ? 0.8 : -0.6;
    case 13:
        return std::sin(3.0 * f) * std::exp(-2.0 * e);
    case 14:
        return std::sin(8.0 * e * e + f);
    case 15:
        return std::sin(0.7 * std::sin(f) + 1.5 * f);
    case 16:
        return (std::sin(2.0 * f) + std::sin(3.0 * f)) * 0.45;
    default:
        return std::sin(13.0 * f) * std::sin(7.0 * f) * 0.8;
    }
}

void drawCardShadow(GpGraphics* g, const CanvasBox& b)
{
    const BrushPtr shadow = solidBrush(0x55000409);
    // The same shape as the card, 2 units lower. It has to be painted before the card, which then
    // leaves just the lower rim visible.
    fillRoundRect(g, shadow.get(), CanvasBox{b.x, b.y + 2.0f, b.width, b.height}, cardRadius);
}

} // namespace

//==============================================================================
void drawCardBack(GpGraphics* g, const CanvasBox& b, bool hovered)
{
    drawCardShadow(g, b);
    {
        const BrushPtr back = hovered ? boxGradient(b, 0xff42525e, 0xff293641, LinearGradientModeForwardDiagonal)
                                   : boxGradient(b, 0xff394652, 0xff1f2b36, LinearGradientModeForwardDiagonal);
        fillRoundRect(g, back.get(), b, cardRadius);
    }
    {
        // Limits the clip to the hatching, so the border drawn afterwards keeps its full width.
        const SavedState saved(g);
        const PathPtr clip = roundRectPath(b, cardRadius);
        GdipSetClipPath(g, clip.get(), CombineModeIntersect);
        const PenPtr hatch = makePen(0x05ebf5ff, 1.0f);
        // Each line climbs to the right by the card's height. Starting one height left of the card
        // lets the first lines reach the upper left corner; the clip cuts off what sticks out.
        for (float u = b.x - b.height; u < b.x + b.width; u += 10.0f)
            GdipDrawLine(g, hatch.get(), u, b.y + b.height, u + b.height, b.y);
    }
    strokeRoundRect(g, hovered ? 0xffabc7d5 : 0xff50616f, b, cardRadius, 1.0f);

    const float cx = b.x + b.width / 2.0f;
    const float cy = b.y + b.height / 2.0f;
    // The bars take 48 percent of the card's height up to a limit of 26: a card 50 high gets 24,
    // one 60 high gets 26.
    const float barsHeight = std::min(0.48f * b.height, 26.0f);
    constexpr float heights[5] = {0.33f, 0.65f, 1.0f, 0.65f, 0.33f};
    const PathPtr bars = makePath();
    for (int k = 0; k < 5; ++k) {
        const float hk = heights[k] * barsHeight;
        // Bars are spaced 5 apart with the third centred on cx. The radius is half the bar's
        // width, which rounds the ends fully. Collecting all five in one path lets a single
        // gradient run over them.
        addRoundRect(bars.get(), CanvasBox{static_cast<float>(k - 2) * 5.0f + cx - 1.3f, cy - hk / 2.0f, 2.6f, hk},
                     1.3f);
    }
    const BrushPtr barFill =
        pointGradient(PointF(cx, cy - barsHeight / 2.0f), PointF(cx, cy + barsHeight / 2.0f), 0xffb2c3cf, 0xff698091);
    GdipFillPath(g, barFill.get(), bars.get());
}

void drawCardFrame(GpGraphics* g, const CanvasBox& b, bool matched)
{
    drawCardShadow(g, b);
    if (matched) {
        // Reaches 2 units beyond the card on each side, with the corner radius grown from 7 to 9
        // to match. The face painted next covers all but this rim.
        const BrushPtr glow = solidBrush(0x19a6d8e0);
        fillRoundRect(g, glow.get(), CanvasBox{b.x - 2.0f, b.y - 2.0f, b.width + 4.0f, b.height + 4.0f}, 9.0f);
    }
    {
        const BrushPtr face = matched ? boxGradient(b, 0xffddedf0, 0xff9ebec7, LinearGradientModeForwardDiagonal)
                                   : boxGradient(b, 0xfff0f5f7, 0xff9eafbc, LinearGradientModeForwardDiagonal);
        fillRoundRect(g, face.get(), b, cardRadius);
    }
    strokeRoundRect(g, matched ? 0xffa6d8e0 : 0xffcfdee8, b, cardRadius, 1.0f);
    const PenPtr highlight = makePen(0x96faffff, 1.0f);
    // Inset by 8, just more than the corner radius of 7, so the line stays on the straight part of
    // the top edge.
    GdipDrawLine(g, highlight.get(), b.x + 8.0f, b.y + 1.0f, b.x + b.width - 8.0f, b.y + 1.0f);
}

void drawCardGlyph(GpGraphics* g, std::int32_t face, const CanvasBox& box, ARGB colour)
{
    constexpr int segments = 160;
    // One point more than there are segments, so that e takes both 0 and 1 and the curve spans the
    // whole box. Jumps in a curve appear as steep lines between neighbouring points.
    std::array<PointF, segments + 1> points;
    for (int i = 0; i <= segments; ++i) {
        const double e = static_cast<double>(i) / segments;
        const double l = glyphCurve(face, e);
        // A value of 1 moves the curve 42 percent of the box height from the middle: in a box 50
        // high, -1 lies 4 units below the top and 1 lies at 46.
        points[static_cast<std::size_t>(i)] =
            PointF(static_cast<float>(e * box.width + box.x),
                   static_cast<float>(l * box.height * 0.42 + (box.y + box.height * 0.5)));
    }
    const PathPtr path = makePath();
    GdipAddPathLine2(path.get(), points.data(), static_cast<INT>(points.size()));
    const PenPtr pen = makePen(colour, 1.7f);
    GdipDrawPath(g, pen.get(), path.get());
}

void drawMemoryBoard(GpGraphics* g, const FrameView& view)
{
    const bwk::arcade::MemoryState& m = view.run.memory;
    const std::int32_t status = view.gameStatus();
    const std::int32_t cards = static_cast<std::int32_t>(m.faces.size());
    const float nameSize = m.rows >= 6 ? 12.0f : 12.5f;
    for (std::int32_t i = 0; i < cards; ++i) {
        const CanvasBox b = cardRect(m, i);
        const bool matched = m.matched[static_cast<std::size_t>(i)];
        // Status 0 shows all cards. Otherwise a card is open when it is matched, during the
        // preview, or while it is one of the two picks, and status 2 turns the picks face down
        // again.
        const bool faceShown = m.status == 0 || matched || m.isPreviewing() ||
                               (m.status != 2 && (i == m.firstPick || i == m.secondPick));
        if (faceShown) {
            // Face numbers above 17 look like the last face.
            const std::int32_t face =
                static_cast<std::int32_t>(std::min<std::uint32_t>(m.faces[static_cast<std::size_t>(i)], 17));
            drawCardFrame(g, b, matched);
            // Inset and width reduction reach their limits at the same card width, 125, so the
            // glyph stays centred: a card 100 wide gives an inset of 12 and a glyph 76 wide. The
            // height leaves room for the name and doesn't go below 9.
            const float inset = std::min(0.12f * b.width, 15.0f);
            drawCardGlyph(g, face,
                          CanvasBox{b.x + inset, b.y + 6.0f, b.width - std::min(0.24f * b.width, 30.0f),
                                    std::max(b.height - (nameSize + 8.0f) - 7.0f, 9.0f)},
                          paletteInk);
            // The limit of 17 applied above also keeps this index inside the 18 names.
            const wchar_t* name = cardFaceNames[static_cast<std::size_t>(face)];
            drawText(g, name, CanvasBox{b.x + 4.0f, b.y + b.height - (nameSize + 8.0f), b.width - 8.0f, nameSize + 6.0f},
                     nameSize, paletteInk, textAlign::centre, true, false);
            if (matched)
                drawText(g, L"\u2713", CanvasBox{b.x + b.width - 18.0f, b.y + 1.0f, 16.0f, 16.0f}, 12.0f, paletteInk,
                         textAlign::centre, false, false);
        } else {
            drawCardBack(g, b, i == view.hoverId);
        }
        // Cursor and feedback ring come after the card itself, or its face or back would cover
        // them.
        if (i == m.cursor && status == 1)
            strokeRoundRect(g, 0xffd4f1f8, b, cardRadius, 2.0f);
        if (m.feedback > 0.0 && (i == m.lastPairFirst || i == m.lastPairSecond)) {
            // The alpha follows feedback, so the ring fades as that value falls: 0.5 gives 220
            // after a positive result and 200 after any other.
            const ARGB ring = m.lastResult > 0 ? withAlpha(0xb0e7ed, static_cast<int>(m.feedback * 220.0 * 2.0))
                                               : withAlpha(0xf2c1ac, static_cast<int>(m.feedback * 200.0 * 2.0));
            strokeRoundRect(g, ring, b, cardRadius, 2.6f);
        }
    }
}
