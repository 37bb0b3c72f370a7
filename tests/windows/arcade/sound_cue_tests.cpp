// The window's end cues, seen in its sound player's ring: the lander's
// landing, the memory game over during a frame, the last pair and the next
// level; and a player that has failed switching sound off at the next cue,
// whichever path sends it (an end cue of a frame comes after a stop, which
// clears the failure, so it always starts afresh).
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
class FailedCue;

struct FailedCueCase {
    const char* name;
    std::int32_t kind;
    std::function<void(FailedCue&, GameWindow&)> setUp;  // brings the window to the cue
    std::function<void(FailedCue&, GameWindow&)> sendCue; // the action that sends it
};

class FailedCue : public GameWindowTest, public ::testing::WithParamInterface<FailedCueCase> {
public:
    void tickOnce() { tick(0.05); }
    void space() { keyDown(VK_SPACE); }
};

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
        FailedCueCase{"CardPick", 0, [](FailedCue&, GameWindow& w) { startMemory(w); },
                      [](FailedCue&, GameWindow& w) { w.onCommand(0); }},
        FailedCueCase{"EngineTick", 1,
                      [](FailedCue& t, GameWindow& w) {
                          t.space();
                          w.pressControl(201, true);
                          t.tickOnce();
                          ASSERT_TRUE(w.run.lander.thrusting);
                      },
                      [](FailedCue& t, GameWindow&) { t.tickOnce(); }},
        FailedCueCase{"NextLevel", 0,
                      [](FailedCue&, GameWindow& w) {
                          startMemory(w);
                          const Cards c = pairAndOther(w);
                          allButOnePairFound(w, c);
                          w.soundOn = false; // the last pair is not heard
                          w.onCommand(c.a);
                          w.onCommand(c.b);
                          w.soundOn = true;
                      },
                      [](FailedCue&, GameWindow& w) { w.onCommand(commandId::nextLevel); }}),
    [](const ::testing::TestParamInfo<FailedCueCase>& info) { return std::string(info.param.name); });
