// The game window of pastimo_lib in this process, driven by messages posted
// to its real Win32 window, with a frame clock that moves only when a test
// moves it: ticks into logged frames, pauses and resumes, the frame limit,
// every command id, NEW GAME and RETRY, closing and reopening, the nickname
// field and the window procedure's guard.
#include "test_support.h"

#include "button_rects.h"
#include "card_rects.h"
#include "draw_primitives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <stdexcept>

namespace {

// Opens a game window through the fixture, feeds it messages, commands or fields set by hand, and
// checks the run's state and its input log afterwards. Log records take three bytes, a type and a
// little-endian 16-bit argument, and the constants and helpers here build the expected ones.
// Except in one test, time comes from a fake clock, so frame counts follow from the seconds passed
// to tick or playFor. Tables of cases share one test body per table, while longer stories stand
// alone. The replay tests near the end feed a played log to a fresh run and compare the outcome.
const Bytes start{5, 0, 0};
// Retry and the next level are added to the running log, whereas a new game replaces the log with
// a lone start record.
const Bytes retry{4, 0, 0};
const Bytes nextLevel{3, 0, 0};
// Consecutive frames merge into one record, so one call stands for a whole stretch of play:
// frames(300) gives {0, 44, 1}, since 300 = 1 * 256 + 44.
Bytes frames(std::uint16_t n)
{
    return Bytes{0, static_cast<std::uint8_t>(n & 0xff), static_cast<std::uint8_t>(n >> 8)};
}
// The bits give the full set of held controls rather than a change: left is 1, thrust is 4, both
// together are 5, and 0 means that the controls were let go.
Bytes controls(std::uint8_t bits)
{
    return Bytes{2, bits, 0};
}

// The frame timer runs; stops it in the asking.
bool frameTimerWasRunning(GameWindow& window)
{
    // KillTimer succeeds only if the timer existed, which makes it usable as a query. Asked twice
    // in a row it answers false the second time, so a test that still needs the timer has to call
    // armTimers after asking.
    return KillTimer(window.hwnd, GameWindow::frameTimerId) != FALSE;
}

// A memory run that is over with the given score.
void finishMemoryRun(GameWindow& window, std::int32_t score)
{
    // The fields are written directly, so nothing is logged and the window is not told. A test
    // that looks at the nickname field calls layoutNicknameEdit afterwards.
    window.run.memory.status = 4;
    window.run.memory.score = score;
}

} // namespace

//==============================================================================
struct TickCase {
    const char* name;
    std::int32_t kind;
    std::vector<double> ticks; // seconds between ticks, after the start
    std::uint32_t frames;
    // Seconds left over once the whole frames of 1/60 s have been taken out.
    double accumulator;
};

// GoogleTest finds this overload by the type's namespace and prints the case's name in failure
// messages. Without it the parameter would be shown as raw bytes.
void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture supplies the window and its steps, the parameter interface supplies GetParam, so the
// body below runs once per case with a fixture of its own.
class FrameTicks : public GameWindowTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(FrameTicks, TurnElapsedTimeIntoLoggedFrames)
{
    const TickCase& c = GetParam();
    openWindow(c.kind);
    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 1);
    for (double seconds : c.ticks)
        tick(seconds);
    EXPECT_EQ(window->run.frames, c.frames);
    // Remainders such as 0.02 - 1/60 have no exact binary form, hence the tolerance. The frame
    // count above is compared exactly.
    EXPECT_NEAR(window->frameAccumulator, c.accumulator, 1e-12);
    // When no frame was stepped the log must hold just the start record; a frames record with a
    // count of zero would fail the comparison.
    const Bytes expected = c.frames == 0 ? start : concat({start, frames(static_cast<std::uint16_t>(c.frames))});
    EXPECT_EQ(log(), expected);
}

// A gap of 0.3 s is cut to 0.25 s, which is 15 frames of 1/60 s with nothing left. Two ticks of
// 0.01 s make one frame and leave 0.02 - 0.016667 = 0.003333 s. Four of 0.016 s make 0.064 s,
// three frames and 0.014 s over. A clock that runs backwards counts as no time, so the accumulator
// stays at zero instead of going negative.
INSTANTIATE_TEST_SUITE_P(
    Window, FrameTicks,
    ::testing::Values(TickCase{"StalledTickStepsAtMostAQuarterSecond", 0, {0.3}, 15, 0.0},
                      TickCase{"TenMillisecondsStepNothingAndStay", 0, {0.01}, 0, 0.01},
                      TickCase{"ShortTicksAddUp", 0, {0.01, 0.01}, 1, 0.003333333333333334},
                      TickCase{"LanderTicksOfSixteenMilliseconds", 1, {0.016, 0.016, 0.016, 0.016}, 3, 0.014},
                      TickCase{"SecondsOfPlayMergeIntoOneRecord", 0, {0.25, 0.25, 0.25, 0.25}, 60, 0.0},
                      TickCase{"AClockGoingBackStepsNothing", 0, {-0.5}, 0, 0.0}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, FrameTimerRunsOnlyWhilePlaying)
{
    openWindow(0);
    EXPECT_FALSE(frameTimerWasRunning(*window));
    keyDown(VK_SPACE);
    EXPECT_TRUE(frameTimerWasRunning(*window));
    // The question above has just removed the timer. Unless it is set again, the final check would
    // hold even if pausing left the timer running.
    window->armTimers();
    keyDown(VK_SPACE); // pause
    EXPECT_FALSE(frameTimerWasRunning(*window));
}

//==============================================================================
struct PauseCase {
    const char* name;
    std::int32_t kind;
    UINT message;
    WPARAM wParam;
    // False for the messages that tell of the window coming back, during which the game must play
    // on.
    bool pauses;
};

void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PauseSources : public GameWindowTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseSources, PauseWithoutLoggingAndResumeFromAnEmptyAccumulator)
{
    const PauseCase& c = GetParam();
    openWindow(c.kind);
    keyDown(VK_SPACE);
    tick(0.1);
    tick(0.01); // leaves time in the accumulator
    // Taken after the ticks, so it already ends in a frames record. A pause or resume that logged
    // something would show up as a difference.
    const Bytes before = log();
    post(c.message, c.wParam, 0);
    if (!c.pauses) {
        EXPECT_EQ(status(), 1);
        return;
    }
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(log(), before);
    // The 0.01 s left by the second tick is dropped at the pause, so it cannot be carried into the
    // play after the resume.
    EXPECT_EQ(window->frameAccumulator, 0.0);
    tick(0.5);
    EXPECT_EQ(log(), before);

    keyDown(VK_SPACE); // the primary action resumes
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(window->frameAccumulator, 0.0);
    // The clock mark has to move to the present on resuming. Left at the time of the pause, it
    // would turn the 0.5 s spent paused into frames at the next tick.
    EXPECT_EQ(window->frameClock, fakeNow);
    EXPECT_EQ(log(), before);
    tick(0.05);
    EXPECT_EQ(log().size(), before.size()); // merged into the last frames record
    // 0.1 s gave 6 frames and 0.05 s after the resume gives 3. A leftover 0.01 s would not show in
    // this count, as 0.06 s also holds three whole frames; the accumulator checks above cover
    // that.
    EXPECT_EQ(window->run.frames, 6u + 3u);
}

// WM_ACTIVATEAPP and WM_SIZE appear with both a pausing and a harmless wParam, so the window has
// to look at the parameter and not at the message alone.
INSTANTIATE_TEST_SUITE_P(
    Window, PauseSources,
    ::testing::Values(PauseCase{"FocusLoss", 0, WM_KILLFOCUS, 0, true},
                      PauseCase{"LanderFocusLoss", 1, WM_KILLFOCUS, 0, true},
                      PauseCase{"CancelMode", 0, WM_CANCELMODE, 0, true},
                      PauseCase{"Deactivation", 1, WM_ACTIVATEAPP, FALSE, true},
                      PauseCase{"Activation", 1, WM_ACTIVATEAPP, TRUE, false},
                      PauseCase{"Minimising", 0, WM_SIZE, SIZE_MINIMIZED, true},
                      PauseCase{"Restoring", 0, WM_SIZE, SIZE_RESTORED, false}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, BoardsViewPausesAndRestoringDoesNotResume)
{
    openWindow(0);
    keyDown(VK_SPACE);
    window->onCommand(commandId::boards);
    EXPECT_TRUE(window->boardsView);
    EXPECT_EQ(status(), 2);
    // Leaving the boards view shows the game again but leaves it paused; play goes on when the
    // primary action asks for it.
    window->onCommand(commandId::boards);
    EXPECT_FALSE(window->boardsView);
    EXPECT_EQ(status(), 2);

    // The size messages come from Windows itself here, not from a posted WM_SIZE as in the pause
    // cases.
    ShowWindow(window->hwnd, SW_MINIMIZE);
    pumpPending();
    ShowWindow(window->hwnd, SW_RESTORE);
    pumpPending();
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(log(), start);
}

TEST_F(GameWindowTest, FrameLimitKeepsPlayingUnloggedAndUnreplayable)
{
    openWindow(0);
    keyDown(VK_SPACE);
    // Writing the limit in directly spares playing that many frames. From here on a tick still
    // moves the game by its 0.1 s, but the frame count stays put, the log does not grow and
    // replayValid drops, which the share command then reports as the replay limit.
    window->run.frames = bwk::arcade::GameRun::frameLimit;
    const double elapsed = window->run.memory.elapsed;
    tick(0.1);
    EXPECT_EQ(window->run.frames, bwk::arcade::GameRun::frameLimit);
    EXPECT_FALSE(window->run.replayValid);
    EXPECT_EQ(log(), start);
    EXPECT_NEAR(window->run.memory.elapsed - elapsed, 0.1, 1e-9);
    EXPECT_EQ(status(), 1);
}

TEST_F(GameWindowTest, EndOfTheLevelStopsTheTimerWithTheEndCue)
{
    openWindow(1);
    keyDown(VK_SPACE);
    // The mark is taken after the start, so the list below holds just the cues of the fall and its
    // end.
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    // Free fall from the start height ends on the ground well within 10 s.
    for (int i = 0; i < 40 && status() == 1; ++i)
        tick(0.25);
    EXPECT_EQ(status(), 4);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), std::vector<std::int32_t>{4});
    EXPECT_FALSE(frameTimerWasRunning(*window));
}

//==============================================================================
TEST_F(GameWindowTest, PrimaryActionStartsPausesResumesAndMovesOn)
{
    openWindow(1);
    struct Step {
        const char* name;
        std::function<void(GameWindow&)> setup;
        std::int32_t statusAfter;
        Bytes logged; // appended by the action
    };
    // The steps run in order on one window, and a step without a set-up relies on the status left
    // by the one before: started, then paused, then resumed. They cannot be reordered or run
    // alone.
    const Step steps[] = {
        {"idle starts", [](GameWindow&) {}, 1, start},
        {"playing pauses", [](GameWindow&) {}, 2, {}},
        {"paused resumes", [](GameWindow&) {}, 1, {}},
        {"holding thrust: released and logged, then paused", [](GameWindow& w) { w.pressControl(201, true); }, 2,
         controls(0)},
        {"landing on mission 3 goes on to mission 4",
         [](GameWindow& w) {
             // missionIndex counts from zero, so 2 is mission 3.
             w.run.lander.missionIndex = 2;
             w.run.lander.status = 3;
         },
         1, nextLevel},
        {"crashed retries", [](GameWindow& w) { w.run.lander.status = 4; }, 1, retry},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.setup(*window);
        // Read after the set-up, because pressControl logs a record of its own. The step then has
        // to account just for what the primary action adds, here the release with no bits set.
        const Bytes before = log();
        window->onCommand(commandId::primary);
        EXPECT_EQ(status(), step.statusAfter);
        EXPECT_EQ(log(), concat({before, step.logged}));
    }
    // The landing step moved the index from 2 to 3, and the retry after the crash stayed on that
    // mission.
    EXPECT_EQ(window->run.lander.missionIndex, 3);
}

TEST_F(GameWindowTest, PrimaryActionAfterTheSixthLandingStartsANewGame)
{
    openWindow(1);
    keyDown(VK_SPACE);
    tick(0.1);
    // Index 5 is the sixth mission. A landing there has no mission to follow, so the same key that
    // moves on from index 2 begins a new run here.
    window->run.lander.missionIndex = 5;
    window->run.lander.status = 3;
    window->run.lander.score = 9000;
    const std::uint32_t seed = window->run.seed;
    const std::string runId = window->runId;
    waitForALaterTickCount(); // the new seed and run id come from it
    keyDown(VK_RETURN);
    EXPECT_NE(window->run.seed, seed);
    EXPECT_NE(window->runId, runId);
    EXPECT_EQ(window->run.lander.missionIndex, 0);
    EXPECT_EQ(window->run.lander.score, 0);
    EXPECT_EQ(status(), 1);
    // A next-level record in this log would mean that the old run had been carried on; a new run
    // has a log of its own.
    EXPECT_EQ(log(), start);
}

TEST_F(GameWindowTest, NewGameAndRetry)
{
    openWindow(0);
    keyDown('R'); // retry while idle starts the game
    EXPECT_EQ(status(), 1);
    // Retry from idle starts the game under its own record, so a log can begin with type 4 as well
    // as type 5.
    EXPECT_EQ(log(), retry);
    playFor(0.5);
    // Of these 300 points, 200 count as made in the present level. The retry below must take the
    // score back to the 100 it had when the level began.
    window->run.memory.score = 300;
    window->run.memory.levelStartScore = 100;
    window->boardsView = true;
    window->statusText = L"old";
    keyDown('R');
    EXPECT_EQ(status(), 1);
    // The half second of play is 30 frames. The abandoned attempt stays in the log, so a replay
    // goes through it and then through the retry.
    EXPECT_EQ(log(), concat({retry, frames(30), retry}));
    EXPECT_EQ(window->run.memory.score, 100);
    EXPECT_FALSE(window->boardsView);
    EXPECT_TRUE(window->statusText.empty());

    const std::string runId = window->runId;
    window->worldTab = true;
    // Set by hand to stand for what an earlier result can leave behind. The check after the
    // command fails if even one of the four flags is still set.
    window->shareShown = window->shareStarted = window->savedLocal = true;
    // The run id is compared below, and it comes from the tick count; within the same tick a new
    // game could get the old id again.
    waitForALaterTickCount();
    window->onCommand(commandId::newGame);
    EXPECT_EQ(log(), start);
    EXPECT_EQ(status(), 1);
    EXPECT_NE(window->runId, runId);
    EXPECT_FALSE(window->worldTab || window->shareShown || window->shareStarted || window->savedLocal);
    EXPECT_EQ(window->run.memory.level, 1);
    EXPECT_EQ(window->run.memory.score, 0);
}

//==============================================================================
struct CommandCase {
    const char* name;
    std::int32_t kind;
    std::function<void(GameWindow&)> setup;
    // The raw number given to onCommand. In the table, small numbers are cards and those from 100
    // up are the other ids, so a change in the numbering makes cases fail.
    std::int32_t id;
    std::function<void(GameWindow&)> check;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class Commands : public GameWindowTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, DoWhatTheirIdSays)
{
    const CommandCase& c = GetParam();
    openWindow(c.kind);
    c.setup(*window);
    // Messages raised by the set-up are handled first, so that a late one cannot mix with the
    // effect of the command. The second pump does the same for messages raised by the command
    // before the check.
    pumpPending();
    window->onCommand(c.id);
    pumpPending();
    c.check(*window);
}

namespace {
void idle(GameWindow&) {}
void playing(GameWindow& w)
{
    // Going through the primary action puts a start record in the log, which later checks count
    // on.
    w.onCommand(commandId::primary);
}
void previewOver(GameWindow& w)
{
    playing(w);
    // Moves the game past the preview without stepping frames. The log therefore still equals the
    // start record, and a card pick is the one thing that can change it.
    w.run.memory.elapsed = 3.0;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Window, Commands,
    ::testing::Values(
        CommandCase{"PrimaryStarts", 0, idle, 100, [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"NextLevelBoxContinues", 0,
                    [](GameWindow& w) {
                        playing(w);
                        // Status 3 is a completed level, the state from which the game moves on to
                        // the next one.
                        w.run.memory.status = 3;
                    },
                    112,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.run.memory.level, 2);
                        EXPECT_EQ(w.run.inputLog, concat({start, nextLevel}));
                    }},
        CommandCase{"NewGameStartsAFreshRun", 1, playing, 101,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.gameStatus(), 1);
                        // The set-up had already started a run. One start record, not two, shows
                        // that the new game dropped the old log.
                        EXPECT_EQ(w.run.inputLog, start);
                    }},
        CommandCase{"FullScreenTogglesAndPauses", 0, playing, 102,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.fullScreen);
                        EXPECT_EQ(w.gameStatus(), 2);
                    }},
        CommandCase{"CloseDestroysTheWindowOnly", 0, playing, 103,
                    [](GameWindow& w) {
                        // The window, its class and the GDI+ session are released, while the run
                        // object survives, paused and with its log, ready for the window to be
                        // opened again.
                        EXPECT_EQ(w.hwnd, nullptr);
                        EXPECT_FALSE(w.classRegistered);
                        EXPECT_EQ(w.gdiplusToken, 0u);
                        EXPECT_EQ(w.gameStatus(), 2);
                        EXPECT_EQ(w.run.inputLog, start);
                    }},
        CommandCase{"SoundOff", 0, idle, 104, [](GameWindow& w) { EXPECT_FALSE(w.soundOn); }},
        CommandCase{"SoundOnPlaysCueZero", 0,
                    [](GameWindow& w) { w.soundOn = false; }, 104,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.soundOn);
                        // Counting from 0 takes in what was played since the window was made, so
                        // this also shows that nothing else sounded.
                        EXPECT_EQ(SoundPlayerTestAccess::cuesSince(w.sound, 0), std::vector<std::int32_t>{0});
                    }},
        CommandCase{"SoundThatFailsSwitchesOff", 0,
                    [](GameWindow& w) {
                        w.soundOn = false;
                        // The player is made to fail before the switch. Turning sound on then has
                        // to end with soundOn false again, or the window would show sound that
                        // cannot be heard.
                        SoundPlayerTestAccess::fail(w.sound);
                    },
                    104, [](GameWindow& w) { EXPECT_FALSE(w.soundOn); }},
        CommandCase{"TopTenShowsTheBoardsAndPauses", 1, playing, 105,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.boardsView);
                        EXPECT_EQ(w.gameStatus(), 2);
                    }},
        CommandCase{"BackHidesTheBoards", 1, [](GameWindow& w) { w.boardsView = true; }, 105,
                    [](GameWindow& w) { EXPECT_FALSE(w.boardsView); }},
        CommandCase{"NicknameFieldTakesTheFocusWhenShown", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 500);
                        w.layoutNicknameEdit();
                        // The focus is first put on the game window, so the check cannot pass just
                        // because the field had it already.
                        SetFocus(w.hwnd);
                    },
                    106, [](GameWindow& w) { EXPECT_EQ(GetFocus(), w.nicknameEdit); }},
        CommandCase{"NicknameFieldIgnoredWhileHidden", 0, playing, 106,
                    [](GameWindow& w) { EXPECT_NE(GetFocus(), w.nicknameEdit); }},
        CommandCase{"WorldTabShowsTheOnlineBoard", 0, playing, 107,
                    [](GameWindow& w) {
                        // Choosing the tab opens the boards view as well, which pauses the run in
                        // the same way as the TOP 10 command does.
                        EXPECT_TRUE(w.boardsView);
                        EXPECT_TRUE(w.worldTab);
                        EXPECT_EQ(w.gameStatus(), 2);
                    }},
        CommandCase{"LocalTabShowsTheLocalBoard", 0,
                    [](GameWindow& w) {
                        w.boardsView = true;
                        w.worldTab = true;
                    },
                    111,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.boardsView);
                        EXPECT_FALSE(w.worldTab);
                    }},
        CommandCase{"SaveLocalNeedsAFinishedRunWithAScore", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 0);
                        w.savedLocal = true;
                        // For a run with points a busy client brings up the waiting text, as the
                        // next case shows. Here the text stays empty, so a score of zero ends the
                        // command before that.
                        bwk::arcade::GameOnlineTestAccess::setBusy(w.online, true);
                    },
                    109,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.savedLocal);
                        EXPECT_TRUE(w.statusText.empty());
                        EXPECT_FALSE(std::filesystem::exists(w.scoresPath));
                    }},
        CommandCase{"SaveLocalWaitsForTheVerification", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        w.savedLocal = true;
                        bwk::arcade::GameOnlineTestAccess::setBusy(w.online, true);
                    },
                    109,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.savedLocal);
                        EXPECT_EQ(w.statusText, L"Your score is being verified. Please wait.");
                        // A refused save leaves no file behind, not even an empty board with its
                        // header.
                        EXPECT_FALSE(std::filesystem::exists(w.scoresPath));
                    }},
        CommandCase{"SaveLocalSaves", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        // The flag is set beforehand and the entry is still written, so it does
                        // not keep the command from saving.
                        w.savedLocal = true;
                    },
                    109,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.savedLocal);
                        EXPECT_EQ(w.statusText, L"Saved to local TOP 10. You can also share your result online.");
                        // The file is a header line followed by one line per result. No nickname
                        // was set, so the entry carries PLAYER.
                        EXPECT_EQ(fileBytes(w.scoresPath), "BWK_ARCADE_V3\r\n" + topTenLine(700, 1, w.runId, "PLAYER"));
                    }},
        CommandCase{"ShareOnlineOfASharedRun", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        w.savedLocal = true;
                        // The fingerprint is taken after the score is set, so that it belongs to
                        // the run as the command will find it.
                        bwk::arcade::GameOnlineTestAccess::setShared(w.online, bwk::arcade::runFingerprint(w.run));
                    },
                    108,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.statusText, L"This result has already been shared online.");
                        EXPECT_TRUE(w.savedLocal);
                        EXPECT_FALSE(std::filesystem::exists(w.scoresPath));
                    }},
        CommandCase{"ShareOnlinePastTheReplayLimit", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        w.savedLocal = true;
                        // The state a run is in after it has passed the frame limit. Its log no
                        // longer covers the whole game, so it cannot be offered for replay.
                        w.run.replayValid = false;
                    },
                    108,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.statusText, L"Online replay limit reached. Use SAVE LOCAL to keep your score.");
                        EXPECT_TRUE(w.savedLocal);
                        EXPECT_FALSE(std::filesystem::exists(w.scoresPath));
                    }},
        CommandCase{"ShareOnlineRefusedByTheClient", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        w.savedLocal = true;
                    },
                    108,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.statusText, L"Could not start sharing this result. Your local score is kept.");
                        EXPECT_TRUE(w.savedLocal);
                        // Here the result is on the local board although sharing did not start.
                        // The two cases above, turned down for the run's own state, write no file.
                        EXPECT_EQ(fileBytes(w.scoresPath), "BWK_ARCADE_V3\r\n" + topTenLine(700, 1, w.runId, "PLAYER"));
                        EXPECT_FALSE(w.shareStarted);
                    }},
        CommandCase{"CardPicksTheCard", 0, previewOver, 5,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.run.memory.firstPick, 5);
                        // A pick is logged as type 1 with the card's index as argument.
                        EXPECT_EQ(w.run.inputLog, concat({start, Bytes{1, 5, 0}}));
                        EXPECT_EQ(SoundPlayerTestAccess::cuesSince(w.sound, 0), std::vector<std::int32_t>{0});
                    }},
        CommandCase{"CardBeyondTheBoardDoesNothing", 0, previewOver, 20,
                    [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"CardDuringThePreviewIsRefused", 0, playing, 3,
                    [](GameWindow& w) {
                        // A refused pick must stay out of the log, since the replay helper expects
                        // the records it applies to be accepted.
                        EXPECT_EQ(w.run.inputLog, start);
                        EXPECT_TRUE(SoundPlayerTestAccess::cuesSince(w.sound, 0).empty());
                    }},
        CommandCase{"CardUnderTheBoardsViewDoesNothing", 0,
                    [](GameWindow& w) {
                        previewOver(w);
                        // The view is switched on by hand and not by its command, which would also
                        // pause. The game is still playing, so it is the view that blocks the
                        // pick.
                        w.boardsView = true;
                    },
                    5, [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"CardOnTheLanderDoesNothing", 1, playing, 5,
                    [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"LanderControlIsNotACommand", 1, playing, 201,
                    [](GameWindow& w) {
                        // Controls are held and released through pressControl. An id that comes in
                        // as a command has no release to follow it and must not start thrust.
                        EXPECT_FALSE(w.run.lander.thrust);
                        EXPECT_EQ(w.run.inputLog, start);
                    }},
        CommandCase{"UnknownIdDoesNothing", 0, playing, 110,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.gameStatus(), 1);
                        EXPECT_EQ(w.run.inputLog, start);
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, PicksSendTheirCues)
{
    openWindow(0);
    previewOver(*window);
    const std::vector<std::uint32_t>& faces = window->run.memory.faces;
    const std::int32_t n = static_cast<std::int32_t>(faces.size());
    const auto face = [&faces](std::int32_t i) { return faces[static_cast<std::size_t>(i)]; };
    // A pair (a, b), then two other cards of different faces (c, d).
    const std::int32_t a = 0;
    // Finds the twin of card 0, which gives the matching pair.
    std::int32_t b = 1;
    while (face(b) != face(a))
        ++b;
    // c is the first card outside the pair: 1, or 2 when card 1 is the twin.
    std::int32_t c = 1;
    while (c == b)
        ++c;
    // d must be neither b nor the twin of c. With faces 7, 3, 7, 3, 5 the pair is 0 and 2, c is 1,
    // d passes over 2 and 3 and ends at 4.
    std::int32_t d = c + 1;
    while (d == b || face(d) == face(c))
        ++d;
    ASSERT_LT(d, n);
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    window->onCommand(a);
    window->onCommand(b); // a match
    window->onCommand(c);
    window->onCommand(d); // a miss
    // A first card gives cue 0, a match 1 and a miss 2. No time passes between the picks, so a new
    // pair can be begun right after a match.
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), (std::vector<std::int32_t>{0, 1, 0, 2}));
}

//==============================================================================
TEST_F(GameWindowTest, CloseAndReopenKeepTheRun)
{
    openWindow(0);
    keyDown(VK_SPACE);
    playFor(0.5);
    const Bytes played = log();
    const std::uint32_t seed = window->run.seed;
    const std::wstring className = window->className;
    // Kept because the window clears its own handle on closing; IsWindow needs the old value.
    const HWND first = window->hwnd;

    post(WM_CLOSE);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(window->hwnd, nullptr);
    EXPECT_EQ(window->nicknameEdit, nullptr);
    EXPECT_FALSE(window->classRegistered);
    EXPECT_EQ(window->gdiplusToken, 0u);
    EXPECT_EQ(status(), 2);

    ASSERT_TRUE(reopenWindow());
    EXPECT_NE(window->hwnd, nullptr);
    EXPECT_EQ(windowClassName(window->hwnd), className);
    EXPECT_EQ(window->run.seed, seed);
    EXPECT_EQ(log(), played);
    EXPECT_EQ(status(), 2);
    keyDown(VK_SPACE);
    EXPECT_EQ(status(), 1);
    tick(0.05);
    // Half a second gave 30 frames and 0.05 s gives 3 more. They merge into the record from before
    // the close, so closing and reopening leave no trace in the log.
    EXPECT_EQ(log(), concat({start, frames(33)}));

    // Opening an open window raises it.
    const HWND second = window->hwnd;
    // A second open succeeds without making another window, as the unchanged handle shows.
    EXPECT_TRUE(window->open());
    EXPECT_EQ(window->hwnd, second);
}

TEST_F(GameWindowTest, AWindowDestroyedWithItsOwnerPausesAndOpensAgain)
{
    // An owner window of this thread, active when the game window opens.
    const HWND owner = createActiveOwner();
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(GetActiveWindow(), owner);
    openWindow(1);
    // The owner link is a precondition of the test: without it, destroying the owner would leave
    // the game window standing.
    ASSERT_EQ(GetWindow(window->hwnd, GW_OWNER), owner);
    keyDown(VK_UP); // flying with thrust held
    const HWND first = window->hwnd;

    // Windows destroys owned windows together with their owner, so the game window goes without
    // its own close being called. It still has to release thrust, pause and free its font and
    // brush.
    DestroyWindow(owner); // takes the owned game window with it
    pumpPending();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(window->hwnd, nullptr);
    EXPECT_EQ(status(), 2);
    // The held thrust was logged as 4 and its release as 0. Without the release, a replay would go
    // on thrusting after the point where the window went away.
    EXPECT_EQ(log(), concat({start, controls(4), controls(0)}));
    EXPECT_EQ(window->editFont, nullptr);
    EXPECT_EQ(window->editBrush, nullptr);

    // The next choice opens the window, paused with the same run.
    ASSERT_TRUE(reopenWindow());
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    EXPECT_EQ(status(), 2);
    keyDown(VK_SPACE);
    EXPECT_EQ(status(), 1);

    // A close lets go of the class as always.
    const std::wstring className = window->className;
    window->close();
    EXPECT_FALSE(window->classRegistered);
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // Asks Windows itself whether the class is gone, where classRegistered is merely the window's
    // own note of it.
    EXPECT_FALSE(GetClassInfoExW(window->moduleHandle, className.c_str(), &info));
}

TEST_F(GameWindowTest, ClosingReleasesHeldLanderControls)
{
    openWindow(1);
    keyDown(VK_LEFT);
    keyDown(VK_UP);
    // Left gives 1, and adding thrust gives 5, not 4, since a record holds the whole state.
    EXPECT_EQ(log(), concat({start, controls(1), controls(5)}));
    window->close();
    // One record with no bits releases both controls at once.
    EXPECT_EQ(log(), concat({start, controls(1), controls(5), controls(0)}));
    EXPECT_EQ(status(), 2);
    EXPECT_FALSE(window->run.lander.left || window->run.lander.thrust);
}

TEST_F(GameWindowTest, EscapeClosesTheWindowLast)
{
    openWindow(0);
    // Escape undoes one thing per press: the boards view first, then full screen, and with neither
    // left it closes the window.
    window->boardsView = true;
    keyDown(VK_ESCAPE);
    EXPECT_FALSE(window->boardsView);
    EXPECT_NE(window->hwnd, nullptr);

    keyDown(VK_F11);
    EXPECT_TRUE(window->fullScreen);
    keyDown(VK_ESCAPE);
    EXPECT_FALSE(window->fullScreen);
    EXPECT_NE(window->hwnd, nullptr);

    keyDown(VK_ESCAPE);
    EXPECT_EQ(window->hwnd, nullptr);
}

TEST_F(GameWindowTest, FullScreenDropsTheFrameAndComesBack)
{
    openWindow(1);
    const LONG_PTR style = GetWindowLongPtrW(window->hwnd, GWL_STYLE);
    RECT windowed{};
    GetWindowRect(window->hwnd, &windowed);

    keyDown(VK_F11);
    ASSERT_TRUE(window->fullScreen);
    const LONG_PTR full = GetWindowLongPtrW(window->hwnd, GWL_STYLE);
    // The frame and caption bits have to be gone together; one that stayed would keep a border
    // around the game.
    EXPECT_EQ(full & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT now{};
    GetWindowRect(window->hwnd, &now);
    // Compared with rcMonitor and not rcWork, because full screen also covers the taskbar.
    EXPECT_EQ(now.left, monitor.rcMonitor.left);
    EXPECT_EQ(now.top, monitor.rcMonitor.top);

    keyDown(VK_F11);
    EXPECT_FALSE(window->fullScreen);
    // The whole style word must come back, including bits that the mask above does not look at.
    EXPECT_EQ(GetWindowLongPtrW(window->hwnd, GWL_STYLE), style);
    GetWindowRect(window->hwnd, &now);
    EXPECT_EQ(now.left, windowed.left);
    EXPECT_EQ(now.top, windowed.top);

    keyDown(VK_F11);
    // Closed while still in full screen. If the flag survived, the window would believe itself in
    // full screen when opened again.
    window->close(); // closing forgets full screen
    EXPECT_FALSE(window->fullScreen);
}

//==============================================================================
struct FieldCase {
    const char* name;
    std::int32_t kind;
    std::function<void(GameWindow&)> setup;
    bool visible;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class NicknameField : public GameWindowTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(NicknameField, ShownOnlyUnderAFinishedRunWithAScore)
{
    const FieldCase& c = GetParam();
    openWindow(c.kind);
    c.setup(*window);
    // The set-ups change fields behind the window's back, so the layout has to be asked for before
    // the field's visibility means something.
    window->layoutNicknameEdit();
    pumpPending();
    // IsWindowVisible also looks at the parents, so a true answer needs the game window itself to
    // be on screen.
    EXPECT_EQ(IsWindowVisible(window->nicknameEdit) != FALSE, c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Window, NicknameField,
    ::testing::Values(FieldCase{"Idle", 0, idle, false}, FieldCase{"Playing", 1, playing, false},
                      FieldCase{"MemoryOverWithScore", 0, [](GameWindow& w) { finishMemoryRun(w, 10); }, true},
                      FieldCase{"MemoryOverWithoutScore", 0, [](GameWindow& w) { finishMemoryRun(w, 0); }, false},
                      FieldCase{"MemoryLevelComplete", 0,
                                [](GameWindow& w) {
                                    // A completed level has a score but is not the end of a memory
                                    // run, so there is nothing to sign yet.
                                    w.run.memory.status = 3;
                                    w.run.memory.score = 900;
                                },
                                false},
                      FieldCase{"UnderTheBoardsView", 0,
                                [](GameWindow& w) {
                                    finishMemoryRun(w, 10);
                                    w.boardsView = true;
                                },
                                false},
                      FieldCase{"LanderCrashedWithScore", 1,
                                [](GameWindow& w) {
                                    w.run.lander.status = 4;
                                    w.run.lander.score = 1600;
                                },
                                true},
                      FieldCase{"LanderSixthLanding", 1,
                                [](GameWindow& w) {
                                    w.run.lander.status = 3;
                                    // The last mission is the one landing that ends a lander run.
                                    // At index 4, in the next case, the same status leads on to
                                    // another mission and the field stays hidden.
                                    w.run.lander.missionIndex = 5;
                                    w.run.lander.score = 12000;
                                },
                                true},
                      FieldCase{"LanderEarlierLanding", 1,
                                [](GameWindow& w) {
                                    w.run.lander.status = 3;
                                    w.run.lander.missionIndex = 4;
                                    w.run.lander.score = 8000;
                                },
                                false}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, NicknameFieldIsPlacedDisabledWhileBusyAndKeepsItsFontFloor)
{
    openWindow(0);
    finishMemoryRun(*window, 250);
    window->nickname = "ZOE";
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    wchar_t text[64] = {};
    GetWindowTextW(window->nicknameEdit, text, 64);
    EXPECT_STREQ(text, L"ZOE");
    EXPECT_TRUE(IsWindowEnabled(window->nicknameEdit));
    // The edit control itself stops typing at 32 characters.
    EXPECT_EQ(SendMessageW(window->nicknameEdit, EM_GETLIMITTEXT, 0, 0), 32);

    // The client area is the canvas at scale 1: the field's box as it stands.
    RECT client{};
    GetClientRect(window->hwnd, &client);
    ASSERT_EQ(client.right, 720);
    ASSERT_EQ(client.bottom, 650);
    RECT field{};
    GetWindowRect(window->nicknameEdit, &field);
    // A RECT is two points in a row, so a count of 2 turns both corners from screen to client
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, window->hwnd, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.left, 144);
    EXPECT_EQ(field.top, 318);
    EXPECT_EQ(field.right - field.left, 432);
    EXPECT_EQ(field.bottom - field.top, 34);
    EXPECT_EQ(window->editFontHeight, 16);
    EXPECT_NE(window->editFont, nullptr);

    bwk::arcade::GameOnlineTestAccess::setBusy(window->online, true);
    // setBusy changes the client alone; the field takes up the new state when it is laid out
    // again. The same goes for the way back.
    window->layoutNicknameEdit();
    EXPECT_FALSE(IsWindowEnabled(window->nicknameEdit));
    bwk::arcade::GameOnlineTestAccess::setBusy(window->online, false);
    window->layoutNicknameEdit();
    EXPECT_TRUE(IsWindowEnabled(window->nicknameEdit));

    // Enter in the field is SAVE LOCAL.
    window->savedLocal = true;
    // The key is posted to the field and not to the game window, as when the user types there. The
    // pump then carries it through the message loop.
    PostMessageW(window->nicknameEdit, WM_KEYDOWN, VK_RETURN, 1);
    pumpPending();
    EXPECT_TRUE(window->savedLocal);
    EXPECT_EQ(window->statusText, L"Saved to local TOP 10. You can also share your result online.");
    // The entry is signed ZOE, the name shown in the field, where an unset nickname would give
    // PLAYER.
    EXPECT_EQ(fileBytes(window->scoresPath), "BWK_ARCADE_V3\r\n" + topTenLine(250, 1, window->runId, "ZOE"));

    // The boards view hides it.
    window->onCommand(commandId::boards);
    EXPECT_FALSE(IsWindowVisible(window->nicknameEdit));
}

TEST(NicknameFieldLayout, FollowsTheCanvasScaleWithAFontFloor)
{
    struct Case {
        std::int32_t width;
        std::int32_t height;
        NicknameFieldLayout expected;
    };
    // The scale is the smaller of width / 720 and height / 650, and the rest is split evenly. At
    // 1000 x 650 the scale is 1 and 140 pixels are added on the left: 144 + 140 = 284. At 720 x
    // 1000 it is 175 above: 318 + 175 = 493. At 540 x 487 the scale is 487 / 650, and a width of
    // 323.67 comes out as 323. At half size the font would be 8 high and is held at 12.
    const Case cases[] = {
        {720, 650, {144, 318, 432, 34, 16}},
        {1440, 1300, {288, 636, 864, 68, 32}},
        {1000, 650, {284, 318, 432, 34, 16}},   // letterboxed left and right
        {720, 1000, {144, 493, 432, 34, 16}},   // letterboxed above and below
        {540, 487, {108, 238, 323, 25, 12}},    // 11.98 pixels: the floor
        {360, 325, {72, 159, 216, 17, 12}},     // 8 pixels would be too small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const NicknameFieldLayout l = nicknameFieldLayout(c.width, c.height);
        EXPECT_EQ(l.x, c.expected.x);
        EXPECT_EQ(l.y, c.expected.y);
        EXPECT_EQ(l.width, c.expected.width);
        EXPECT_EQ(l.height, c.expected.height);
        EXPECT_EQ(l.fontHeight, c.expected.fontHeight);
    }
}

TEST(NicknameText, WideTextOfTheNickname)
{
    EXPECT_EQ(nicknameToWide("PLAYER"), L"PLAYER");
    // The two bytes are one UTF-8 character, so four bytes of nickname become three wide ones.
    EXPECT_EQ(nicknameToWide("Zo\xC3\xAB"), L"Zo\u00EB");
    EXPECT_EQ(nicknameToWide("\xE4\xB8\xAD"), L"\u4E2D");
    // A lead byte with nothing after it is invalid UTF-8. The whole name is replaced, not just the
    // broken end; 0xFF below cannot occur in UTF-8 at all.
    EXPECT_EQ(nicknameToWide("bad\xC3"), L"PLAYER");
    EXPECT_EQ(nicknameToWide("\xFF"), L"PLAYER");
}

//==============================================================================
TEST_F(GameWindowTest, HandlerExceptionsPauseAndStayInTheWindow)
{
    openWindow(0);
    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 1);
    int calls = 0;
    // Throws on the first reading and works from then on, so the failure hits the timer handler
    // while a later reading of the clock succeeds.
    window->clockNow = [this, &calls] {
        if (++calls == 1)
            throw std::runtime_error("clock failure");
        return fakeNow;
    };
    // Posted by hand, so the throw happens inside the window procedure. An exception must not pass
    // from there through Windows' own calling code.
    post(WM_TIMER, GameWindow::frameTimerId, 0);
    EXPECT_EQ(status(), 2);
    EXPECT_TRUE(IsWindow(window->hwnd));
    EXPECT_EQ(log(), start);
    // The throwing clock refers to the local counter, which ends with this body, while the window
    // lives on until the fixture lets it go.
    window->clockNow = [this] { return fakeNow; };
}

//==============================================================================
// The game runs on the real clock: the steady clock and the real frame timer.
TEST_F(GameWindowTest, TheRealClockDrivesAStartedRunAndNotAPausedOne)
{
    openWindow(0);
    // An empty function makes the window read the real clock, so the pace now depends on the
    // machine and the test waits for a count instead of fixing one.
    window->clockNow = {};
    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 1);
    // 30 frames are half a second of play at 60 a second.
    EXPECT_TRUE(pumpUntil([this] { return window->run.frames >= 30; }));
    const Bytes played = log();
    ASSERT_GE(played.size(), 6u);
    EXPECT_EQ(Bytes(played.begin(), played.begin() + 3), start);
    // The number of records is left open; what matters is that ticks alone added nothing but
    // frames.
    for (std::size_t i = 3; i < played.size(); i += 3)
        EXPECT_EQ(played[i], 0) << "record at " << i; // frames only

    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 2);
    const std::uint32_t pausedAt = window->run.frames;
    // Three periods of the frame timer and more: no frame comes.
    EXPECT_FALSE(pumpUntil([this, pausedAt] { return window->run.frames != pausedAt; }, 400));
    // Asked last, since the question itself would stop a timer that was still running and hide its
    // frames from the wait above.
    EXPECT_FALSE(frameTimerWasRunning(*window));
    window->clockNow = [this] { return fakeNow; };
}

//==============================================================================
// A run played through the window replays from its kind and seed alone.
namespace {

// Rebuilds the run from kind and seed and applies the log to it. With recording off the new run
// must not write a log, which the last check confirms, and a record it refuses is reported with
// its type and byte offset.
bwk::arcade::GameRun replayed(const GameWindow& w)
{
    bwk::arcade::GameRun run(w.kind, w.run.seed);
    run.recording = false;
    const Bytes& log = w.run.inputLog;
    for (std::size_t i = 0; i + 3 <= log.size(); i += 3) {
        const auto arg = static_cast<std::uint16_t>(log[i + 1] | (log[i + 2] << 8));
        EXPECT_TRUE(run.recordAndApply(log[i], arg)) << "record " << int(log[i]) << " at " << i;
    }
    EXPECT_TRUE(run.inputLog.empty());
    return run;
}

// Pauses are not logged, so a replay ends playing where a paused window has status 2. Call it
// while the window plays or after a level has ended. The length is checked first because the
// replay loop passes over an incomplete last record.
void expectTheReplayAgrees(const GameWindow& w)
{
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
    // Steps by whole records, so argument bytes are not taken for types.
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
        // Presses Right until the cursor stands on the card, wherever earlier picks left it. The
        // test on n keeps an empty board from looping.
        while (window->run.memory.cursor != card && n > 0)
            keyDown(VK_RIGHT);
        keyDown(VK_RETURN);
    };
    const auto playPreview = [this] {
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
    // Looks for the first card that differs from card 0, so that the two clicks are sure to miss.
    // With faces 4, 4, 9 that is card 2.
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
        // Matched cards are the twins of earlier ones. For an unmatched a the twin must come
        // later, which is why the search starts at a + 1.
        if (window->run.memory.matched[static_cast<std::size_t>(a)])
            continue;
        std::int32_t b = a + 1;
        while (faces[static_cast<std::size_t>(b)] != faces[static_cast<std::size_t>(a)])
            ++b;
        // Reached on deals where card 2 is not the twin of card 0 or 1; otherwise it was matched
        // before and skipped above.
        if (a == 2) {
            post(WM_ACTIVATEAPP, FALSE);
            EXPECT_EQ(status(), 2);
            click(primary.x, primary.y);
            const CanvasBox box = cardRect(window->run.memory, a);
            press(box.x + 2, box.y + 2);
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
    // The five kinds of input that a memory run can log are present, so the comparison below
    // covers them together.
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
    // A second press with no release between, so Right is still held when the focus goes.
    keyDown(VK_RIGHT, true);
    tick(0.15);
    post(WM_KILLFOCUS); // focus loss while turning: released, then paused
    EXPECT_EQ(status(), 2);
    tick(0.3);
    keyDown(VK_SPACE);
    click(thrust.x, thrust.y);
    // In a quick second click Windows sends this in place of a button-down. Thrust has to be held
    // by it as by a normal press, for the 0.2 s until the release.
    post(WM_LBUTTONDBLCLK, MK_LBUTTON, pixelOf(thrust.x, thrust.y));
    tick(0.2);
    release(thrust.x, thrust.y);
    press(right.x, right.y);
    tick(0.1);
    release(right.x, right.y);
    // At most 50 s of flight. If the lander were still in the air after that, the check below
    // would fail rather than the test run on.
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
    for (int i = 0; i < 200 && status() == 1; ++i)
        tick(0.25);
    ASSERT_TRUE(status() == 3 || status() == 4);
    const std::set<std::uint8_t> types = recordTypes(log());
    EXPECT_TRUE(types.count(0) == 1 && types.count(2) == 1 && types.count(5) == 1);
    // Which of the two records is there depends on how the first flight ended. The second flight
    // is in the same log, so the comparison replays both.
    EXPECT_TRUE(types.count(3) == 1 || types.count(4) == 1);
    expectTheReplayAgrees(*window);
}

//==============================================================================
TEST_F(GameWindowTest, OpensWithTheCanvasAsClientAreaCentredOnTheWorkArea)
{
    for (std::int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        openWindow(kind);
        RECT client{};
        GetClientRect(window->hwnd, &client);
        EXPECT_EQ(client.right, 720);
        EXPECT_EQ(client.bottom, 650);
        const LONG_PTR style = GetWindowLongPtrW(window->hwnd, GWL_STYLE);
        EXPECT_EQ(style & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
        EXPECT_EQ(GetWindowLongPtrW(window->hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);

        RECT outer{};
        GetWindowRect(window->hwnd, &outer);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT& work = monitor.rcWork;
        const LONG width = outer.right - outer.left;
        const LONG height = outer.bottom - outer.top;
        // The sum has to be done in whole pixels as the window does it: on a work area 1920 wide
        // and a window 736 wide, left is (1920 - 736) / 2 = 592.
        EXPECT_EQ(outer.left, work.left + (work.right - work.left - width) / 2);
        EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - height) / 2);

        // The smallest size the user can drag it to keeps the whole canvas.
        MINMAXINFO limits{};
        // SendMessageW returns after the handler has filled in the structure. The limits are outer
        // sizes, so they are compared with the outer window as it opened.
        SendMessageW(window->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, width);
        EXPECT_EQ(limits.ptMinTrackSize.y, height);
        // Destroys this window before the next kind opens its own.
        window.reset();
    }
}

TEST_F(GameWindowTest, EscapeInTheNicknameFieldGivesTheFocusBack)
{
    openWindow(0);
    finishMemoryRun(*window, 300);
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    window->focusNicknameEdit();
    ASSERT_EQ(GetFocus(), window->nicknameEdit);
    // Typed text that has not been saved; it must still be in the field after Escape.
    SetWindowTextW(window->nicknameEdit, L"ZOE");

    const HWND field = window->nicknameEdit;
    PostMessageW(field, WM_KEYDOWN, VK_ESCAPE, 1);
    pumpPending();
    // The focus goes to the game window, so its keys work again. A second Escape would then be the
    // window's to handle.
    EXPECT_EQ(GetFocus(), window->hwnd);
    // Escape in the field is the field's own: the window stays open.
    EXPECT_TRUE(IsWindow(window->hwnd));
    EXPECT_TRUE(IsWindowVisible(field));
    wchar_t text[64] = {};
    GetWindowTextW(field, text, 64);
    EXPECT_STREQ(text, L"ZOE");
}
