// The game window's life in this process, driven by messages posted to its
// real Win32 window, with a frame clock that moves only when a test moves it:
// ticks into logged frames, pauses and resumes, the frame limit, the end of a
// level, closing and reopening, full screen, the window procedure's guard,
// the real clock and the window's first placement.
#include "test_support.h"
#include "window_test_steps.h"

#include "button_rects.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <stdexcept>

using namespace windowtest;

//==============================================================================
struct TickCase {
    const char* name;
    std::int32_t kind;
    std::vector<double> ticks; // seconds between ticks, after the start
    std::uint32_t frames;
    double accumulator;
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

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
    EXPECT_NEAR(window->frameAccumulator, c.accumulator, 1e-12);
    const Bytes expected = c.frames == 0 ? start : concat({start, frames(static_cast<std::uint16_t>(c.frames))});
    EXPECT_EQ(log(), expected);
}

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
    window->armTimers();
    keyDown(VK_SPACE); // pause
    EXPECT_FALSE(frameTimerWasRunning(*window));
}

//==============================================================================
// Every way back into play starts the real frame timer again: the tick
// cases post their ticks by hand and would not notice a timer left stopped.
namespace {

void keyPress(GameWindow& w, UINT key)
{
    PostMessageW(w.hwnd, WM_KEYDOWN, key, 1);
    pumpPending();
}
std::int32_t& activeStatus(GameWindow& w)
{
    return w.kind == 1 ? w.run.lander.status : w.run.memory.status;
}
void pausedRun(GameWindow& w)
{
    keyPress(w, VK_SPACE);
    keyPress(w, VK_SPACE);
}
void levelComplete(GameWindow& w)
{
    keyPress(w, VK_SPACE);
    activeStatus(w) = 3;
}
void sixthLanding(GameWindow& w)
{
    levelComplete(w);
    w.run.lander.missionIndex = 5;
}
void gameOver(GameWindow& w)
{
    keyPress(w, VK_SPACE);
    activeStatus(w) = 4;
}

} // namespace

struct StartCase {
    const char* name;
    std::int32_t kind;
    void (*toState)(GameWindow&); // a state without the frame timer
    std::function<void(GameWindow&)> action;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameTimerStarts : public GameWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FrameTimerStarts, WithEveryWayIntoPlay)
{
    const StartCase& c = GetParam();
    openWindow(c.kind);
    c.toState(*window);
    window->armTimers();
    ASSERT_NE(status(), 1);
    ASSERT_FALSE(frameTimerWasRunning(*window));
    c.action(*window);
    ASSERT_EQ(status(), 1);
    EXPECT_TRUE(frameTimerWasRunning(*window));
}

INSTANTIATE_TEST_SUITE_P(
    Window, FrameTimerStarts,
    ::testing::Values(
        StartCase{"ResumeAfterAPause", 0, pausedRun, [](GameWindow& w) { keyPress(w, VK_SPACE); }},
        StartCase{"NextLevel", 0, levelComplete, [](GameWindow& w) { w.onCommand(commandId::nextLevel); }},
        StartCase{"NextMission", 1, levelComplete, [](GameWindow& w) { keyPress(w, VK_RETURN); }},
        StartCase{"NewGameAfterTheSixthLanding", 1, sixthLanding, [](GameWindow& w) { keyPress(w, VK_SPACE); }},
        StartCase{"NewGameAfterGameOver", 0, gameOver, [](GameWindow& w) { w.onCommand(commandId::newGame); }},
        StartCase{"RetryAfterGameOver", 1, gameOver, [](GameWindow& w) { keyPress(w, 'R'); }},
        StartCase{"RetryFromIdle", 0, idle, [](GameWindow& w) { keyPress(w, 'R'); }},
        StartCase{"LanderControlFromIdle", 1, idle, [](GameWindow& w) { keyPress(w, VK_UP); }}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

//==============================================================================
struct PauseCase {
    const char* name;
    std::int32_t kind;
    UINT message;
    WPARAM wParam;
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
    const Bytes before = log();
    post(c.message, c.wParam, 0);
    if (!c.pauses) {
        EXPECT_EQ(status(), 1);
        return;
    }
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(log(), before);
    EXPECT_EQ(window->frameAccumulator, 0.0);
    EXPECT_FALSE(frameTimerWasRunning(*window));
    tick(0.5);
    EXPECT_EQ(log(), before);

    keyDown(VK_SPACE); // the primary action resumes
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(window->frameAccumulator, 0.0);
    EXPECT_EQ(window->frameClock, fakeNow);
    EXPECT_EQ(log(), before);
    tick(0.05);
    EXPECT_EQ(log().size(), before.size()); // merged into the last frames record
    EXPECT_EQ(window->run.frames, 6u + 3u);
}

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
    window->onCommand(commandId::boards);
    EXPECT_FALSE(window->boardsView);
    EXPECT_EQ(status(), 2);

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
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    // Free fall from the start height ends on the ground well within 10 s.
    for (int i = 0; i < 40 && status() == 1; ++i)
        tick(0.25);
    EXPECT_EQ(status(), 4);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), std::vector<std::int32_t>{4});
    EXPECT_FALSE(frameTimerWasRunning(*window));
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
    EXPECT_EQ(log(), concat({start, frames(33)}));

    // Opening an open window raises it.
    const HWND second = window->hwnd;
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
    ASSERT_EQ(GetWindow(window->hwnd, GW_OWNER), owner);
    keyDown(VK_UP); // flying with thrust held
    const HWND first = window->hwnd;

    DestroyWindow(owner); // takes the owned game window with it
    pumpPending();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(window->hwnd, nullptr);
    EXPECT_EQ(status(), 2);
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
    EXPECT_FALSE(GetClassInfoExW(window->moduleHandle, className.c_str(), &info));
}

TEST_F(GameWindowTest, ClosingReleasesHeldLanderControls)
{
    openWindow(1);
    keyDown(VK_LEFT);
    keyDown(VK_UP);
    EXPECT_EQ(log(), concat({start, controls(1), controls(5)}));
    window->close();
    EXPECT_EQ(log(), concat({start, controls(1), controls(5), controls(0)}));
    EXPECT_EQ(status(), 2);
    EXPECT_FALSE(window->run.lander.left || window->run.lander.thrust);
}

TEST_F(GameWindowTest, EscapeClosesTheWindowLast)
{
    openWindow(0);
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
    EXPECT_EQ(full & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT now{};
    GetWindowRect(window->hwnd, &now);
    EXPECT_EQ(now.left, monitor.rcMonitor.left);
    EXPECT_EQ(now.top, monitor.rcMonitor.top);

    keyDown(VK_F11);
    EXPECT_FALSE(window->fullScreen);
    EXPECT_EQ(GetWindowLongPtrW(window->hwnd, GWL_STYLE), style);
    GetWindowRect(window->hwnd, &now);
    EXPECT_EQ(now.left, windowed.left);
    EXPECT_EQ(now.top, windowed.top);

    keyDown(VK_F11);
    window->close(); // closing forgets full screen
    EXPECT_FALSE(window->fullScreen);
}

//==============================================================================
TEST_F(GameWindowTest, HandlerExceptionsPauseAndStayInTheWindow)
{
    openWindow(0);
    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 1);
    int calls = 0;
    window->clockNow = [this, &calls] {
        if (++calls == 1)
            throw std::runtime_error("clock failure");
        return fakeNow;
    };
    post(WM_TIMER, GameWindow::frameTimerId, 0);
    EXPECT_EQ(status(), 2);
    EXPECT_TRUE(IsWindow(window->hwnd));
    EXPECT_EQ(log(), start);
    window->clockNow = [this] { return fakeNow; };
}

//==============================================================================
// The game runs on the real clock: the steady clock and the real frame timer.
TEST_F(GameWindowTest, TheRealClockDrivesAStartedRunAndNotAPausedOne)
{
    openWindow(0);
    window->clockNow = {};
    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 1);
    EXPECT_TRUE(pumpUntil([this] { return window->run.frames >= 30; }));
    const Bytes played = log();
    ASSERT_GE(played.size(), 6u);
    EXPECT_EQ(Bytes(played.begin(), played.begin() + 3), start);
    for (std::size_t i = 3; i < played.size(); i += 3)
        EXPECT_EQ(played[i], 0) << "record at " << i; // frames only

    keyDown(VK_SPACE);
    ASSERT_EQ(status(), 2);
    const std::uint32_t pausedAt = window->run.frames;
    // Three periods of the frame timer and more: no frame comes.
    EXPECT_FALSE(pumpUntil([this, pausedAt] { return window->run.frames != pausedAt; }, 400));
    EXPECT_FALSE(frameTimerWasRunning(*window));
    window->clockNow = [this] { return fakeNow; };
}

//==============================================================================
// The periods the window's timers really run at: the real timer's ticks,
// counted as they reach the window while the timer should run, over
// wall-clock time. A loaded machine delays and drops ticks but never adds
// any, so the densest span of twelve periods tells the period: as many
// ticks as periods when the period is right, half as many at twice the
// period, more at a shorter one.
namespace {

struct TickTimes {
    UINT_PTR timerId;
    std::vector<std::chrono::steady_clock::time_point> times;
};

LRESULT CALLBACK tickRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data)
{
    TickTimes& ticks = *reinterpret_cast<TickTimes*>(data);
    if (message == WM_TIMER && wParam == ticks.timerId)
        ticks.times.push_back(std::chrono::steady_clock::now());
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, tickRecorder, id);
    return DefSubclassProc(window, message, wParam, lParam);
}

// The most ticks inside any span of the given length.
std::size_t densestSpan(const std::vector<std::chrono::steady_clock::time_point>& times,
                        std::chrono::steady_clock::duration span)
{
    std::size_t best = 0;
    for (std::size_t first = 0, end = 0; first < times.size(); ++first) {
        while (end < times.size() && times[end] - times[first] < span)
            ++end;
        best = std::max(best, end - first);
    }
    return best;
}

// A stock Windows rounds timers up to its 15.6 ms clock unless a program
// raises the resolution (hosts do, for their audio); Wine's timers are exact.
// The count is about the period the window asks for, so it runs at 1 ms.
struct FineTimerResolution {
    FineTimerResolution() { timeBeginPeriod(1); }
    ~FineTimerResolution() { timeEndPeriod(1); }
};

} // namespace

struct PeriodCase {
    const char* name;
    std::int32_t kind;
    UINT_PTR timerId;
    int periodMs;
};

void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimerPeriods : public GameWindowTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TimerPeriods, RealTicksComeAtTheTimersPeriod)
{
    const PeriodCase& c = GetParam();
    constexpr std::size_t periodsInSpan = 12;
    const std::chrono::milliseconds span(c.periodMs * static_cast<int>(periodsInSpan));
    onlinetest::FakeService service(c.kind);
    onlinetest::Gate gate; // holds the WORLD board's fetch, so that the client stays busy
    service.bend = [&gate](const onlinetest::Request&, onlinetest::HttpResponse reply) {
        gate.arrive();
        return reply;
    };
    openWindow(c.kind, service.hook());
    // However the case ends, the fetch is let go and the window, which
    // calls the service, goes before it.
    const struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        gate.open();
        window.reset();
    }};
    window->clockNow = {};
    TickTimes ticks{c.timerId, {}};
    SetWindowSubclass(window->hwnd, tickRecorder, 1, reinterpret_cast<DWORD_PTR>(&ticks));
    const FineTimerResolution resolution;
    if (c.timerId == GameWindow::frameTimerId) {
        keyDown(VK_SPACE);
    } else {
        window->onCommand(commandId::worldTab);
        ASSERT_TRUE(gate.waitArrived());
    }
    // Plays on through the ends of levels and runs, until a span holds
    // nearly a period's worth of ticks each (at least three spans long).
    const auto started = std::chrono::steady_clock::now();
    pumpUntil(
        [&] {
            if (c.timerId == GameWindow::frameTimerId && status() != 1)
                window->primaryAction();
            return std::chrono::steady_clock::now() - started >= 3 * span &&
                   densestSpan(ticks.times, span) >= periodsInSpan - 2;
        },
        20000);
    const std::size_t densest = densestSpan(ticks.times, span);
    RecordProperty("densest_span_ticks", static_cast<int>(densest));
    RecordProperty("ticks", static_cast<int>(ticks.times.size()));
    EXPECT_GE(densest, periodsInSpan - 2) << ticks.times.size() << " ticks";
    EXPECT_LE(densest, periodsInSpan + 2) << ticks.times.size() << " ticks";
}

INSTANTIATE_TEST_SUITE_P(Window, TimerPeriods,
                         ::testing::Values(PeriodCase{"LanderFrames", 1, GameWindow::frameTimerId, 16},
                                           PeriodCase{"MemoryFrames", 0, GameWindow::frameTimerId, 80},
                                           PeriodCase{"OnlinePoll", 0, GameWindow::pollTimerId, 100}),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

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
        EXPECT_EQ(outer.left, work.left + (work.right - work.left - width) / 2);
        EXPECT_EQ(outer.top, work.top + (work.bottom - work.top - height) / 2);

        // The smallest size the user can drag it to keeps the whole canvas.
        MINMAXINFO limits{};
        SendMessageW(window->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, width);
        EXPECT_EQ(limits.ptMinTrackSize.y, height);
        window.reset();
    }
}
