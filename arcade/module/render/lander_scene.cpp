// The lander game's scene: the night sky with its planet, the mountains, the
// terrain with the pad, the three labels and the craft. The scattered stars,
// craters and specks come from a fixed integer sequence, so every frame and
// every run shows them at the same places.
#include "draw_primitives.h"
#include "scene_painters.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gdip;

namespace {

// Turns the craft's angle from radians into the degrees GDI+ rotates by, and spaces the rays of
// the burst.
constexpr double pi = 3.141592653589793;
// The scene is painted in its own units, 720 wide and 350 high, and these factors shrink it to 672
// x 324 on the canvas. drawLanderScene writes the same ratios out when it places the pad label and
// the craft, so both places have to change together.
constexpr float worldScaleX = 0.93333334f; // 672 / 720
constexpr float worldScaleY = 0.9257143f;  // 324 / 350
// One unit inside the scene's canvas area, which starts at 24, 154 and ends at 696, 478, so the
// rounded clip cuts the outermost unit off on each side.
constexpr CanvasBox sceneClipBox{25, 155, 670, 322};

// The scatter sequence: each element reads first() and second() of the
// current state, then advances it and may read the new state.
class Scatter {
public:
    // first() and second() leave the state alone, so reading them again before advance() gives the
    // same numbers. The unsigned arithmetic wraps modulo 2^32, and that wrapping is part of the
    // sequence.
    std::uint32_t first() const { return b * 1664525u + 1013904223u; }
    std::uint32_t second() const { return b * 389569705u + 1196435762u; }
    void advance() { b = b * 2940799637u + 3519870697u; }
    std::uint32_t state() const { return b; }

private:
    // The fixed start value is what makes the pattern repeat. Another value moves the stars,
    // craters and specks together.
    std::uint32_t b = 617;
};

double unit(std::uint32_t n)
{
    // Divides by 2^32, so the result lies in [0, 1) and never reaches 1: 2147483648 gives 0.5.
    return static_cast<double>(n) / 4294967296.0;
}

void fillPathGradient(GpGraphics* g, const CanvasBox& ellipse, ARGB centre, ARGB surround, const PointF* centrePoint)
{
    const PathPtr path = makePath();
    GdipAddPathEllipse(path.get(), ellipse.x, ellipse.y, ellipse.width, ellipse.height);
    GpPathGradient* created = nullptr;
    GdipCreatePathGradientFromPath(path.get(), &created);
    // The handle takes ownership of the brush, while the raw pointer stays in use below because
    // the path gradient calls need its more specific type.
    const BrushPtr brush(created);
    GdipSetPathGradientCenterColor(created, centre);
    // Without a centre point the gradient keeps the one GDI+ derives from the path, which for an
    // ellipse is its middle.
    if (centrePoint != nullptr)
        GdipSetPathGradientCenterPoint(created, centrePoint);
    // GDI+ reads the number of colours from this variable and writes back how many it used, so it
    // can't be a plain constant. A single colour applies to the whole rim.
    INT count = 1;
    GdipSetPathGradientSurroundColorsWithCount(created, &surround, &count);
    GdipFillPath(g, brush.get(), path.get());
}

void drawStars(GpGraphics* g, Scatter& scatter)
{
    for (int k = 0; k < 125; ++k) {
        const float x = static_cast<float>(unit(scatter.first()) * 720.0);
        const float y = static_cast<float>(unit(scatter.second()) * 257.0);
        // Position comes from the state before this step and brightness from the state after it.
        // Moving the call would change the whole sky.
        scatter.advance();
        // Gives an alpha from 45 to 174, since unit() stays below 1.
        const int alpha = static_cast<int>(unit(scatter.state()) * 130.0 + 45.0);
        // Every ninth star is larger: 14 of the 125, from k = 0 to k = 117.
        const float d = k % 9 == 0 ? 1.15f : 0.6f;
        fillEllipse(g, withAlpha(0xd3e1eb, alpha), CanvasBox{x, y, d, d});
    }
}

void drawPlanet(GpGraphics* g, Scatter& scatter)
{
    // The halo shares its centre, 584, 130, with the disc below. Both colours have the same RGB
    // and differ in alpha alone, so the glow fades out without changing hue.
    fillPathGradient(g, CanvasBox{525, 71, 118, 118}, 0x1cd3e4ef, 0x00d3e4ef, nullptr);
    constexpr CanvasBox disc{539, 85, 90, 90};
    {
        // The clip to the disc ends with this block. The outline that follows must be drawn
        // without it, or the outer half of its stroke would be cut away.
        const SavedState saved(g);
        const PathPtr clip = makePath();
        GdipAddPathEllipse(clip.get(), disc.x, disc.y, disc.width, disc.height);
        GdipSetClipPath(g, clip.get(), CombineModeIntersect);
        const BrushPtr fill = pointGradient(PointF(554, 93), PointF(629, 173), 0xffeff2f0, 0xff768895);
        GdipFillEllipse(g, fill.get(), disc.x, disc.y, disc.width, disc.height);

        const BrushPtr crater = solidBrush(0x1e394c5a);
        const PenPtr rim = makePen(0x28f6fdff, 0.65f);
        for (int k = 0; k < 34; ++k) {
            const double u = unit(scatter.first());
            const double v = unit(scatter.second());
            scatter.advance();
            // The radius runs from 2 to 10. The crater's centre is spread over the square around
            // the disc, and the clip removes what falls in the corners. With all three numbers at
            // 0.5, r is 6 and the crater is a 12 x 8.4 ellipse centred on 584, 130.
            const float r = static_cast<float>(unit(scatter.state()) * 8.0) + 2.0f;
            const float x = static_cast<float>(2.0 * u - 1.0) * 45.0f + 584.0f - r;
            const float y = static_cast<float>(2.0 * v - 1.0) * 45.0f + 130.0f - 0.7f * r;
            GdipFillEllipse(g, crater.get(), x, y, 2.0f * r, 1.4f * r);
            GdipDrawArc(g, rim.get(), x + 1.0f, y + 1.0f, 2.0f * r, 1.4f * r, 3.0f, 160.0f);
        }
    }
    const PenPtr outline = makePen(0x8cdbe7ee, 0.8f);
    GdipDrawEllipse(g, outline.get(), disc.x, disc.y, disc.width, disc.height);
}

PathPtr groundPath(const bwk::arcade::LanderState& lander)
{
    std::vector<PointF> points;
    // Four points are added to the terrain's own: a bottom corner and a ground point at each side.
    points.reserve(lander.terrain.size() + 4);
    points.emplace_back(0.0f, 350.0f);
    // The heights at x = 0 and x = 720 are asked for separately, so the outline reaches both edges
    // of the scene even where the terrain points stop short of them.
    points.emplace_back(0.0f, static_cast<float>(lander.groundHeight(0.0)));
    for (const bwk::arcade::TerrainPoint& p : lander.terrain)
        points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    points.emplace_back(720.0f, static_cast<float>(lander.groundHeight(720.0)));
    points.emplace_back(720.0f, 350.0f);
    PathPtr path = makePath();
    GdipAddPathLine2(path.get(), points.data(), static_cast<INT>(points.size()));
    GdipClosePathFigure(path.get());
    return path;
}

void drawGround(GpGraphics* g, const bwk::arcade::LanderState& lander, Scatter& scatter)
{
    // One path serves three times: it is filled, outlined and then used as the clip for the
    // specks, so the three can't drift apart.
    const PathPtr ground = groundPath(lander);
    {
        const BrushPtr fill = boxGradient(CanvasBox{0, 175, 720, 175}, 0xff6a7681, 0xff263441, LinearGradientModeVertical);
        GdipFillPath(g, fill.get(), ground.get());
        const PenPtr edge = makePen(0xff9db1bf, 0.9f);
        GdipDrawPath(g, edge.get(), ground.get());
    }
    const SavedState saved(g);
    // Specks are scattered over y from 180 to 350 without looking at the terrain. This clip drops
    // those that would hang in the sky.
    GdipSetClipPath(g, ground.get(), CombineModeIntersect);
    const BrushPtr speck = solidBrush(0x0ce0eef7);
    for (int k = 0; k < 180; ++k) {
        const float x = static_cast<float>(unit(scatter.first()) * 720.0);
        const float y = static_cast<float>(unit(scatter.second()) * 170.0 + 180.0);
        scatter.advance();
        GdipFillEllipse(g, speck.get(), x, y, static_cast<float>(unit(scatter.state()) * 3.0 + 1.0), 0.6f);
    }
}

void drawPad(GpGraphics* g, const bwk::arcade::LanderState& lander)
{
    const bwk::arcade::LanderMission& mission = lander.mission();
    const float w = static_cast<float>(mission.padWidth);
    // padX is the middle of the pad and m its left edge: padX 360 with padWidth 80 gives m = 320
    // and a glow centred on 360. The vertical positions are fixed numbers here, so the mission
    // moves and widens the pad but doesn't raise it.
    const float m = static_cast<float>(mission.padX - mission.padWidth / 2.0);
    const PointF glowCentre(m + w / 2.0f, 290.0f);
    fillPathGradient(g, CanvasBox{m + w / 2.0f - 74.0f, 250, 148, 78}, 0x26bee9f0, 0x00bee9f0, &glowCentre);
    fillBox(g, 0xff13202b, CanvasBox{m + 3.0f, 292, w - 6.0f, 5});
    {
        const CanvasBox top{m, 288, w, 4};
        const BrushPtr fill = boxGradient(top, 0xffeffbfc, 0xff90aec1, LinearGradientModeVertical);
        GdipFillRectangle(g, fill.get(), top.x, top.y, top.width, top.height);
    }
    // The right post starts 2 units before the pad's end because it is 2 wide, which makes it
    // finish flush. Each lamp is 4 wide and starts 1 unit further left, so it sits centred on its
    // post.
    for (float x0 : {m, m + w - 2.0f}) {
        fillBox(g, 0xffb3cad8, CanvasBox{x0, 281, 2, 10});
        fillEllipse(g, 0xffe1f9fc, CanvasBox{x0 - 1.0f, 279, 4, 4});
    }
}

std::wstring windText(double wind)
{
    if (std::fabs(wind) < 0.05)
        return L"CALM";
    // The arrow carries the sign, so the number is written without one. The value is divided by
    // ten for display: a wind of 12 reads as an arrow to the right and 1.2, and -3 as an arrow to
    // the left and 0.3.
    return std::wstring(L"WIND ") + (wind > 0.0 ? L"\u2192 " : L"\u2190 ") + formatFixed(std::fabs(wind) / 10.0, 1) +
           L" m/s\u00b2";
}

void drawBurst(GpGraphics* g)
{
    for (int k = 0; k < 12; ++k) {
        const double a = k * pi / 6.0;
        // Rays stand 30 degrees apart, start 7 units from the centre and end at 18, 22, 26 or 30
        // in turn. Ray 5 points at 150 degrees, ends at 22 and has alpha 210 - 35 = 175.
        const double length = (k % 4) * 4 + 18;
        const PenPtr ray = makePen(withAlpha(0xd9e9f1, 210 - 7 * k), k % 3 == 0 ? 1.8f : 1.0f);
        GdipDrawLine(g, ray.get(), static_cast<float>(7.0 * std::cos(a)), static_cast<float>(7.0 * std::sin(a)),
                     static_cast<float>(length * std::cos(a)), static_cast<float>(length * std::sin(a)));
    }
}

void drawFlame(GpGraphics* g, double time)
{
    // The lower control points swing between y 22 and 30 and the tip stays 5 below them. The
    // flicker depends on the game time alone, so the same time gives the same flame.
    const float y3 = static_cast<float>(std::sin(time * 65.0) * 4.0) + 26.0f;
    const float y4 = y3 + 5.0f;
    {
        const PathPtr flame = makePath();
        GdipAddPathBezier(flame.get(), -4, 13, -7, 19, -1, y3, 0, y4);
        GdipAddPathBezier(flame.get(), 0, y4, 3, y3, 6, 21, 4, 13);
        GdipClosePathFigure(flame.get());
        const BrushPtr fill = pointGradient(PointF(0, 13), PointF(0, y4), 0xe6e5fcff, 0x007bb3d1);
        GdipFillPath(g, fill.get(), flame.get());
    }
    for (int j = 0; j < 4; ++j) {
        // Each spark repeats twice per unit of time, a quarter cycle apart from the next. It sinks
        // from y 23 towards 41 while its alpha falls from 95 towards 0: at time 0, spark 1 has t =
        // 0.25, alpha 71 and y 27.5.
        const float t = static_cast<float>(std::fmod(time * 2.0 + 0.25 * j, 1.0));
        fillEllipse(g, withAlpha(0xb0dfee, static_cast<int>((1.0f - t) * 95.0f)),
                    CanvasBox{static_cast<float>(std::sin(time * 9.0 + j) * 3.0), t * 18.0f + 23.0f, 1.2f, 2.0f});
    }
}

} // namespace

//==============================================================================
void drawMountainBand(GpGraphics* g, float baseY, std::int32_t seed, ARGB colour)
{
    // Two points on the left edge, twelve peaks and one bottom corner on the right. The last peak
    // already lies at x = 720, so the right edge needs no extra point. A seed that isn't negative
    // keeps each peak 0 to 64 units above baseY: seed 5 and i = 1 give 102 % 65 = 37, so the first
    // peak of the band at 267 is at y 230.
    std::array<PointF, 15> points;
    points[0] = PointF(0.0f, 350.0f);
    points[1] = PointF(0.0f, baseY);
    for (int i = 1; i <= 12; ++i)
        points[static_cast<std::size_t>(i + 1)] =
            PointF(60.0f * static_cast<float>(i), baseY - static_cast<float>((37 * i + 13 * seed) % 65));
    points[14] = PointF(720.0f, 350.0f);
    const BrushPtr fill = solidBrush(colour);
    GdipFillPolygon(g, fill.get(), points.data(), static_cast<INT>(points.size()), FillModeAlternate);
}

void drawLanderBackground(GpGraphics* g, const bwk::arcade::LanderState& lander)
{
    {
        const BrushPtr sky = boxGradient(CanvasBox{0, 0, 720, 350}, 0xff121f2b, 0xff091017, LinearGradientModeForwardDiagonal);
        GdipFillRectangleI(g, sky.get(), 0, 0, 720, 350);
    }
    // Made anew for each call, so a frame starts the sequence from the beginning. Stars, planet
    // and ground draw from it in this order; changing the order or one of their loop counts shifts
    // everything scattered after it.
    Scatter scatter;
    drawStars(g, scatter);
    drawPlanet(g, scatter);
    // The layers go from far to near, each covering the foot of the one before.
    drawMountainBand(g, 267.0f, 5, 0xff192936);
    drawMountainBand(g, 296.0f, 11, 0xff273946);
    drawGround(g, lander, scatter);
    drawPad(g, lander);
}

void drawLander(GpGraphics* g, const bwk::arcade::LanderState& lander, std::int32_t status)
{
    // In this state the burst takes the place of the craft. Both are drawn around the origin,
    // which the caller has already moved to the craft's position.
    if (status == 4) {
        drawBurst(g);
        return;
    }
    // Drawn before the hull, so that the body and engine cover the top of the flame.
    if (lander.thrusting)
        drawFlame(g, lander.time);

    const PenPtr dark = makePen(0xff060d15, 4.5f);
    const PenPtr light = makePen(0xffd0e3ed, 1.65f);
    GdipSetPenStartCap(light.get(), LineCapRound);
    GdipSetPenEndCap(light.get(), LineCapRound);

    const PointF leftLeg[] = {{-8, 7}, {-15, 18}, {-20, 18}};
    const PointF rightLeg[] = {{8, 7}, {15, 18}, {20, 18}};
    // Both legs are finished in the wide dark pen before the light one starts, which leaves a dark
    // rim around the light lines.
    for (GpPen* pen : {dark.get(), light.get()}) {
        GdipDrawLines(g, pen, leftLeg, 3);
        GdipDrawLines(g, pen, rightLeg, 3);
    }

    const PointF body[] = {{-9, 8}, {-10, -3}, {-5, -11}, {5, -11}, {10, -3}, {9, 8}};
    // The fill below hides the inner half of this wide stroke, and the light outline comes last to
    // stay on top.
    GdipDrawPolygon(g, dark.get(), body, 6);
    {
        const BrushPtr fill = pointGradient(PointF(-10, -9), PointF(12, 10), 0xfff3f8f9, 0xff68879d);
        GdipFillPolygon(g, fill.get(), body, 6, FillModeAlternate);
    }
    GdipDrawPolygon(g, light.get(), body, 6);
    {
        const PointF shading[] = {{4, -10}, {10, -3}, {9, 8}, {3, 8}};
        const BrushPtr fill = solidBrush(0x2d172f41);
        GdipFillPolygon(g, fill.get(), shading, 4, FillModeAlternate);
    }
    {
        fillBox(g, 0xff233e51, CanvasBox{-4, -6, 8, 6});
        const PenPtr frame = makePen(0xffb3dded, 0.7f);
        GdipDrawRectangle(g, frame.get(), -4, -6, 8, 6);
        GdipDrawLine(g, frame.get(), -3, -5, 0, -5);
    }
    fillBox(g, 0xff8ba4b6, CanvasBox{-5, 9, 10, 4});
    GdipDrawLine(g, light.get(), 0, -11, 0, -17);
    fillEllipse(g, 0xffcfebf3, CanvasBox{-1, -19, 2, 2});
}

void drawLanderScene(GpGraphics* g, const FrameView& view)
{
    const bwk::arcade::LanderState& lander = view.run.lander;
    const PathPtr clip = roundRectPath(sceneClipBox, 8.0f);
    {
        const SavedState saved(g);
        // The clip is given in canvas units, so it must be set before the transform calls; after
        // them it would be moved and scaled as well.
        GdipSetClipPath(g, clip.get(), CombineModeIntersect);
        // With prepended transforms the call written last acts first: a point is scaled, then
        // moved. The scene point 360, 175 lands at 360, 316 on the canvas.
        GdipTranslateWorldTransform(g, 24.0f, 154.0f, MatrixOrderPrepend);
        GdipScaleWorldTransform(g, worldScaleX, worldScaleY, MatrixOrderPrepend);
        drawLanderBackground(g, lander);
    }

    const bwk::arcade::LanderMission& mission = lander.mission();
    // The labels are drawn between the two transformed blocks, in plain canvas units, so the
    // uneven scaling doesn't distort the letters. The box is 132 wide and starts 66 left of the
    // pad's middle, which centres the text on it.
    drawText(g, L"LANDING PAD",
             CanvasBox{24.0f + static_cast<float>(mission.padX * 672.0 / 720.0) - 66.0f, 446, 132, 23}, 12.5f,
             paletteText, textAlign::centre, false, false);
    drawText(g, widenBytes(mission.name), CanvasBox{40, 164, 300, 25}, 12.5f, paletteMuted, textAlign::left, false,
             false);
    drawText(g, windText(lander.currentWind()), CanvasBox{420, 164, 260, 25}, 12.5f, paletteMuted, textAlign::centre,
             false, false);

    // The craft comes after the labels and passes in front of them. The clip is set again because
    // the first block has restored the state.
    const SavedState saved(g);
    GdipSetClipPath(g, clip.get(), CombineModeIntersect);
    GdipTranslateWorldTransform(g, static_cast<float>(lander.x * 672.0 / 720.0 + 24.0),
                                static_cast<float>(lander.y * 324.0 / 350.0 + 154.0), MatrixOrderPrepend);
    GdipScaleWorldTransform(g, worldScaleX, worldScaleY, MatrixOrderPrepend);
    // Prepended last, so the rotation acts first and turns the craft about its own origin, not
    // about the corner of the scene.
    GdipRotateWorldTransform(g, static_cast<float>(lander.angle * 180.0 / pi), MatrixOrderPrepend);
    drawLander(g, lander, view.gameStatus());
}
