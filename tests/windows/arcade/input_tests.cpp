// Input mapping of the game window: client pixels to canvas units, the hit
// test, clicks (press and release over the same command), the keyboard map of
// both games and the lander's held controls with their logging. Keys and
// mouse buttons are posted to the real window.
#include "test_support.h"

#include "button_rects.h"
#include "card_rects.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Expected logs are built from three-byte records: a type, then a 16-bit argument with its low
// byte first. The types used here are 0 for an advance, 1 for a pick, 2 for controls, 4 for a
// retry and 5 for a start, so {0, 2, 0} is an advance of two frames.
const Bytes start{5, 0, 0};
const Bytes retry{4, 0, 0};
// The bits give the whole held state, not a change: 1 is left, 2 is right and 4 is thrust. So 5
// means thrust and left together, and 0 means that everything has been let go.
Bytes controls(std::uint8_t bits)
{
    return Bytes{2, bits, 0};
}
Bytes pick(std::uint8_t card)
{
    return Bytes{1, card, 0};
}

// The id must have a button box, since the result of the lookup is dereferenced directly.
CanvasPoint centreOf(std::int32_t id)
{
    const CanvasBox& b = *findButtonRect(id);
    return CanvasPoint{b.x + b.width / 2, b.y + b.height / 2};
}

// Sets the clock past the preview by hand instead of ticking, so that picks are accepted at once
// and the log holds the start record without any advance.
void startMemoryAfterPreview(GameWindow& w)
{
    w.onCommand(commandId::primary);
    w.run.memory.elapsed = 3.0;
}

} // namespace

//==============================================================================
TEST(CanvasMapping, ClientPixelsToCanvasUnits)
{
    struct Case {
        std::int32_t x, y, width, height;
        float canvasX, canvasY;
    };
    // The canvas is 720 by 650 units, scaled evenly to fit the client area and centred in it. In
    // 1000 by 650 the scale is 1 and the 280 spare pixels leave a band of 140 on each side, so x
    // 140 becomes 0. Points outside the canvas aren't clamped: -10 stays -10.
    const Case cases[] = {
        {48, 1000, 1440, 1300, 24.0f, 500.0f},  // the corner of the primary button
        {0, 0, 720, 650, 0.0f, 0.0f},
        {719, 649, 720, 650, 719.0f, 649.0f},
        {140, 0, 1000, 650, 0.0f, 0.0f},         // letterbox at the left
        {0, 175, 720, 1000, 0.0f, 0.0f},         // letterbox above
        {180, 162, 360, 325, 360.0f, 324.0f},
        {-10, -20, 720, 650, -10.0f, -20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " in " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        const CanvasPoint p = clientPointToCanvas(c.x, c.y, c.width, c.height);
        EXPECT_FLOAT_EQ(p.x, c.canvasX);
        EXPECT_FLOAT_EQ(p.y, c.canvasY);
    }
}

TEST(CardGeometry, TheGridFillsThePlayArea)
{
    struct Case {
        std::int32_t cols, rows, card;
        CanvasBox box;
    };
    // The play area is 648 by 300 units from (36, 166), with gaps of 8 between cards. Six columns
    // leave (648 - 5 * 8) / 6 = 101.33 for a card's width, and card 35, in column 5 of row 5,
    // starts at 36 + 5 * 109.33 = 582.67.
    const Case cases[] = {
        {4, 4, 0, {36, 166, 156, 69}},
        {4, 4, 5, {36 + 164, 166 + 77, 156, 69}},
        {4, 4, 15, {36 + 3 * 164, 166 + 3 * 77, 156, 69}},
        {6, 6, 35, {582.66667f, 422.66667f, 101.33333f, 43.333333f}},
    };
    for (const Case& c : cases) {
        bwk::arcade::MemoryState state;
        state.cols = c.cols;
        state.rows = c.rows;
        const CanvasBox box = cardRect(state, c.card);
        EXPECT_FLOAT_EQ(box.x, c.box.x);
        EXPECT_FLOAT_EQ(box.y, c.box.y);
        EXPECT_FLOAT_EQ(box.width, c.box.width);
        EXPECT_FLOAT_EQ(box.height, c.box.height);
    }
}

//==============================================================================
struct HitCase {
    const char* name;
    std::int32_t kind;
    // Runs once the window is open and puts its run or view straight into the state under test.
    std::function<void(GameWindow&)> setup;
    float x, y;
    // A card index from 0, a command id from 100, a lander control from 200, or -1 where nothing
    // can be hit.
    std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}

class HitTesting : public GameWindowTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTesting, FindsTheCommandUnderAPoint)
{
    const HitCase& c = GetParam();
    openWindow(c.kind);
    c.setup(*window);
    // Asks in canvas units and without a mouse message, so the scaling of client pixels plays no
    // part in these cases.
    EXPECT_EQ(window->hitTest(c.x, c.y), c.expected);
}

namespace {
void none(GameWindow&) {}
void boards(GameWindow& w)
{
    w.boardsView = true;
}
void memoryOver(GameWindow& w)
{
    w.run.memory.status = 4;
    // The score has to be above 0: a game over without one offers neither the nickname field nor
    // the save and share buttons.
    w.run.memory.score = 120;
}
void memoryLevelDone(GameWindow& w)
{
    w.run.memory.status = 3;
    w.run.memory.score = 900;
}
} // namespace

// Some cases share a point to show that the state decides the answer. (600, 170) is card 3 on an
// idle board, whose box spans x 528 to 684, but the world tab 107 in the boards view. The gap case
// uses x 194 because card 0 ends at 192 and card 1 starts at 200.
INSTANTIATE_TEST_SUITE_P(
    Input, HitTesting,
    ::testing::Values(HitCase{"PrimaryCornerIsInside", 0, none, 24, 500, 100},
                      HitCase{"PrimaryRightEdgeIsOutside", 0, none, 166, 520, -1},
                      HitCase{"NewGame", 1, none, 297.9f, 541.9f, 101},
                      HitCase{"FullScreen", 0, boards, 470, 12, 102},
                      HitCase{"Close", 0, memoryOver, 650, 20, 103},
                      HitCase{"Sound", 1, memoryLevelDone, 500, 60, 104},
                      HitCase{"TopTen", 0, boards, 600, 60, 105},
                      HitCase{"BoardsOfferTheLocalTab", 0, boards, 410, 170, 111},
                      HitCase{"BoardsOfferTheWorldTab", 0, boards, 600, 170, 107},
                      HitCase{"BoardsHideTheCards", 0, boards, 40, 170, -1},
                      HitCase{"BoardsHideTheLanderControls", 1, boards, 500, 510, -1},
                      HitCase{"FirstCardOfAnIdleBoard", 0, none, 40, 170, 0},
                      HitCase{"LastCardOfTheBoard", 0, none, 680, 460, 15},
                      HitCase{"GapBetweenCards", 0, none, 194, 170, -1},
                      HitCase{"TabsOnlyInTheBoards", 0, none, 600, 170, 3},
                      HitCase{"LanderLeft", 1, none, 400, 510, 200},
                      HitCase{"LanderThrust", 1, none, 500, 510, 201},
                      HitCase{"LanderRight", 1, none, 650, 510, 202},
                      HitCase{"FinishedRunOffersTheNicknameField", 0, memoryOver, 300, 330, 106},
                      HitCase{"FinishedRunOffersSaveLocal", 0, memoryOver, 150, 400, 109},
                      HitCase{"FinishedRunOffersShareOnline", 0, memoryOver, 400, 400, 108},
                      HitCase{"FinishedRunHidesTheCards", 0, memoryOver, 40, 170, -1},
                      HitCase{"FinishedRunWithoutScoreOffersNothing", 0,
                              [](GameWindow& w) { w.run.memory.status = 4; }, 150, 400, -1},
                      HitCase{"LevelCompleteOffersTheNextLevelBox", 0, memoryLevelDone, 280, 324, 112},
                      HitCase{"LevelCompleteOnlyThere", 0, memoryLevelDone, 150, 400, -1},
                      HitCase{"LevelCompleteHidesTheCards", 0, memoryLevelDone, 40, 170, -1},
                      HitCase{"SixthLandingIsNotALevel", 1,
                              [](GameWindow& w) {
                                  w.run.lander.status = 3;
                                  // The index counts from 0, so 5 is the sixth mission. Status 3
                                  // alone is therefore not enough for a next level box in the
                                  // lander.
                                  w.run.lander.missionIndex = 5;
                              },
                              300, 330, -1}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

//==============================================================================
TEST_F(GameWindowTest, ClicksRunTheCommandPressedAndReleasedOver)
{
    openWindow(0);
    const CanvasPoint primary = centreOf(commandId::primary);
    const CanvasPoint newGame = centreOf(commandId::newGame);

    press(primary.x, primary.y);
    EXPECT_EQ(window->pressedId, 100);
    // With the capture held, the window also gets the release when the mouse has moved off it.
    EXPECT_EQ(GetCapture(), window->hwnd);
    // A release over another button cancels the click: neither command runs, so the run stays idle
    // with an empty log, but the capture is given back all the same.
    release(newGame.x, newGame.y);
    EXPECT_EQ(window->pressedId, -1);
    EXPECT_NE(GetCapture(), window->hwnd);
    EXPECT_EQ(status(), 0);
    EXPECT_TRUE(log().empty());

    click(primary.x, primary.y);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(log(), start);

    window->run.memory.elapsed = 3.0;
    // Card 6 of the 4 by 4 board is column 2 of row 1, so its box starts at (36 + 2 * 164, 166 +
    // 77) = (364, 243).
    const CanvasBox card = cardRect(window->run.memory, 6);
    click(card.x + card.width / 2, card.y + card.height / 2);
    EXPECT_EQ(log(), concat({start, pick(6)}));
    EXPECT_EQ(window->run.memory.cursor, 6);

    // Outside every control: nothing.
    click(5, 5);
    EXPECT_EQ(log(), concat({start, pick(6)}));
}

TEST_F(GameWindowTest, QuickSecondPressesArriveAsDoubleClicksAndStillPress)
{
    // The window class has CS_DBLCLKS: the second press of a fast double tap
    // comes as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN.
    openWindow(1);
    const CanvasPoint thrust = centreOf(commandId::landerThrust);
    click(thrust.x, thrust.y);
    // The click before has logged the start, controls 4 and controls 0. This message must add a
    // second 4 by itself, as no WM_LBUTTONDOWN comes with it.
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, pixelOf(thrust.x, thrust.y));
    EXPECT_TRUE(window->run.lander.thrust);
    EXPECT_EQ(GetCapture(), window->hwnd);
    release(thrust.x, thrust.y);
    EXPECT_EQ(log(), concat({start, controls(4), controls(0), controls(4), controls(0)}));

    // The primary button pressed twice quickly: pause, then resume.
    const CanvasPoint primary = centreOf(commandId::primary);
    click(primary.x, primary.y);
    EXPECT_EQ(status(), 2);
    // If the second press were dropped, the run would stay paused at status 2.
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, pixelOf(primary.x, primary.y));
    release(primary.x, primary.y);
    EXPECT_EQ(status(), 1);
}

TEST_F(GameWindowTest, HoverFollowsTheMouse)
{
    openWindow(1);
    const CanvasPoint sound = centreOf(commandId::sound);
    post(WM_MOUSEMOVE, 0, pixelOf(sound.x, sound.y));
    EXPECT_EQ(window->hoverId, 104);
    // No control lies at this point, so the hover id has to fall back to -1 instead of keeping the
    // last button.
    post(WM_MOUSEMOVE, 0, pixelOf(300, 300));
    EXPECT_EQ(window->hoverId, -1);
}

TEST_F(GameWindowTest, ThrustButtonStartsAnIdleLanderAndReleasesOutside)
{
    openWindow(1);
    const CanvasPoint thrust = centreOf(commandId::landerThrust);
    // Unlike the command buttons, a lander control acts on the press. The start must be logged
    // before the controls, because the run has to be playing to accept them.
    press(thrust.x, thrust.y);
    EXPECT_EQ(status(), 1);
    EXPECT_TRUE(window->run.lander.thrust);
    EXPECT_EQ(log(), concat({start, controls(4)}));
    // The release counts wherever the mouse is: a control held by the mouse must not stay on after
    // the button is up. Only the control ends, and the run plays on.
    release(10, 10);
    EXPECT_FALSE(window->run.lander.thrust);
    EXPECT_EQ(log(), concat({start, controls(4), controls(0)}));
    EXPECT_EQ(status(), 1);
}

TEST_F(GameWindowTest, LosingTheCaptureReleasesHeldControls)
{
    openWindow(1);
    const CanvasPoint left = centreOf(commandId::landerLeft);
    press(left.x, left.y);
    EXPECT_EQ(log(), concat({start, controls(1)}));
    // Windows tells the window about the lost capture with WM_CAPTURECHANGED, and no button
    // release follows. The held control has to end on that message, or the lander would go on
    // turning.
    ReleaseCapture();
    pumpPending();
    EXPECT_EQ(log(), concat({start, controls(1), controls(0)}));
    EXPECT_EQ(window->pressedId, -1);
    EXPECT_EQ(status(), 1);
}

//==============================================================================
struct KeyStroke {
    UINT key;
    bool down;
    // True for the repeated key-downs of a key that is kept pressed; it isn't used when down is
    // false.
    bool repeat;
};

struct KeyCase {
    const char* name;
    std::int32_t kind;
    std::function<void(GameWindow&)> setup;
    std::vector<KeyStroke> keys;
    Bytes logged; // appended by the keys
    std::int32_t status;
    std::int32_t cursor; // memory cursor after the keys, -1 not checked
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class Keyboard : public GameWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keyboard, MapsKeysToCommandsAndControls)
{
    const KeyCase& c = GetParam();
    openWindow(c.kind);
    c.setup(*window);
    // Taken after the setup, so that records which the setup itself logs, such as a start, needn't
    // be listed in the case.
    const Bytes before = log();
    for (const KeyStroke& k : c.keys) {
        if (k.down)
            keyDown(k.key, k.repeat);
        else
            keyUp(k.key);
    }
    EXPECT_EQ(log(), concat({before, c.logged}));
    EXPECT_EQ(status(), c.status);
    if (c.cursor >= 0) {
        EXPECT_EQ(window->run.memory.cursor, c.cursor);
    }
}

namespace {
void idleBoard(GameWindow&) {}
void playingLander(GameWindow& w)
{
    w.onCommand(commandId::primary);
}
void cursorAt(GameWindow& w, std::int32_t card)
{
    startMemoryAfterPreview(w);
    w.run.memory.cursor = card;
}
} // namespace

// Cursor moves wrap on the 16 cards and are never logged: up from card 1 gives 1 - 4 + 16 = 13,
// down from 14 gives 18 - 16 = 2. Repeated key-downs still move the cursor, while a repeated Space
// is ignored. A held lander key logs one record, because only a change of the controls is written.
INSTANTIATE_TEST_SUITE_P(
    Input, Keyboard,
    ::testing::Values(
        KeyCase{"SpaceStarts", 0, idleBoard, {{VK_SPACE, true, false}}, start, 1, -1},
        KeyCase{"EnterStarts", 0, idleBoard, {{VK_RETURN, true, false}}, start, 1, -1},
        KeyCase{"RStartsAsARetry", 1, idleBoard, {{'R', true, false}}, retry, 1, -1},
        KeyCase{"SpacePausesAndResumesUnlogged", 0, startMemoryAfterPreview,
                {{VK_SPACE, true, false}, {VK_SPACE, true, false}}, {}, 1, -1},
        KeyCase{"RepeatedSpaceDoesNothing", 0, idleBoard, {{VK_SPACE, true, true}}, {}, 0, -1},
        KeyCase{"EnterPicksTheCursorCard", 0, [](GameWindow& w) { cursorAt(w, 9); },
                {{VK_RETURN, true, false}}, pick(9), 1, 9},
        KeyCase{"EnterWhilePausedIsARefusedPick", 0,
                [](GameWindow& w) {
                    cursorAt(w, 9);
                    // Enter doesn't resume a paused memory game as Space does. The pick is
                    // refused, so nothing is logged and the status stays 2.
                    w.run.memory.status = 2;
                },
                {{VK_RETURN, true, false}}, {}, 2, 9},
        KeyCase{"EnterAfterGameOverRetries", 0,
                [](GameWindow& w) {
                    startMemoryAfterPreview(w);
                    // After a game over Enter no longer picks the card under the cursor but logs a
                    // retry, which sets the run playing again.
                    w.run.memory.status = 4;
                },
                {{VK_RETURN, true, false}}, retry, 1, -1},
        KeyCase{"LeftWrapsFromTheFirstCard", 0, [](GameWindow& w) { cursorAt(w, 0); }, {{VK_LEFT, true, false}}, {},
                1, 15},
        KeyCase{"UpWrapsFromTheFirstRow", 0, [](GameWindow& w) { cursorAt(w, 1); }, {{VK_UP, true, false}}, {}, 1, 13},
        KeyCase{"DownWrapsFromTheLastRow", 0, [](GameWindow& w) { cursorAt(w, 14); }, {{VK_DOWN, true, true}}, {}, 1,
                2},
        KeyCase{"RightAndTabMoveOn", 0, [](GameWindow& w) { cursorAt(w, 15); },
                {{VK_RIGHT, true, false}, {VK_TAB, true, true}}, {}, 1, 1},
        KeyCase{"CursorMovesWhileIdle", 0, idleBoard, {{VK_RIGHT, true, false}, {VK_DOWN, true, false}}, {}, 0, 5},
        KeyCase{"ArrowStartsAnIdleLander", 1, idleBoard, {{VK_LEFT, true, false}}, concat({start, controls(1)}), 1,
                -1},
        KeyCase{"HeldRightLogsOnce", 1, playingLander,
                {{VK_RIGHT, true, false}, {VK_RIGHT, true, true}, {VK_RIGHT, true, true}, {VK_RIGHT, false, false}},
                concat({controls(2), controls(0)}), 1, -1},
        KeyCase{"ThrustAndRotateTogether", 1, playingLander,
                {{VK_UP, true, false}, {VK_LEFT, true, false}, {VK_UP, false, false}, {VK_LEFT, false, false}},
                concat({controls(4), controls(5), controls(1), controls(0)}), 1, -1},
        KeyCase{"ReleasingAnUnheldKeyLogsNothing", 1, playingLander, {{VK_RIGHT, false, false}}, {}, 1, -1},
        KeyCase{"ControlsOfAPausedLanderAreRefused", 1,
                [](GameWindow& w) {
                    playingLander(w);
                    // The second primary command pauses the run. The thrust key is then refused
                    // and must leave no record, since the log may hold only what the run accepted.
                    w.onCommand(commandId::primary);
                },
                {{VK_UP, true, false}}, {}, 2, -1},
        KeyCase{"EnterPausesTheLander", 1, playingLander, {{VK_RETURN, true, false}}, {}, 2, -1},
        KeyCase{"SpaceWhileThrustingReleasesThenPauses", 1, playingLander,
                {{VK_UP, true, false}, {VK_SPACE, true, false}}, concat({controls(4), controls(0)}), 2, -1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, FocusLossWhileThrustingLogsTheReleaseBeforePausing)
{
    openWindow(1);
    keyDown(VK_UP);
    EXPECT_EQ(log(), concat({start, controls(4)}));
    // The order matters here: a paused run refuses controls, so a release that came after the
    // pause would be missing from the log and the engine would still be on when the run resumes.
    post(WM_KILLFOCUS);
    EXPECT_EQ(log(), concat({start, controls(4), controls(0)}));
    EXPECT_EQ(status(), 2);
    EXPECT_FALSE(window->run.lander.thrust || window->run.lander.thrusting);
}

TEST_F(GameWindowTest, ThrustingTicksSendTheEngineCue)
{
    openWindow(1);
    keyDown(VK_UP);
    const std::int32_t before = SoundPlayerTestAccess::thrustEvents(window->sound);
    // At 60 frames per second 0.02 s is 1.2 frames: one frame is run and 0.2 is carried over to
    // the next tick.
    tick(0.02);
    EXPECT_GE(SoundPlayerTestAccess::thrustEvents(window->sound) - before, 1);
    keyUp(VK_UP);
    tick(0.02); // a step without thrust: the engine no longer burns
    // Counted only after a tick without thrust, so that the comparison below covers a stretch in
    // which the engine is off throughout.
    const std::int32_t after = SoundPlayerTestAccess::thrustEvents(window->sound);
    tick(0.02);
    EXPECT_EQ(SoundPlayerTestAccess::thrustEvents(window->sound), after);
    // The two ticks after the release run one frame each, since the carried parts add up to 0.4
    // and then 0.6 of a frame. Advances that follow each other share one record, hence {0, 2, 0},
    // while a change of controls in between starts a new one.
    EXPECT_EQ(log(), concat({start, controls(4), Bytes{0, 1, 0}, controls(0), Bytes{0, 2, 0}}));
}
