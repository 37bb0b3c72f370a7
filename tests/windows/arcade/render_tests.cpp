// The painting of a game window, off screen through GameWindow::paint: every
// scene of both games is rendered at 720 x 650, 1920 x 1080 and in a small
// window and kept as PNG files in the build's renders folder; pixel probes
// at known canvas points check the palette, the letterbox, the scale rule
// (with the back buffer's size), the buttons in exactly their hit-test
// boxes, and the hover, pressed and disabled looks.
#include "gdi_watch.h"
#include "render_scenes.h"
#include "test_support.h"

#include "button_rects.h"
#include "draw_primitives.h"
#include "offscreen_frame.h"
#include "overlays.h"
#include "scene_painters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

const GdiplusSession& gdiplus()
{
    static const GdiplusSession session;
    return session;
}

// Sum of the absolute differences of the three channels.
int distance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
    return sum;
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((((a >> shift) & 0xff) + ((b >> shift) & 0xff)) / 2) << shift;
    return out;
}

std::string hex(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

// The client pixel that shows a canvas point, by the scale-and-centre rule.
struct Mapping {
    double scale;
    double ox;
    double oy;

    Mapping(int width, int height)
        : scale(std::min(height / 650.0, width / 720.0)),
          ox((width - 720.0 * scale) / 2.0),
          oy((height - 650.0 * scale) / 2.0)
    {
    }
    int px(double canvasX) const { return static_cast<int>(std::floor(canvasX * scale + ox)); }
    int py(double canvasY) const { return static_cast<int>(std::floor(canvasY * scale + oy)); }
};

FramePixels render(GameWindow& window, int width, int height)
{
    EXPECT_TRUE(gdiplus().started());
    return paintOffscreen(window, width, height);
}

FramePixels renderNamed(const std::string& name, int width, int height, std::int32_t hover = -1)
{
    auto window = makeSceneWindow(renderScene(name));
    if (hover != -1)
        window->hoverId = hover;
    return render(*window, width, height);
}

std::uint32_t at(const FramePixels& frame, const Mapping& m, double x, double y)
{
    return frame.rgb(m.px(x), m.py(y));
}

// Whether any pixel of a canvas box is within tolerance of a colour.
bool boxShows(const FramePixels& frame, const Mapping& m, const CanvasBox& box, std::uint32_t rgb, int tolerance)
{
    for (int y = m.py(box.y); y < m.py(box.y + box.height); ++y)
        for (int x = m.px(box.x); x < m.px(box.x + box.width); ++x)
            if (distance(frame.rgb(x, y), rgb) <= tolerance)
                return true;
    return false;
}

const wchar_t* const savedMessage = L"Saved to local TOP 10. You can also share your result online.";

// The online client's status and WORLD texts as its jobs leave them.
void setOnlineTexts(GameWindow& window, const char* statusText, const char* worldText)
{
    bwk::arcade::OnlineStatus status = window.online.status();
    status.statusText = statusText;
    status.worldText = worldText;
    bwk::arcade::GameOnlineTestAccess::setStatus(window.online, status);
}

} // namespace

//==============================================================================
// The gallery: every scene at three sizes, as PNG files in RENDER_OUTPUT_DIR.
struct GallerySize {
    int width;
    int height;
};

class RenderGallery : public ::testing::TestWithParam<RenderScene> {};

TEST_P(RenderGallery, EverySizeIsPaintedAndKept)
{
    const RenderScene& scene = GetParam();
    CreateDirectoryW(windowsPath(RENDER_OUTPUT_DIR).c_str(), nullptr);
    for (const GallerySize size : {GallerySize{720, 650}, GallerySize{1920, 1080}, GallerySize{400, 300}}) {
        SCOPED_TRACE(size.width);
        auto window = makeSceneWindow(scene);
        const FramePixels frame = render(*window, size.width, size.height);
        ASSERT_EQ(frame.width, size.width);
        ASSERT_EQ(frame.height, size.height);
        // The canvas colour shows left of the play panel in every scene.
        const Mapping m(size.width, size.height);
        EXPECT_LE(distance(at(frame, m, 12, 300), 0x161f28), 6) << hex(at(frame, m, 12, 300));
        const std::string file = std::string(RENDER_OUTPUT_DIR) + "/" + scene.name + "-" + std::to_string(size.width) +
                                 "x" + std::to_string(size.height) + ".png";
        EXPECT_TRUE(savePng(frame, windowsPath(file.c_str())));
    }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderGallery, ::testing::ValuesIn(renderScenes()),
                         [](const ::testing::TestParamInfo<RenderScene>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

//==============================================================================
// The canvas fills as much of the client area as fits, centred, and the
// letterbox colour fills the rest, at every client size. The back buffer is
// twice the client size in each direction (factor 2) only while the scale is
// below 2 and the client has fewer than 4,000,000 pixels; else it is the
// client size.
TEST(RenderProbes, LetterboxAndScaleRule)
{
    struct Case {
        int width;
        int height;
        int factor; // of the back buffer
    };
    const Case cases[] = {
        {720, 650, 2},
        {1000, 650, 2},
        {720, 1000, 2},
        {400, 300, 2},
        {1920, 1080, 2},
        // Scale 2 or more: the scale alone decides.
        {1440, 1300, 1},
        {1439, 1300, 2},
        {1440, 1299, 2},
        {2000, 2000, 1},
        // Scale below 2: the pixel count alone decides.
        {4000, 1000, 1},
        {3999, 1000, 2},
        {1000, 4000, 1},
    };
    constexpr std::uint32_t letterbox = 0x0e161f;
    constexpr std::uint32_t canvas = 0x161f28;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        test::startWatchingBitmapRequests();
        const FramePixels frame = renderNamed("memory-idle", c.width, c.height);
        const std::vector<test::BitmapSize> buffers = test::stopWatchingBitmapRequests();
        ASSERT_EQ(buffers.size(), 1u);
        EXPECT_EQ(buffers[0].width, c.factor * c.width);
        EXPECT_EQ(buffers[0].height, c.factor * c.height);
        const Mapping m(c.width, c.height);
        // Inside the canvas, near each of its four edges.
        EXPECT_LE(distance(at(frame, m, 8, 300), canvas), 6);
        EXPECT_LE(distance(at(frame, m, 712, 300), canvas), 6);
        EXPECT_LE(distance(at(frame, m, 360, 645), canvas), 6);
        // The header band starts at the canvas top: light.
        EXPECT_GT(at(frame, m, 360, 4) & 0xff, 0xe0u);
        // The accent look of START, left of its label.
        EXPECT_LE(distance(at(frame, m, 34, 521), mix(0xeff6f9, 0x9fb4c4)), 24) << hex(at(frame, m, 34, 521));
        // The bars, where there are any.
        if (m.ox >= 4) {
            EXPECT_EQ(frame.rgb(static_cast<int>(m.ox) - 3, c.height / 2), letterbox);
            EXPECT_EQ(frame.rgb(c.width - static_cast<int>(m.ox) + 2, c.height / 2), letterbox);
        }
        if (m.oy >= 4) {
            EXPECT_EQ(frame.rgb(c.width / 2, static_cast<int>(m.oy) - 3), letterbox);
            EXPECT_EQ(frame.rgb(c.width / 2, c.height - static_cast<int>(m.oy) + 2), letterbox);
        }
    }
}

TEST(RenderProbes, BarsOfTheLetterboxHaveTheirWidth)
{
    // 1000 x 650: scale 1, 140 pixels on each side; 720 x 1000: 175 at top and bottom.
    const FramePixels wide = renderNamed("lander-idle", 1000, 650);
    EXPECT_EQ(wide.rgb(137, 325), 0x0e161fu);
    EXPECT_EQ(wide.rgb(862, 325), 0x0e161fu);
    EXPECT_NE(wide.rgb(143, 20), 0x0e161fu);
    EXPECT_NE(wide.rgb(856, 20), 0x0e161fu);
    const FramePixels tall = renderNamed("lander-idle", 720, 1000);
    EXPECT_EQ(tall.rgb(360, 172), 0x0e161fu);
    EXPECT_EQ(tall.rgb(360, 827), 0x0e161fu);
    EXPECT_NE(tall.rgb(360, 178), 0x0e161fu);
    EXPECT_NE(tall.rgb(360, 821), 0x0e161fu);
}

TEST(RenderProbes, PaletteColoursShow)
{
    constexpr int w = 1440;
    constexpr int h = 1300;
    const Mapping m(w, h);
    const FramePixels idle = renderNamed("memory-idle", w, h);
    // paletteInk in the game name, paletteText in a HUD value, paletteMuted in the hint line.
    EXPECT_TRUE(boxShows(idle, m, CanvasBox{24, 36, 210, 34}, 0x1e2c37, 8));
    EXPECT_TRUE(boxShows(idle, m, CanvasBox{24, 117, 100, 29}, 0xeaf1f5, 8));
    EXPECT_TRUE(boxShows(idle, m, CanvasBox{24, 554, 672, 28}, 0xa9bbc8, 8));
    EXPECT_FALSE(boxShows(idle, m, CanvasBox{24, 554, 672, 28}, 0xeaf1f5, 8));
    // paletteLine frames the nickname field; the field itself is 0x202f3d.
    const FramePixels over = renderNamed("memory-run-over", w, h);
    EXPECT_LE(distance(at(over, m, 144, 335), 0x4b5e6d), 8) << hex(at(over, m, 144, 335));
    EXPECT_LE(distance(at(over, m, 150, 320), 0x202f3d), 6) << hex(at(over, m, 150, 320));
}

//==============================================================================
// Each button is drawn in exactly its hit-test box: just inside each of its
// left, right and top edges shows its fill, just outside shows what lies
// around it. Probed at 1440 x 1300 (scale 2, no supersampling), 1.5 units in
// and out.
struct ButtonProbe {
    const char* scene;
    std::int32_t id;
    std::uint32_t top;    // fill colour at the top of the box
    std::uint32_t bottom; // and at the bottom
};

void PrintTo(const ButtonProbe& p, std::ostream* os)
{
    *os << p.scene << " " << p.id;
}

constexpr std::uint32_t darkTop = 0x314250, darkBottom = 0x202f3d;
constexpr std::uint32_t lightTop = 0xeff6f9, lightBottom = 0x9fb4c4;

class ButtonBoxes : public ::testing::TestWithParam<ButtonProbe> {};

TEST_P(ButtonBoxes, DrawnExactlyInTheirHitTestBox)
{
    const ButtonProbe& p = GetParam();
    const FramePixels frame = renderNamed(p.scene, 1440, 1300);
    const Mapping m(1440, 1300);
    const CanvasBox box = p.id == commandId::nextLevel ? nextLevelBox : *findButtonRect(p.id);
    const double midY = box.y + box.height / 2;
    const std::uint32_t midFill = mix(p.top, p.bottom);
    auto window = makeSceneWindow(renderScene(p.scene));
    for (double x : {box.x + 1.5, box.x + box.width - 1.5}) {
        EXPECT_LE(distance(at(frame, m, x, midY), midFill), 24) << "inside at x " << x << ": " << hex(at(frame, m, x, midY));
        EXPECT_EQ(window->hitTest(static_cast<float>(x), static_cast<float>(midY)), p.id);
    }
    for (double x : {box.x - 1.5, box.x + box.width + 1.5}) {
        EXPECT_GE(distance(at(frame, m, x, midY), midFill), 48) << "outside at x " << x << ": "
                                                                << hex(at(frame, m, x, midY));
        EXPECT_NE(window->hitTest(static_cast<float>(x), static_cast<float>(midY)), p.id);
    }
    const double midX = box.x + box.width * 0.2;
    EXPECT_LE(distance(at(frame, m, midX, box.y + 1.5), p.top), 24) << hex(at(frame, m, midX, box.y + 1.5));
    EXPECT_GE(distance(at(frame, m, midX, box.y - 1.5), p.top), 48) << hex(at(frame, m, midX, box.y - 1.5));
    EXPECT_NE(window->hitTest(static_cast<float>(midX), static_cast<float>(box.y - 1.5)), p.id);
}

INSTANTIATE_TEST_SUITE_P(
    Render, ButtonBoxes,
    ::testing::Values(ButtonProbe{"memory-idle", commandId::primary, lightTop, lightBottom},
                      ButtonProbe{"memory-idle", commandId::newGame, darkTop, darkBottom},
                      ButtonProbe{"memory-idle", commandId::fullScreen, darkTop, darkBottom},
                      ButtonProbe{"memory-idle", commandId::close, darkTop, darkBottom},
                      ButtonProbe{"memory-idle", commandId::sound, darkTop, darkBottom},
                      ButtonProbe{"memory-idle", commandId::boards, darkTop, darkBottom},
                      ButtonProbe{"lander-idle", commandId::landerLeft, darkTop, darkBottom},
                      ButtonProbe{"lander-idle", commandId::landerThrust, darkTop, darkBottom},
                      ButtonProbe{"lander-idle", commandId::landerRight, darkTop, darkBottom},
                      ButtonProbe{"memory-run-over", commandId::saveLocal, lightTop, lightBottom},
                      ButtonProbe{"memory-run-over", commandId::shareOnline, lightTop, lightBottom},
                      ButtonProbe{"memory-boards-local", commandId::localTab, lightTop, lightBottom},
                      ButtonProbe{"memory-boards-local", commandId::worldTab, darkTop, darkBottom},
                      ButtonProbe{"lander-boards-world", commandId::localTab, darkTop, darkBottom},
                      ButtonProbe{"lander-boards-world", commandId::worldTab, lightTop, lightBottom},
                      ButtonProbe{"memory-level-complete", commandId::nextLevel, lightTop, lightBottom},
                      ButtonProbe{"lander-landed", commandId::nextLevel, lightTop, lightBottom}),
    [](const ::testing::TestParamInfo<ButtonProbe>& info) {
        std::string name = std::string(info.param.scene) + "_" + std::to_string(info.param.id);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

//==============================================================================
// Hover lightens a dark button's fill and shows on every enabled button as
// the outline, the result panel's included; a held lander control shows the
// pressed (light) look; a busy online client disables SAVE LOCAL and SHARE
// ONLINE.
TEST(RenderProbes, HoverPressedAndDisabledLooks)
{
    const Mapping m(1440, 1300);
    const CanvasBox thrust = *findButtonRect(commandId::landerThrust);
    const double x = thrust.x + 6;
    const double y = thrust.y + thrust.height / 2;

    const FramePixels plain = renderNamed("lander-idle", 1440, 1300);
    const FramePixels hovered = renderNamed("lander-idle", 1440, 1300, commandId::landerThrust);
    EXPECT_LE(distance(at(plain, m, x, y), mix(0x314250, 0x202f3d)), 12) << hex(at(plain, m, x, y));
    EXPECT_LE(distance(at(hovered, m, x, y), mix(0x445868, 0x2b3d4d)), 12) << hex(at(hovered, m, x, y));
    // Outline, on the box edge: 0x516779 plain, 0xb1dae7 hovered.
    EXPECT_LE(distance(at(plain, m, thrust.x + 0.25, y), 0x516779), 16) << hex(at(plain, m, thrust.x + 0.25, y));
    EXPECT_LE(distance(at(hovered, m, thrust.x + 0.25, y), 0xb1dae7), 16) << hex(at(hovered, m, thrust.x + 0.25, y));

    // The accent button keeps its fill under the mouse; only the outline changes.
    const CanvasBox start = *findButtonRect(commandId::primary);
    const FramePixels startHovered = renderNamed("memory-idle", 1440, 1300, commandId::primary);
    const FramePixels startPlain = renderNamed("memory-idle", 1440, 1300);
    EXPECT_LE(distance(at(startHovered, m, start.x + 6, 521), at(startPlain, m, start.x + 6, 521)), 3);
    EXPECT_LE(distance(at(startPlain, m, start.x + 0.25, 521), 0xd8e7f1), 16);
    EXPECT_LE(distance(at(startHovered, m, start.x + 0.25, 521), 0xb1dae7), 16);

    // So do SAVE LOCAL and SHARE ONLINE under the mouse.
    const FramePixels resultPlain = renderNamed("memory-run-over", 1440, 1300);
    for (std::int32_t id : {commandId::saveLocal, commandId::shareOnline}) {
        SCOPED_TRACE(id);
        const CanvasBox b = *findButtonRect(id);
        const double midY = b.y + b.height / 2;
        const FramePixels resultHovered = renderNamed("memory-run-over", 1440, 1300, id);
        EXPECT_LE(distance(at(resultPlain, m, b.x + 0.25, midY), 0xd8e7f1), 16)
            << hex(at(resultPlain, m, b.x + 0.25, midY));
        EXPECT_LE(distance(at(resultHovered, m, b.x + 0.25, midY), 0xb1dae7), 16)
            << hex(at(resultHovered, m, b.x + 0.25, midY));
    }

    // A held thrust control shows the pressed look.
    auto flying = makeSceneWindow(renderScene("lander-flight"));
    flying->run.lander.thrust = true;
    const FramePixels pressed = render(*flying, 1440, 1300);
    EXPECT_LE(distance(at(pressed, m, x, y), mix(0xeff6f9, 0x9fb4c4)), 24) << hex(at(pressed, m, x, y));
    const CanvasBox left = *findButtonRect(commandId::landerLeft);
    EXPECT_LE(distance(at(pressed, m, left.x + 6, y), mix(0x314250, 0x202f3d)), 12);

    // Busy: both result buttons disabled, 0x25313c.
    auto busy = makeSceneWindow(renderScene("memory-run-over"));
    bwk::arcade::GameOnlineTestAccess::setBusy(busy->online, true);
    const FramePixels disabled = render(*busy, 1440, 1300);
    for (std::int32_t id : {commandId::saveLocal, commandId::shareOnline}) {
        const CanvasBox b = *findButtonRect(id);
        EXPECT_LE(distance(at(disabled, m, b.x + 6, b.y + b.height / 2), 0x25313c), 6);
    }
}

// A boards view with rows shows the rows' light text in every column and no
// empty-list text; an empty one shows the muted empty-list text and no rows.
TEST(RenderProbes, BoardsWithRowsAgainstAnEmptyBoard)
{
    const Mapping m(1440, 1300);
    struct Pair {
        const char* rows;
        const char* empty;
    };
    for (const Pair p : {Pair{"memory-boards-local", "memory-boards-local-empty"},
                         Pair{"lander-boards-world", "lander-boards-world-empty"}}) {
        SCOPED_TRACE(p.rows);
        const FramePixels rows = renderNamed(p.rows, 1440, 1300);
        const FramePixels empty = renderNamed(p.empty, 1440, 1300);
        for (const int i : {0, 4, 9}) {
            const float y = 225.0f + 23.0f * static_cast<float>(i);
            for (const CanvasBox column : {CanvasBox{48, y, 44, 23}, CanvasBox{100, y, 166, 23}, CanvasBox{282, y, 126, 23},
                                           CanvasBox{426, y, 80, 23}, CanvasBox{532, y, 146, 23}}) {
                EXPECT_TRUE(boxShows(rows, m, column, 0xeaf1f5, 8)) << "row " << i << " at x " << column.x;
                EXPECT_FALSE(boxShows(empty, m, column, 0xeaf1f5, 8)) << "row " << i << " at x " << column.x;
            }
        }
        const CanvasBox emptyText{48, 244, 624, 72};
        EXPECT_TRUE(boxShows(empty, m, emptyText, 0xa9bbc8, 8));
        EXPECT_FALSE(boxShows(rows, m, emptyText, 0xa9bbc8, 8));
    }
}

// Only the hidden card under the mouse gets the hover look.
TEST(RenderProbes, HoveredHiddenCardIsLighter)
{
    auto window = makeSceneWindow(renderScene("memory-playing"));
    const std::int32_t hovered = window->hoverId;
    std::int32_t other = -1;
    for (std::int32_t i = 0; i < 16 && other < 0; ++i)
        if (i != hovered && i != window->run.memory.firstPick && !window->run.memory.matched[static_cast<std::size_t>(i)])
            other = i;
    const Mapping m(1440, 1300);
    const FramePixels frame = render(*window, 1440, 1300);
    const CanvasBox a = cardRect(window->run.memory, hovered);
    const CanvasBox b = cardRect(window->run.memory, other);
    // The border: 0xabc7d5 hovered, 0x50616f not.
    EXPECT_LE(distance(at(frame, m, a.x + 0.25, a.y + a.height / 2), 0xabc7d5), 16);
    EXPECT_LE(distance(at(frame, m, b.x + 0.25, b.y + b.height / 2), 0x50616f), 16);
}

//==============================================================================
// addRoundRect: a radius of 0 gives a plain rectangle, whose corner pixels
// are filled; a radius of 6 leaves them out.
TEST(RenderPrimitives, RoundRectOfRadiusZeroIsAPlainRectangle)
{
    ASSERT_TRUE(gdiplus().started());
    struct Case {
        float radius;
        bool cornersFilled;
    };
    for (const Case c : {Case{0.0f, true}, Case{6.0f, false}}) {
        SCOPED_TRACE(c.radius);
        gdip::GpBitmap* created = nullptr;
        ASSERT_EQ(gdip::GdipCreateBitmapFromScan0(40, 40, 0, PixelFormat32bppPARGB, nullptr, &created), gdip::Ok);
        const gdip::BitmapPtr bitmap(created);
        {
            gdip::GpGraphics* surface = nullptr;
            ASSERT_EQ(gdip::GdipGetImageGraphicsContext(created, &surface), gdip::Ok);
            const gdip::GraphicsPtr g(surface);
            gdip::GdipGraphicsClear(g.get(), 0xff000000);
            const gdip::BrushPtr white = solidBrush(0xffffffff);
            fillRoundRect(g.get(), white.get(), CanvasBox{8, 8, 24, 24}, c.radius);
        }
        const auto pixel = [&](int x, int y) {
            gdip::ARGB colour = 0;
            gdip::GdipBitmapGetPixel(created, x, y, &colour);
            return colour & 0xffffffu;
        };
        EXPECT_EQ(pixel(20, 20), 0xffffffu) << "centre";
        for (const auto& [x, y] : {std::pair{8, 8}, std::pair{31, 8}, std::pair{31, 31}, std::pair{8, 31}})
            EXPECT_EQ(pixel(x, y), c.cornersFilled ? 0xffffffu : 0u) << x << "," << y;
        EXPECT_EQ(pixel(7, 20), 0u) << "outside";
        EXPECT_EQ(pixel(32, 20), 0u) << "outside";
    }

    // The figure itself: the four corners, clockwise from the top left,
    // joined by straight lines and closed (no arcs of no size).
    const gdip::PathPtr path = roundRectPath(CanvasBox{8, 8, 24, 24}, 0.0f);
    INT count = 0;
    gdip::GdipGetPointCount(path.get(), &count);
    ASSERT_EQ(count, 4);
    gdip::PointF points[4];
    BYTE types[4] = {};
    gdip::GdipGetPathPoints(path.get(), points, 4);
    gdip::GdipGetPathTypes(path.get(), types, 4);
    const gdip::PointF corners[4] = {{8, 8}, {32, 8}, {32, 32}, {8, 32}};
    const BYTE expectedTypes[4] = {gdip::PathPointTypeStart, gdip::PathPointTypeLine, gdip::PathPointTypeLine,
                                   gdip::PathPointTypeLine | gdip::PathPointTypeCloseSubpath};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].X, corners[i].X) << i;
        EXPECT_EQ(points[i].Y, corners[i].Y) << i;
        EXPECT_EQ(types[i], expectedTypes[i]) << i;
    }
}

// A paint that throws (no memory for a text) releases the off-screen
// bitmap: it is no longer selected into its device context when it is
// deleted (Windows refuses to delete a selected bitmap).
TEST(RenderOffscreen, APaintThatThrowsReleasesItsBitmap)
{
    ASSERT_TRUE(gdiplus().started());
    auto window = makeSceneWindow(renderScene("memory-idle"));
    test::startWatchingBitmapDeletes();
    bool threw = false;
    {
        const FailingAllocations failing;
        try {
            paintOffscreen(*window, 64, 64);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(render(*window, 64, 64).empty());
    EXPECT_EQ(test::stopWatchingBitmapDeletes(), 0) << "bitmaps deleted while selected";
}

//==============================================================================
// The status line follows the run's state: the first rule that applies
// chooses its text, and a run that has ended past the replay limit shows the
// limit instead, also in the boards view.
TEST(RenderText, StatusLineOfEachScene)
{
    struct Case {
        const char* scene;
        void (*adjust)(GameWindow& window);
        const wchar_t* text;
    };
    const wchar_t* const replayLimit = L"Online replay limit reached. Your local result is kept.";
    const Case cases[] = {
        {"memory-idle", nullptr, L"Match synth waveforms. Longer streaks earn more points. Press START."},
        {"memory-preview", nullptr, L"Memorize the cards. The preview ends automatically."},
        {"memory-level-complete", nullptr, L"Level complete! Press NEXT LEVEL to keep building your score."},
        {"memory-game-over", nullptr, L"Complete a level to earn points for the ranking. Press RETRY to try again."},
        {"memory-run-over", nullptr, L"Your run is complete. Enter your nickname, then save or share your score."},
        {"memory-boards-local", nullptr, L"Higher scores rank first. Complete levels and keep your run going."},
        {"memory-boards-world", nullptr, L"Verified list loaded."},
        {"lander-boards-world-empty", nullptr, L"Choose a nickname. SHARE ONLINE publishes your verified result."},
        {"lander-idle", nullptr, L"Touchdown: V < 2.5 m/s \u00b7 H < 1.8 m/s \u00b7 Tilt < 10\u00b0.  Score: 0"},
        {"lander-landed", nullptr, L"Soft landing. Ready for the next mission?"},
        {"lander-crashed", nullptr, L"Complete a level to earn points for the ranking. Press RETRY to try again."},
        // The window's own message comes first on the LOCAL tab and on a run
        // that is over; on a landing only once it was saved.
        {"memory-boards-local", [](GameWindow& w) { w.statusText = savedMessage; }, savedMessage},
        {"memory-run-over", [](GameWindow& w) { w.statusText = savedMessage; }, savedMessage},
        {"lander-landed",
         [](GameWindow& w) {
             w.savedLocal = true;
             w.statusText = savedMessage;
         },
         savedMessage},
        {"lander-landed", [](GameWindow& w) { w.savedLocal = true; }, L""},
        {"lander-landed", [](GameWindow& w) { w.statusText = savedMessage; },
         L"Soft landing. Ready for the next mission?"},
        // The WORLD tab: the online message before the list's text.
        {"memory-boards-world",
         [](GameWindow& w) { setOnlineTexts(w, "Published as PLAYER", "Verified list loaded."); },
         L"Published as PLAYER"},
        // A run that is over shows the online message only once it started a share.
        {"memory-run-over",
         [](GameWindow& w) {
             w.shareStarted = true;
             setOnlineTexts(w, "Verifying your replay...", "");
         },
         L"Verifying your replay..."},
        {"memory-run-over", [](GameWindow& w) { setOnlineTexts(w, "Verified list loaded.", ""); },
         L"Your run is complete. Enter your nickname, then save or share your score."},
        // Past the replay limit: once the run has ended (status 3 or 4), also
        // in the boards view; not while it still plays.
        {"lander-all-complete", [](GameWindow& w) { w.run.replayValid = false; }, replayLimit},
        {"lander-landed", [](GameWindow& w) { w.run.replayValid = false; }, replayLimit},
        {"memory-run-over",
         [](GameWindow& w) {
             w.run.replayValid = false;
             w.boardsView = true;
             w.worldTab = true;
         },
         replayLimit},
        {"memory-playing", [](GameWindow& w) { w.run.replayValid = false; },
         L"Find 8 pairs. 12 misses left \u00b7 Streak 1."},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.scene) + ", case " + std::to_string(i));
        auto window = makeSceneWindow(renderScene(c.scene));
        if (c.adjust != nullptr)
            c.adjust(*window);
        EXPECT_EQ(statusLineText(*window, window->online.status()), c.text);
    }
    auto paused = makeSceneWindow(renderScene("memory-paused"));
    EXPECT_EQ(statusLineText(*paused, paused->online.status()), L"Find 8 pairs. 12 misses left \u00b7 Streak 1.");
    auto full = makeSceneWindow(renderScene("memory-run-over"));
    full->run.replayValid = false;
    EXPECT_EQ(statusLineText(*full, full->online.status()), L"Online replay limit reached. Your local result is kept.");
}

//==============================================================================
// Paint time per frame (a benchmark, not a timed test): run with
// --gtest_also_run_disabled_tests --gtest_filter=*PaintTime*.
TEST(RenderBenchmark, DISABLED_PaintTime)
{
    struct Case {
        const char* scene;
        int width;
        int height;
    };
    const Case cases[] = {{"lander-flight", 720, 650}, {"lander-flight", 1920, 1080}, {"memory-largest", 720, 650},
                          {"memory-largest", 1920, 1080}, {"lander-flight", 2560, 1440}};
    for (const Case& c : cases) {
        auto window = makeSceneWindow(renderScene(c.scene));
        render(*window, c.width, c.height);
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            render(*window, c.width, c.height);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("paint %-16s %4dx%-4d median %7.2f ms  min %7.2f ms\n", c.scene, c.width, c.height, ms[ms.size() / 2],
                    ms.front());
    }
}
