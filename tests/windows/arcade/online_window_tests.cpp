// The game window's online side with the client's transport hook playing the
// scoreboard service: the WORLD tab's fetch, the 100 ms status poll that runs
// while the client is busy, SHARE ONLINE and the WORLD board that the poll
// opens once after a publication, and the messages while a share runs.
#include "render_scenes.h"
#include "test_support.h"

#include "button_rects.h"
#include "draw_primitives.h"
#include "offscreen_frame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

using namespace onlinetest;

namespace {

// The poll timer runs; stops it in the asking.
bool pollTimerWasRunning(GameWindow& window)
{
    return KillTimer(window.hwnd, GameWindow::pollTimerId) != FALSE;
}

// How a frame of the window draws the button of a command, told by its label:
// not at all, disabled, enabled, or enabled with the accent.
enum class Look { none, disabled, plain, accent, other };

const char* lookName(Look look)
{
    static const char* const names[] = {"none", "disabled", "plain", "accent", "other"};
    return names[static_cast<int>(look)];
}

Look paintedLook(GameWindow& window, std::int32_t id)
{
    const CanvasBox& box = *findButtonRect(id);
    const DrawnTextLog log;
    EXPECT_FALSE(paintOffscreen(window, 144, 130).empty());
    for (const DrawnText& t : log.texts) {
        if (t.box.x != box.x || t.box.y != box.y || t.box.width != box.width || t.box.height != box.height)
            continue;
        if (t.colour == 0xff7e92a1 && t.size == 13.5f && !t.semibold)
            return Look::disabled;
        if (t.colour == paletteText && t.size == 13.5f && !t.semibold)
            return Look::plain;
        if (t.colour == paletteInk && t.size == 14.5f && t.semibold)
            return Look::accent;
        return Look::other;
    }
    return Look::none;
}

} // namespace

class OnlineWindow : public GameWindowTest {
protected:
    // Waits for the job to end, then delivers one poll tick.
    void finishJobAndPoll()
    {
        waitIdle(window->online);
        post(WM_TIMER, GameWindow::pollTimerId, 0);
    }

    FakeService service{0};
};

TEST_F(OnlineWindow, SharePublishesAndThePollOpensTheWorldBoardOnce)
{
    openWindow(0, service.hook());
    window->run = memoryGameOverRun(2024);
    ASSERT_TRUE(window->runFinishedWithScore());
    window->statusText = L"old message";

    window->onCommand(commandId::shareOnline);
    EXPECT_TRUE(window->shareStarted);
    EXPECT_FALSE(window->shareShown);
    EXPECT_TRUE(window->statusText.empty());

    finishJobAndPoll();
    EXPECT_TRUE(window->shareShown);
    EXPECT_TRUE(window->boardsView);
    EXPECT_TRUE(window->worldTab);
    EXPECT_FALSE(pollTimerWasRunning(*window)); // the poll ended with the job
    const OnlineStatus status = window->online.status();
    EXPECT_EQ(status.statusText, "Published as PLAYER");
    ASSERT_EQ(status.world.size(), 1u);
    EXPECT_EQ(status.world[0].score, window->run.runScore());

    // BACK hides the board; a later poll does not open it again.
    window->onCommand(commandId::boards);
    EXPECT_FALSE(window->boardsView);
    post(WM_TIMER, GameWindow::pollTimerId, 0);
    EXPECT_FALSE(window->boardsView);

    window->onCommand(commandId::shareOnline);
    EXPECT_EQ(window->statusText, L"This result has already been shared online.");
    EXPECT_EQ(service.paths().size(), 4u); // start, checkpoint, finish, scores
}

TEST_F(OnlineWindow, WorldTabFetchesTheListWhileThePollRuns)
{
    FakeService lander(1);
    // The fetch waits until the command is done: a fetch over before the
    // command arms the timers leaves no job to poll for.
    Gate gate;
    lander.bend = [&](const Request&, HttpResponse reply) {
        gate.arrive();
        return reply;
    };
    openWindow(1, lander.hook());
    window->onCommand(commandId::worldTab);
    EXPECT_TRUE(window->boardsView);
    EXPECT_TRUE(window->worldTab);
    ASSERT_TRUE(gate.waitArrived());
    gate.open();
    waitIdle(window->online);
    EXPECT_TRUE(pollTimerWasRunning(*window));
    window->armTimers();
    EXPECT_FALSE(pollTimerWasRunning(*window)); // armed only while busy
    EXPECT_EQ(lander.paths(), std::vector<std::string>{"/lander/v1/scores"});
    EXPECT_EQ(window->online.status().worldText, "The first place awaits you.");
}

TEST_F(OnlineWindow, WhileAShareRunsTheCommandsWaitAndTheFieldIsDisabled)
{
    Gate gate;
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path == "/memory/v1/start")
            gate.arrive();
        return reply;
    };
    openWindow(0, service.hook());
    window->run = memoryGameOverRun(7);
    window->onCommand(commandId::shareOnline);
    ASSERT_TRUE(gate.waitArrived());

    post(WM_TIMER, GameWindow::pollTimerId, 0);
    EXPECT_TRUE(pollTimerWasRunning(*window));
    EXPECT_FALSE(IsWindowEnabled(window->nicknameEdit));
    window->onCommand(commandId::shareOnline);
    EXPECT_EQ(window->statusText, L"Your score is being verified. Please wait.");
    window->statusText.clear();
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(window->statusText, L"Your score is being verified. Please wait.");

    // Closed and opened again while the job runs: the poll starts again.
    window->close();
    ASSERT_TRUE(reopenWindow());
    EXPECT_TRUE(pollTimerWasRunning(*window));
    window->armTimers();

    gate.open();
    finishJobAndPoll();
    EXPECT_TRUE(window->shareShown);
    EXPECT_TRUE(window->worldTab);
    // The WORLD board hides the field; back on the result it is enabled again.
    EXPECT_FALSE(IsWindowVisible(window->nicknameEdit));
    window->onCommand(commandId::boards);
    ASSERT_FALSE(window->boardsView);
    EXPECT_TRUE(IsWindowVisible(window->nicknameEdit));
    EXPECT_TRUE(IsWindowEnabled(window->nicknameEdit));
}

TEST_F(OnlineWindow, AFailedShareLeavesTheBoardsClosedAndCanBeTriedAgain)
{
    int failures = 1;
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path == "/memory/v1/checkpoint" && failures > 0) {
            --failures;
            return HttpResponse{429, ""};
        }
        return reply;
    };
    openWindow(0, service.hook());
    window->run = memoryGameOverRun(99);
    window->onCommand(commandId::shareOnline);
    finishJobAndPoll();
    EXPECT_FALSE(window->shareShown);
    EXPECT_FALSE(window->boardsView);
    EXPECT_EQ(window->online.status().statusText, "Online limit reached. Try again later.");

    window->onCommand(commandId::shareOnline);
    finishJobAndPoll();
    EXPECT_TRUE(window->shareShown);
    EXPECT_EQ(window->online.status().statusText, "Published as PLAYER");
}

// SHARE ONLINE is offered (enabled, with the accent) only while the run is
// over with a score, no job of the client runs, the run is not yet shared and
// its replay is valid; each condition alone turns it off, in the painted
// button and in the command, which then starts nothing and saves nothing.
// SAVE LOCAL waits only for a job (and needs the score), and loses its accent
// once saved.
TEST_F(OnlineWindow, ShareIsOfferedOnlyWhileEveryConditionHolds)
{
    struct Case {
        const char* name;
        void (*prepare)(GameWindow& window, Gate& gate);
        Look share;
        Look save;
        bool shares;               // the command starts a share
        const wchar_t* statusText; // after the command
        const wchar_t* saveText;   // after SAVE LOCAL, given next
    };
    const wchar_t* const saved = L"Saved to local TOP 10. You can also share your result online.";
    const wchar_t* const wait = L"Your score is being verified. Please wait.";
    const Case cases[] = {
        {"every condition holds", [](GameWindow& w, Gate&) { w.run = memoryGameOverRun(11); }, Look::accent,
         Look::accent, true, L"", wait},
        {"no score: a run lost without a pair",
         [](GameWindow& w, Gate&) { renderScene("memory-game-over").prepare(w); }, Look::none, Look::none, false, L"",
         L""},
        {"a job runs: the WORLD list loads",
         [](GameWindow& w, Gate& gate) {
             w.run = memoryGameOverRun(13);
             w.online.fetchWorld();
             ASSERT_TRUE(gate.waitArrived());
         },
         Look::disabled, Look::disabled, false, wait, wait},
        {"already shared",
         [](GameWindow& w, Gate& gate) {
             gate.open();
             w.run = memoryGameOverRun(14);
             w.onCommand(commandId::shareOnline);
             waitIdle(w.online);
             w.boardsView = false;
             ASSERT_TRUE(w.online.isShared(w.run));
         },
         Look::disabled, Look::plain, false, L"This result has already been shared online.", saved},
        {"its replay is no longer valid",
         [](GameWindow& w, Gate&) {
             w.run = memoryGameOverRun(15);
             w.run.replayValid = false;
         },
         Look::disabled, Look::accent, false, L"Online replay limit reached. Use SAVE LOCAL to keep your score.",
         saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        service.bend = [&gate](const Request& request, HttpResponse reply) {
            if (request.path == "/memory/v1/scores")
                gate.arrive();
            return reply;
        };
        openWindow(0, service.hook());
        c.prepare(*window, gate);
        EXPECT_STREQ(lookName(paintedLook(*window, commandId::shareOnline)), lookName(c.share));
        EXPECT_STREQ(lookName(paintedLook(*window, commandId::saveLocal)), lookName(c.save));

        const std::size_t requestsBefore = service.paths().size();
        const std::string scoresBefore = fileBytes(window->scoresPath);
        // What this command itself sets.
        window->statusText.clear();
        window->shareStarted = false;
        window->onCommand(commandId::shareOnline);
        EXPECT_EQ(window->shareStarted, c.shares);
        EXPECT_EQ(window->statusText, c.statusText);
        // A share saves locally first; a refused one saves nothing.
        EXPECT_EQ(fileBytes(window->scoresPath) != scoresBefore, c.shares);

        window->statusText.clear();
        window->onCommand(commandId::saveLocal);
        EXPECT_EQ(window->statusText, c.saveText);

        gate.open();
        waitIdle(window->online);
        const std::vector<std::string> paths = service.paths();
        std::vector<std::string> started(paths.begin() + static_cast<std::ptrdiff_t>(requestsBefore), paths.end());
        if (c.shares) {
            ASSERT_FALSE(started.empty());
            EXPECT_EQ(started.front(), "/memory/v1/start");
        } else {
            // Only what the case itself had asked for (the WORLD list).
            for (const std::string& path : started)
                EXPECT_EQ(path, "/memory/v1/scores");
        }
        window.reset();
    }
    service.bend = nullptr;
}
