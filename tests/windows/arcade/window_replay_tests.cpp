// Runs played through the game window, by its commands, clicks and keys,
// replay from their kind and seed alone.
#include "test_support.h"
#include "window_test_steps.h"

#include "button_rects.h"
#include "card_rects.h"

#include <gtest/gtest.h>

#include <set>

using namespace windowtest;

//==============================================================================
// A run played through the window replays from its kind and seed alone.
namespace {

// Plays a memory run and a lander run through a window by mouse, keys and posted messages, then
// feeds the window's input log to a second run built from the same kind and seed. The helpers
// decode the three-byte records, apply them in order and compare frames, score, level and status.
// A pause has no record of its own, so the window has to be playing or at the end of a level when
// the comparison is made.
bwk::arcade::GameRun replayed(const GameWindow& w)
{
    bwk::arcade::GameRun run(w.kind, w.run.seed);
    run.recording = false;
    const Bytes& log = w.run.inputLog;
    for (std::size_t i = 0; i + 3 <= log.size(); i += 3) {
        // The argument is little-endian: a record {0, 44, 1} gives 44 | 256 = 300 frames.
        const auto arg = static_cast<std::uint16_t>(log[i + 1] | (log[i + 2] << 8));
        EXPECT_TRUE(run.recordAndApply(log[i], arg)) << "record " << int(log[i]) << " at " << i;
    }
    EXPECT_TRUE(run.inputLog.empty());
    return run;
}

void expectTheReplayAgrees(const GameWindow& w)
{
    // The loop in replayed stops short of an incomplete tail, so a log of 7 bytes has to fail here
    // or its last byte would go unnoticed.
    ASSERT_EQ(w.run.inputLog.size() % 3, 0u);
    const bwk::arcade::GameRun again = replayed(w);
    EXPECT_EQ(again.frames, w.run.frames);
    EXPECT_EQ(again.runScore(), w.run.runScore());
    EXPECT_EQ(again.runLevel(), w.run.runLevel());
    EXPECT_EQ(again.gameStatus(), w.run.gameStatus());
}

// Record types seen in a log.
std::set<std::uint8_t> recordTypes(const Bytes& log)
{
    std::set<std::uint8_t> types;
    for (std::size_t i = 0; i < log.size(); i += 3)
        types.insert(log[i]);
    return types;
}

} // namespace

TEST_F(GameWindowTest, AMemoryRunPlayedThroughTheWindowReplays)
{
    openWindow(0);
    const auto clickCard = [this](std::int32_t card) {
        const CanvasBox box = cardRect(window->run.memory, card);
        click(box.x + box.width / 2, box.y + box.height / 2);
    };
    const auto pickByKeys = [this](std::int32_t card) {
        const std::int32_t n = static_cast<std::int32_t>(window->run.memory.faces.size());
        while (window->run.memory.cursor != card && n > 0)
            keyDown(VK_RIGHT);
        keyDown(VK_RETURN);
    };
    const auto playPreview = [this] {
        // The preview gets at most 80 * 0.25 = 20 s, so a preview that does not end fails the
        // status check instead of hanging the test.
        for (int i = 0; i < 80 && window->run.memory.isPreviewing(); ++i)
            tick(0.25);
    };
    const CanvasPoint primary{95, 521};

    click(primary.x, primary.y); // START by the mouse
    playFor(1.0);
    post(WM_KILLFOCUS); // focus loss pauses
    tick(0.5);
    keyDown(VK_SPACE);
    playPreview();
    ASSERT_EQ(status(), 1);

    // A miss, by the mouse.
    const std::vector<std::uint32_t> faces = window->run.memory.faces;
    const auto n = static_cast<std::int32_t>(faces.size());
    std::int32_t other = 1;
    while (faces[static_cast<std::size_t>(other)] == faces[0])
        ++other;
    clickCard(0);
    clickCard(other);
    EXPECT_EQ(window->run.memory.misses, 1);
    playFor(2.0);

    // Every pair, by mouse and keys in turn, with a deactivation pause and a
    // press that loses the capture on the way.
    bool byKeys = false;
    for (std::int32_t a = 0; a < n; ++a) {
        if (window->run.memory.matched[static_cast<std::size_t>(a)])
            continue;
        // Cards before a are matched by now, so the twin of an unmatched a lies after it.
        std::int32_t b = a + 1;
        while (faces[static_cast<std::size_t>(b)] != faces[static_cast<std::size_t>(a)])
            ++b;
        if (a == 2) {
            post(WM_ACTIVATEAPP, FALSE);
            EXPECT_EQ(status(), 2);
            click(primary.x, primary.y);
            const CanvasBox box = cardRect(window->run.memory, a);
            press(box.x + 2, box.y + 2);
            // Losing the capture must cancel the press. If the release still counted as a click,
            // card a would already be turned up and the picks below would go out of step.
            ReleaseCapture();
            pumpPending();
            release(box.x + 2, box.y + 2); // the press was lost: no pick
        }
        if (byKeys) {
            pickByKeys(a);
            pickByKeys(b);
        } else {
            clickCard(a);
            clickCard(b);
        }
        byKeys = !byKeys;
        playFor(0.75);
    }
    ASSERT_EQ(status(), 3);
    expectTheReplayAgrees(*window);

    keyDown(VK_RETURN); // next level
    EXPECT_EQ(window->run.memory.level, 2);
    playPreview();
    clickCard(0);
    post(WM_CANCELMODE);
    keyDown(VK_SPACE);
    playFor(0.5);
    keyDown('R'); // retry the level
    playFor(1.5);
    ASSERT_EQ(status(), 1);
    // Type 2, the held controls, is absent because it belongs to the lander. Type 4 comes from the
    // R key, type 3 from the step to level 2.
    EXPECT_EQ(recordTypes(log()), (std::set<std::uint8_t>{0, 1, 3, 4, 5}));
    EXPECT_GT(window->run.runScore(), 0);
    expectTheReplayAgrees(*window);
}

TEST_F(GameWindowTest, ALanderRunPlayedThroughTheWindowReplays)
{
    openWindow(1);
    const auto centre = [](std::int32_t id) {
        const CanvasBox& b = *findButtonRect(id);
        return CanvasPoint{b.x + b.width / 2, b.y + b.height / 2};
    };
    const CanvasPoint left = centre(commandId::landerLeft);
    const CanvasPoint thrust = centre(commandId::landerThrust);
    const CanvasPoint right = centre(commandId::landerRight);

    keyDown(VK_UP); // starts, thrusting
    playFor(0.5);
    keyUp(VK_UP);
    press(left.x, left.y);
    tick(0.2);
    release(left.x, left.y);
    press(thrust.x, thrust.y);
    tick(0.1);
    ReleaseCapture(); // capture loss lets go of thrust
    pumpPending();
    tick(0.1);
    keyDown(VK_RIGHT);
    keyDown(VK_RIGHT, true);
    tick(0.15);
    post(WM_KILLFOCUS); // focus loss while turning: released, then paused
    EXPECT_EQ(status(), 2);
    tick(0.3);
    keyDown(VK_SPACE);
    click(thrust.x, thrust.y);
    // Windows reports the second press of a double click with this message instead of a plain
    // button-down. It has to hold thrust like a first press until the release below.
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, pixelOf(thrust.x, thrust.y));
    tick(0.2);
    release(thrust.x, thrust.y);
    press(right.x, right.y);
    tick(0.1);
    release(right.x, right.y);
    for (int i = 0; i < 200 && status() == 1; ++i)
        tick(0.25);
    ASSERT_TRUE(status() == 3 || status() == 4);
    expectTheReplayAgrees(*window);

    // Crashed: retry. Landed: the next mission. Then down once more.
    keyDown(status() == 4 ? 'R' : VK_RETURN);
    ASSERT_EQ(status(), 1);
    keyDown(VK_UP);
    playFor(0.75);
    keyUp(VK_UP);
    // A flight gets up to 200 * 0.25 = 50 s to end. Either ending will do for the check that
    // follows.
    for (int i = 0; i < 200 && status() == 1; ++i)
        tick(0.25);
    ASSERT_TRUE(status() == 3 || status() == 4);
    const std::set<std::uint8_t> types = recordTypes(log());
    EXPECT_TRUE(types.count(0) == 1 && types.count(2) == 1 && types.count(5) == 1);
    EXPECT_TRUE(types.count(3) == 1 || types.count(4) == 1);
    // Neither a retry nor a next mission clears the log, so this comparison replays both flights
    // from the start record on.
    expectTheReplayAgrees(*window);
}
