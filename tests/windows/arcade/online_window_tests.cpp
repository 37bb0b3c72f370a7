// The game window's online side with the client's transport hook playing the
// scoreboard service: the WORLD tab's fetch, the 100 ms status poll that runs
// while the client is busy, SHARE ONLINE and the WORLD board that the poll
// opens once after a publication, and the messages while a share runs.
#include "test_support.h"

#include "button_rects.h"

#include <gtest/gtest.h>

using namespace onlinetest;

namespace {

// The poll timer runs; stops it in the asking.
bool pollTimerWasRunning(GameWindow& window)
{
    return KillTimer(window.hwnd, GameWindow::pollTimerId) != FALSE;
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
