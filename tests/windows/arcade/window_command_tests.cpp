// The game window's commands, each driven through the real window: the
// primary action, NEW GAME and RETRY, every command id and the cues of the
// memory game's picks.
#include "test_support.h"
#include "window_test_steps.h"

#include "button_rects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

using namespace windowtest;

//==============================================================================
TEST_F(GameWindowTest, PrimaryActionStartsPausesResumesAndMovesOn)
{
    openWindow(1);
    // The steps run in order on one window and nothing is reset between them, so each starts in
    // the state the one before it left: the first ends at status 1, the second pauses that run
    // (2), the third resumes it (1). Reordering or removing a step changes what the later ones
    // test.
    struct Step {
        const char* name;
        std::function<void(GameWindow&)> setup;
        std::int32_t statusAfter;
        // Empty for pausing and resuming, which leave no record in the input log.
        Bytes logged; // appended by the action
    };
    const Step steps[] = {
        {"idle starts", [](GameWindow&) {}, 1, start},
        {"playing pauses", [](GameWindow&) {}, 2, {}},
        {"paused resumes", [](GameWindow&) {}, 1, {}},
        {"holding thrust: released and logged, then paused", [](GameWindow& w) { w.pressControl(201, true); }, 2,
         controls(0)},
        {"landing on mission 3 goes on to mission 4",
         [](GameWindow& w) {
             // The index counts from zero, so 2 is mission 3 and moving on gives 3. The step
             // before left the game paused; the status 3 set next replaces that with a finished
             // landing.
             w.run.lander.missionIndex = 2;
             w.run.lander.status = 3;
         },
         1, nextLevel},
        {"crashed retries", [](GameWindow& w) { w.run.lander.status = 4; }, 1, retry},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.setup(*window);
        // Read after the setup, so that whatever the setup logs itself, such as the thrust press
        // of the fourth step, is not counted. Only the release that the action adds, controls(0),
        // is then expected.
        const Bytes before = log();
        window->onCommand(commandId::primary);
        EXPECT_EQ(status(), step.statusAfter);
        EXPECT_EQ(log(), concat({before, step.logged}));
    }
    // The landing moved the index from 2 to 3, and the retry after the crash must stay on that
    // mission.
    EXPECT_EQ(window->run.lander.missionIndex, 3);
}

TEST_F(GameWindowTest, PrimaryActionAfterTheSixthLandingStartsANewGame)
{
    openWindow(1);
    keyDown(VK_SPACE);
    // Adds frames to the log (0.1 s is 6 frames), so that the last check, a log of just the start
    // record, shows that the old run's log was dropped.
    tick(0.1);
    // Index 5 is the sixth and last mission. The same status 3 that led from index 2 to the next
    // mission must here begin a new game.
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
    EXPECT_EQ(log(), start);
}

TEST_F(GameWindowTest, NewGameAndRetry)
{
    openWindow(0);
    keyDown('R'); // retry while idle starts the game
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(log(), retry);
    // Two ticks of 0.25 s make 15 frames each, and they merge into the single record of 30 frames
    // expected below.
    playFor(0.5);
    // Of these 300 points, 200 belong to the current level. A retry takes the score back to the
    // 100 held when the level began, not to zero.
    window->run.memory.score = 300;
    window->run.memory.levelStartScore = 100;
    // Set directly and not through the boards command, which would also pause the run.
    window->boardsView = true;
    window->statusText = L"old";
    keyDown('R');
    EXPECT_EQ(status(), 1);
    // A retry appends to the log and keeps what was played before it. NEW GAME, further down,
    // leaves nothing but one start record.
    EXPECT_EQ(log(), concat({retry, frames(30), retry}));
    EXPECT_EQ(window->run.memory.score, 100);
    EXPECT_FALSE(window->boardsView);
    EXPECT_TRUE(window->statusText.empty());

    const std::string runId = window->runId;
    window->worldTab = true;
    window->shareShown = window->shareStarted = window->savedLocal = true;
    // The run id comes from the tick count, which moves in steps of several milliseconds. Without
    // the wait the new id could equal the old one and the comparison below would fail by chance.
    waitForALaterTickCount();
    window->onCommand(commandId::newGame);
    EXPECT_EQ(log(), start);
    EXPECT_EQ(status(), 1);
    EXPECT_NE(window->runId, runId);
    EXPECT_FALSE(window->worldTab || window->shareShown || window->shareStarted || window->savedLocal);
    EXPECT_EQ(window->run.memory.level, 1);
    EXPECT_EQ(window->run.memory.score, 0);
}

// NEW GAME and RETRY leave a finished result the same way; only NEW GAME
// also goes back from the WORLD tab.
struct RestartCase {
    const char* name;
    // A member function pointer, so each case calls its method directly and not by a command id or
    // a key.
    void (GameWindow::*restart)();
    bool worldTabAfter;
};

// GoogleTest finds this overload through the parameter's type and prints the case's name in its
// reports; otherwise it would dump the struct's raw bytes. It has to stay in the type's own
// namespace to be found.
void PrintTo(const RestartCase& c, std::ostream* os)
{
    *os << c.name;
}

class Restarts : public GameWindowTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restarts, LeaveTheResultAndOnlyNewGameTheWorldTab)
{
    const RestartCase& c = GetParam();
    openWindow(0);
    finishMemoryRun(*window, 300);
    // The WORLD tab starts selected in both cases: true afterwards shows that a retry left it
    // alone, false that NEW GAME cleared it. The flags below are likewise preset to the opposite
    // of what is expected.
    window->worldTab = window->boardsView = true;
    window->shareShown = window->shareStarted = window->savedLocal = true;
    window->statusText = L"old";
    ((*window).*c.restart)();
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(window->worldTab, c.worldTabAfter);
    EXPECT_FALSE(window->boardsView);
    EXPECT_FALSE(window->shareShown);
    EXPECT_FALSE(window->shareStarted);
    EXPECT_FALSE(window->savedLocal);
    EXPECT_TRUE(window->statusText.empty());
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Window, Restarts,
                         ::testing::Values(RestartCase{"NewGame", &GameWindow::newGame, false},
                                           RestartCase{"Retry", &GameWindow::retryLevel, true}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

//==============================================================================
struct CommandCase {
    const char* name;
    std::int32_t kind;
    // Runs on a window that has just been opened; its effects are in place before the command is
    // given.
    std::function<void(GameWindow&)> setup;
    // Written as plain numbers, which fixes the values themselves: small ids pick a card by its
    // index, the buttons' ids start at 100, and 201 is a lander control.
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
    // Messages queued by opening the window and by the setup are handled first, so that they
    // cannot arrive after the command and change the state it left. The second pump does the same
    // for messages the command itself queues, before the check looks.
    pumpPending();
    window->onCommand(c.id);
    pumpPending();
    c.check(*window);
}

INSTANTIATE_TEST_SUITE_P(
    Window, Commands,
    ::testing::Values(
        CommandCase{"PrimaryStarts", 0, idle, 100, [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"NextLevelBoxContinues", 0,
                    [](GameWindow& w) {
                        playing(w);
                        // Status 3 is a completed level. The command must go on to level 2 within
                        // the same run, so the log keeps its start record and gains one for the
                        // next level.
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
                        // The setup had already logged a start, so a single start record means
                        // that the log was replaced and not appended to.
                        EXPECT_EQ(w.run.inputLog, start);
                    }},
        CommandCase{"FullScreenTogglesAndPauses", 0, playing, 102,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.fullScreen);
                        EXPECT_EQ(w.gameStatus(), 2);
                    }},
        CommandCase{"CloseDestroysTheWindowOnly", 0, playing, 103,
                    [](GameWindow& w) {
                        // The GameWindow object outlives its Win32 window, so its fields can still
                        // be read here. Closing gives back the window class and the GDI+ token but
                        // keeps the run, paused and with its log, for a later reopening.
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
                        // Mark 0 takes in every cue since the player was made. The setup switches
                        // the sound off through the field, which plays nothing, so the one cue
                        // comes from the command.
                        EXPECT_EQ(SoundPlayerTestAccess::cuesSince(w.sound, 0), std::vector<std::int32_t>{0});
                    }},
        CommandCase{"SoundThatFailsSwitchesOff", 0,
                    [](GameWindow& w) {
                        w.soundOn = false;
                        // With the player marked as failed, the command's attempt to switch the
                        // sound on must end with it off again.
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
                        // Puts the focus on the main window first, so that finding it in the
                        // nickname field afterwards is the command's doing.
                        SetFocus(w.hwnd);
                    },
                    106, [](GameWindow& w) { EXPECT_EQ(GetFocus(), w.nicknameEdit); }},
        CommandCase{"NicknameFieldIgnoredWhileHidden", 0, playing, 106,
                    [](GameWindow& w) { EXPECT_NE(GetFocus(), w.nicknameEdit); }},
        CommandCase{"WorldTabShowsTheOnlineBoard", 0, playing, 107,
                    [](GameWindow& w) {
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
                        // The client is busy as well, yet no status text is expected: the score of
                        // 0 must be refused before the busy check, which would show the message of
                        // the next case.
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
                        EXPECT_FALSE(std::filesystem::exists(w.scoresPath));
                    }},
        CommandCase{"SaveLocalSaves", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        // The flag is already set, and the command must write the file all the
                        // same.
                        w.savedLocal = true;
                    },
                    109,
                    [](GameWindow& w) {
                        EXPECT_TRUE(w.savedLocal);
                        EXPECT_EQ(w.statusText, L"Saved to local TOP 10. You can also share your result online.");
                        // The whole file is compared: the header line, then exactly one entry with
                        // score 700 and level 1, so a second entry would fail here too.
                        EXPECT_EQ(savedFile(w.scoresPath, testDay()), "BWK_ARCADE_V3\r\n" + topTenLine(700, 1, w.runId, "PLAYER"));
                    }},
        CommandCase{"ShareOnlineOfASharedRun", 0,
                    [](GameWindow& w) {
                        finishMemoryRun(w, 700);
                        w.savedLocal = true;
                        // The client knows a shared run by its fingerprint, so this one counts as
                        // shared already. The command then stops before its local save, and no
                        // scores file appears.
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
                        // The state in which reaching the frame limit leaves a run. Such a run
                        // cannot be shared, and this command does not save it locally either; the
                        // message points to SAVE LOCAL.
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
                        // Unlike in the two cases above, the local save has been made although the
                        // sharing then fails, so the score is kept as the message says.
                        EXPECT_EQ(savedFile(w.scoresPath, testDay()), "BWK_ARCADE_V3\r\n" + topTenLine(700, 1, w.runId, "PLAYER"));
                        EXPECT_FALSE(w.shareStarted);
                    }},
        CommandCase{"CardPicksTheCard", 0, previewOver, 5,
                    [](GameWindow& w) {
                        EXPECT_EQ(w.run.memory.firstPick, 5);
                        // The pick adds one record of three bytes after the start, with the card's
                        // index, 5, in the middle.
                        EXPECT_EQ(w.run.inputLog, concat({start, Bytes{1, 5, 0}}));
                        EXPECT_EQ(SoundPlayerTestAccess::cuesSince(w.sound, 0), std::vector<std::int32_t>{0});
                    }},
        CommandCase{"CardBeyondTheBoardDoesNothing", 0, previewOver, 20,
                    [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"CardDuringThePreviewIsRefused", 0, playing, 3,
                    [](GameWindow& w) {
                        // The run has only just started, so the preview is still on. A refused
                        // pick must leave neither a record nor a cue, as a logged one would be
                        // replayed as a move.
                        EXPECT_EQ(w.run.inputLog, start);
                        EXPECT_TRUE(SoundPlayerTestAccess::cuesSince(w.sound, 0).empty());
                    }},
        CommandCase{"CardUnderTheBoardsViewDoesNothing", 0,
                    [](GameWindow& w) {
                        previewOver(w);
                        // The preview is over and the field does not pause the run, so the open
                        // boards view is the only thing that can stop the pick.
                        w.boardsView = true;
                    },
                    5, [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"CardOnTheLanderDoesNothing", 1, playing, 5,
                    [](GameWindow& w) { EXPECT_EQ(w.run.inputLog, start); }},
        CommandCase{"LanderControlIsNotACommand", 1, playing, 201,
                    [](GameWindow& w) {
                        // Lander controls go through pressControl, which takes a pressed or
                        // released state. The same id given as a command must not fire the thrust.
                        EXPECT_FALSE(w.run.lander.thrust);
                        EXPECT_EQ(w.run.inputLog, start);
                    }},
        CommandCase{"UnknownIdDoesNothing", 0, playing, 110,
                    [](GameWindow& w) {
                        // 110 is a gap between the ids 109 and 111 used above; the run must play
                        // on with nothing logged.
                        EXPECT_EQ(w.gameStatus(), 1);
                        EXPECT_EQ(w.run.inputLog, start);
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, PicksSendTheirCues)
{
    openWindow(0);
    // Picks are refused during the preview, so it has to be over before the first card.
    previewOver(*window);
    const std::vector<std::uint32_t>& faces = window->run.memory.faces;
    const std::int32_t n = static_cast<std::int32_t>(faces.size());
    const auto face = [&faces](std::int32_t i) { return faces[static_cast<std::size_t>(i)]; };
    // A pair (a, b), then two other cards of different faces (c, d).
    const std::int32_t a = 0;
    // The cards are searched for because the test does not fix the layout. The search relies on
    // the face of card 0 appearing a second time.
    std::int32_t b = 1;
    while (face(b) != face(a))
        ++b;
    std::int32_t c = 1;
    while (c == b)
        ++c;
    // With faces 7 3 7 3 5, b is 2 and c is 1. d then starts at 2, skips it as b, skips 3 because
    // it has the face of c, and stops at 4.
    std::int32_t d = c + 1;
    while (d == b || face(d) == face(c))
        ++d;
    // An index beyond the board would pick nothing, and the miss would send no cue.
    ASSERT_LT(d, n);
    // Taken after the run has started, so that only the four picks below are counted.
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    window->onCommand(a);
    window->onCommand(b); // a match
    window->onCommand(c);
    window->onCommand(d); // a miss
    // The first card of a turn sends 0. The second sends only its result, 1 for a match or 2 for a
    // miss, so four picks give four cues.
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), (std::vector<std::int32_t>{0, 1, 0, 2}));
}
