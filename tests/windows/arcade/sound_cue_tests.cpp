// The window's end cues, seen in its sound player's ring: the lander's
// landing, the memory game over during a frame, the last pair and the next
// level; a player that has failed switching sound off at the next cue,
// whichever path sends it (an end cue of a frame comes after a stop, which
// clears the failure, so it always starts afresh); and the occasions that stop
// the audio thread.
#include "test_support.h"

#include "button_rects.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

bool frameTimerWasRunning(GameWindow& window)
{
    return KillTimer(window.hwnd, GameWindow::frameTimerId) != FALSE;
}

void startMemory(GameWindow& w)
{
    w.onCommand(commandId::primary);
    w.run.memory.elapsed = 3.0; // the preview is over
}

// Two cards of one face, and one of another face.
struct Cards {
    std::int32_t a;
    std::int32_t b;
    std::int32_t other;
};
Cards pairAndOther(const GameWindow& w)
{
    const std::vector<std::uint32_t>& faces = w.run.memory.faces;
    Cards c{0, 1, 1};
    while (faces[static_cast<std::size_t>(c.b)] != faces[0])
        ++c.b;
    while (c.other == c.b)
        ++c.other;
    return c;
}

// Every pair but (a, b) already found.
void allButOnePairFound(GameWindow& w, const Cards& c)
{
    bwk::arcade::MemoryState& m = w.run.memory;
    for (std::size_t i = 0; i < m.matched.size(); ++i)
        m.matched[i] = static_cast<std::int32_t>(i) != c.a && static_cast<std::int32_t>(i) != c.b;
    m.pairsFound = m.pairCount() - 1;
}

// The lander just above the middle of the pad, sinking slowly and upright.
void aboutToLand(GameWindow& w)
{
    bwk::arcade::LanderState& l = w.run.lander;
    l.x = l.mission().padX;
    l.y = bwk::arcade::LanderState::landedY - 2.0;
    l.vx = 0.0;
    l.vy = 4.0;
    l.angle = 0.0;
}

} // namespace

TEST_F(GameWindowTest, LandingEndsTheFrameWithTheLevelCue)
{
    openWindow(1);
    keyDown(VK_SPACE);
    aboutToLand(*window);
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    for (int i = 0; i < 20 && status() == 1; ++i)
        tick(0.05);
    ASSERT_EQ(status(), 3);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), std::vector<std::int32_t>{3});
    EXPECT_FALSE(frameTimerWasRunning(*window));
}

TEST_F(GameWindowTest, MemoryGameOverDuringAFrameSendsTheMissCue)
{
    openWindow(0);
    startMemory(*window);
    const Cards c = pairAndOther(*window);
    window->run.memory.misses = window->run.memory.missesAllowed() - 1;
    window->onCommand(c.a);
    window->onCommand(c.other); // the last miss allowed: the pair stays open for a while
    ASSERT_EQ(status(), 1);
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    for (int i = 0; i < 40 && status() == 1; ++i)
        tick(0.25);
    ASSERT_EQ(status(), 4);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), std::vector<std::int32_t>{2});
}

TEST_F(GameWindowTest, TheLastPairSendsTheLevelCueAndNextLevelItsOwn)
{
    openWindow(0);
    startMemory(*window);
    const Cards c = pairAndOther(*window);
    allButOnePairFound(*window, c);
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    window->onCommand(c.a);
    window->onCommand(c.b);
    ASSERT_EQ(status(), 3);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), (std::vector<std::int32_t>{0, 3}));
    EXPECT_FALSE(frameTimerWasRunning(*window)); // stopped by the pick, not by a later tick

    const std::uint32_t next = SoundPlayerTestAccess::mark(window->sound);
    window->onCommand(commandId::nextLevel);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(window->run.memory.level, 2);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, next), std::vector<std::int32_t>{13});
}

TEST_F(GameWindowTest, NextMissionAfterALandingSendsTheNextLevelCue)
{
    openWindow(1);
    keyDown(VK_SPACE);
    aboutToLand(*window);
    for (int i = 0; i < 20 && status() == 1; ++i)
        tick(0.05);
    ASSERT_EQ(status(), 3);
    const std::uint32_t mark = SoundPlayerTestAccess::mark(window->sound);
    keyDown(VK_SPACE);
    EXPECT_EQ(window->run.lander.missionIndex, 1);
    EXPECT_EQ(SoundPlayerTestAccess::cuesSince(window->sound, mark), std::vector<std::int32_t>{13});
}

//==============================================================================
// Drives the window for the tables below.
class WindowDriver : public GameWindowTest {
public:
    void send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { post(message, wParam, lParam); }
    void key(UINT k) { keyDown(k); }
    void tickOnce() { tick(0.05); }
    // Ticks until the run stops playing (at most 10 s).
    void playOut()
    {
        for (int i = 0; i < 200 && window->gameStatus() == 1; ++i)
            tickOnce();
    }
};

using WindowStep = std::function<void(WindowDriver&, GameWindow&)>;

struct FailedCueCase {
    const char* name;
    std::int32_t kind;
    WindowStep setUp;   // brings the window to the cue
    WindowStep sendCue; // the action that sends it
};

class FailedCue : public WindowDriver, public ::testing::WithParamInterface<FailedCueCase> {};

TEST_P(FailedCue, SwitchesSoundOffAndStopsThePlayer)
{
    const FailedCueCase& c = GetParam();
    GameWindow& w = openWindow(c.kind);
    c.setUp(*this, w);
    ASSERT_TRUE(w.soundOn);
    SoundPlayerTestAccess::fail(w.sound);
    c.sendCue(*this, w);
    EXPECT_FALSE(w.soundOn);
    EXPECT_FALSE(SoundPlayerTestAccess::failed(w.sound)) << "stopped: the failure is cleared";
    EXPECT_FALSE(SoundPlayerTestAccess::running(w.sound));

    // Sound stays off: the next cue is not sent.
    const std::uint32_t mark = SoundPlayerTestAccess::mark(w.sound);
    w.playCue(0);
    EXPECT_TRUE(SoundPlayerTestAccess::cuesSince(w.sound, mark).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sound, FailedCue,
    ::testing::Values(
        FailedCueCase{"CardPick", 0, [](WindowDriver&, GameWindow& w) { startMemory(w); },
                      [](WindowDriver&, GameWindow& w) { w.onCommand(0); }},
        FailedCueCase{"EngineTick", 1,
                      [](WindowDriver& t, GameWindow& w) {
                          t.key(VK_SPACE);
                          w.pressControl(commandId::landerThrust, true);
                          t.tickOnce();
                          ASSERT_TRUE(w.run.lander.thrusting);
                      },
                      [](WindowDriver& t, GameWindow&) { t.tickOnce(); }},
        FailedCueCase{"NextLevel", 0,
                      [](WindowDriver&, GameWindow& w) {
                          startMemory(w);
                          const Cards c = pairAndOther(w);
                          allButOnePairFound(w, c);
                          w.soundOn = false; // the last pair is not heard
                          w.onCommand(c.a);
                          w.onCommand(c.b);
                          w.soundOn = true;
                      },
                      [](WindowDriver&, GameWindow& w) { w.onCommand(commandId::nextLevel); }}),
    [](const ::testing::TestParamInfo<FailedCueCase>& info) { return std::string(info.param.name); });

//==============================================================================
// When the audio thread stops: a cue has started it, then one action.
struct StopCase {
    const char* name;
    std::int32_t kind;
    WindowStep setUp; // leaves the audio thread running
    WindowStep action;
    bool keepsSounding;
};

class AudioThread : public WindowDriver, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AudioThread, StopsWhenTheGameStopsPlaying)
{
    const StopCase& c = GetParam();
    GameWindow& w = openWindow(c.kind);
    c.setUp(*this, w);
    ASSERT_TRUE(SoundPlayerTestAccess::running(w.sound));
    c.action(*this, w);
    EXPECT_EQ(SoundPlayerTestAccess::running(w.sound), c.keepsSounding);
}

void playingWithACue(WindowDriver&, GameWindow& w)
{
    w.onCommand(commandId::primary);
    w.playCue(0);
}

void crashedWithItsCue(WindowDriver& t, GameWindow& w)
{
    t.key(VK_SPACE);
    t.playOut(); // free fall ends in a crash and its cue
    ASSERT_EQ(w.gameStatus(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Sound, AudioThread,
    ::testing::Values(
        StopCase{"Pause", 0, playingWithACue, [](WindowDriver&, GameWindow& w) { w.onCommand(commandId::primary); },
                 false},
        StopCase{"FocusLoss", 0, playingWithACue, [](WindowDriver& t, GameWindow&) { t.send(WM_KILLFOCUS); },
                 false},
        StopCase{"Minimising", 0, playingWithACue,
                 [](WindowDriver& t, GameWindow&) { t.send(WM_SIZE, SIZE_MINIMIZED, 0); }, false},
        StopCase{"FullScreen", 0, playingWithACue,
                 [](WindowDriver&, GameWindow& w) { w.onCommand(commandId::fullScreen); }, false},
        StopCase{"NewGame", 0, playingWithACue,
                 [](WindowDriver&, GameWindow& w) { w.onCommand(commandId::newGame); }, false},
        StopCase{"Retry", 0, playingWithACue, [](WindowDriver& t, GameWindow&) { t.key('R'); }, false},
        StopCase{"SoundOff", 0, playingWithACue,
                 [](WindowDriver&, GameWindow& w) { w.onCommand(commandId::sound); }, false},
        StopCase{"Close", 0, playingWithACue, [](WindowDriver&, GameWindow& w) { w.onCommand(commandId::close); },
                 false},
        StopCase{"FocusLossAfterTheCrashKeepsItsCue", 1, crashedWithItsCue,
                 [](WindowDriver& t, GameWindow&) { t.send(WM_KILLFOCUS); }, true},
        StopCase{"RetryAfterTheCrash", 1, crashedWithItsCue,
                 [](WindowDriver&, GameWindow& w) { w.primaryAction(); }, false}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });
