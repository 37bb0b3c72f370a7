// Memory game rules: deal, board sizes, times, picks, scoring, game over.
#include "bwk/arcade/memory_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using bwk::arcade::MemoryState;

// A board of the given level, playing, with the preview over.
MemoryState playingBoard(std::int32_t level = 1, std::uint32_t value = 1)
{
    // The level has to be set before the deal, because dealBoard takes the board size from it. The
    // second argument of 1 becomes the status, the playing state in which pickCard accepts cards.
    MemoryState m;
    m.level = level;
    m.dealBoard(value, 1);
    // The preview counts as over once elapsed equals previewTime(), so this exact value is enough
    // for the first pick to be accepted.
    m.elapsed = m.previewTime();
    return m;
}

// Two cards of one face, and two cards of different faces.
std::pair<std::int32_t, std::int32_t> matchingPair(const MemoryState& m, std::uint32_t face)
{
    // Scans upward, so the lower index comes first. Matched cards are not skipped. A face with
    // fewer than two cards gives {-1, -1}, which pickCard refuses as out of range.
    std::int32_t first = -1;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m.faces.size()); ++i) {
        if (m.faces[static_cast<std::size_t>(i)] != face)
            continue;
        if (first < 0)
            first = i;
        else
            return {first, i};
    }
    return {-1, -1};
}

std::pair<std::int32_t, std::int32_t> mismatchedPair(const MemoryState& m)
{
    // Card 0 is always one of the two and is not checked for being matched, so this helper suits
    // boards where card 0 is still face down. On faces starting 0, 3 it returns {0, 1}.
    for (std::int32_t i = 1; i < static_cast<std::int32_t>(m.faces.size()); ++i)
        if (!m.matched[static_cast<std::size_t>(i)] && m.faces[static_cast<std::size_t>(i)] != m.faces[0])
            return {0, i};
    return {-1, -1};
}

// Plays for the given seconds in steps of at most the largest step.
void play(MemoryState& m, double seconds)
{
    while (seconds > 0.0) {
        // update() cuts a step to 0.25 s, so one large call would lose time. 0.8 s becomes 0.25,
        // 0.25, 0.25 and about 0.05; the last step is the remainder itself, so the subtraction
        // ends at exactly zero.
        const double step = seconds < 0.25 ? seconds : 0.25;
        m.update(step);
        seconds -= step;
    }
}

// Misses once and lets the pair turn back.
void missOnce(MemoryState& m)
{
    // The ASSERT macros need a function returning void, and a failure leaves this helper, not the
    // test that called it.
    const auto [a, b] = mismatchedPair(m);
    ASSERT_TRUE(m.pickCard(a));
    ASSERT_TRUE(m.pickCard(b));
    // The pair is held until update() passes hideAt. Level 1 holds it 0.95 s, which takes four
    // steps; the limit of eight (2 s) keeps a pair that never closes from hanging the test.
    for (int i = 0; i < 8 && m.secondPick != -1; ++i)
        m.update(0.25);
    ASSERT_EQ(m.secondPick, -1);
}

// Compares the times with == on purpose: the callers compare a copy, or two boards built by the
// same steps, so even the last bit has to agree. A field added to MemoryState must be added here
// too, or the tests built on this helper will not notice it changing.
bool sameState(const MemoryState& a, const MemoryState& b)
{
    return a.faces == b.faces && a.matched == b.matched && a.status == b.status && a.level == b.level
        && a.cols == b.cols && a.rows == b.rows && a.firstPick == b.firstPick && a.secondPick == b.secondPick
        && a.moves == b.moves && a.pairsFound == b.pairsFound && a.cursor == b.cursor && a.misses == b.misses
        && a.streak == b.streak && a.score == b.score && a.levelStartScore == b.levelStartScore
        && a.lastResult == b.lastResult && a.lastPairFirst == b.lastPairFirst && a.lastPairSecond == b.lastPairSecond
        && a.elapsed == b.elapsed && a.hideAt == b.hideAt && a.feedback == b.feedback;
}

TEST(MemoryDeal, LevelOneBoardDealtWithValueOne)
{
    MemoryState m;
    m.dealBoard(1, 0);
    // Pins the exact shuffle for value 1: 16 cards, faces 0 to 7 twice each. The online tests
    // replay a run from its seed, so a changed shuffle would deal other boards for recorded games.
    EXPECT_EQ(m.faces, (std::vector<std::uint32_t>{0, 3, 7, 0, 1, 6, 5, 3, 2, 6, 5, 4, 1, 2, 7, 4}));
    EXPECT_EQ(m.matched, std::vector<bool>(16, false));
    EXPECT_EQ(m.status, 0);
}

TEST(MemoryDeal, ValueZeroShufflesLikeValueOne)
{
    MemoryState zero, one;
    zero.dealBoard(0, 1);
    one.dealBoard(1, 1);
    EXPECT_EQ(zero.faces, one.faces);
}

TEST(MemoryDeal, ResetsTheBoardButKeepsTheLevelAndRestoresTheScore)
{
    // Makes the board dirty first: the miss changes moves, misses and elapsed, and the lines below
    // set the score, cursor and feedback. 4321 and 1200 differ so that the result shows which of
    // the two the deal takes.
    MemoryState m = playingBoard(5);
    missOnce(m);
    m.score = 4321;
    m.levelStartScore = 1200;
    m.cursor = 7;
    m.feedback = 0.3;
    m.dealBoard(99, 1);
    // The expected board starts from a fresh state with just the level and levelStartScore carried
    // over, so anything else that survives the deal in m shows up as a difference.
    MemoryState expected;
    expected.level = 5;
    expected.levelStartScore = 1200;
    expected.dealBoard(99, 1);
    EXPECT_TRUE(sameState(m, expected));
    EXPECT_EQ(m.score, 1200);
    EXPECT_EQ(m.level, 5);
}

// The product of cols and rows has to be even, since the cards are dealt in pairs.
struct BoardSizeCase {
    std::int32_t level;
    std::int32_t cols;
    std::int32_t rows;
};

class MemoryBoardSize : public testing::TestWithParam<BoardSizeCase> {};

TEST_P(MemoryBoardSize, FollowsTheLevel)
{
    const BoardSizeCase c = GetParam();
    MemoryState m;
    m.level = c.level;
    m.dealBoard(12345, 1);
    EXPECT_EQ(m.cols, c.cols);
    EXPECT_EQ(m.rows, c.rows);
    ASSERT_EQ(m.faces.size(), static_cast<std::size_t>(c.cols * c.rows));
    EXPECT_EQ(m.pairCount(), c.cols * c.rows / 2);
    // Counts the cards of each face. Level 7 has 6 x 5 = 30 cards, so 15 pairs and faces 0 to 14,
    // each seen twice. The ASSERT_LT comes before the increment because a larger face would write
    // past the vector.
    std::vector<int> perFace(static_cast<std::size_t>(m.pairCount()), 0);
    for (std::uint32_t face : m.faces) {
        ASSERT_LT(face, perFace.size());
        ++perFace[face];
    }
    EXPECT_EQ(perFace, std::vector<int>(perFace.size(), 2));
}

// The levels lie on both sides of the size changes: 1 and 2, 3 and 4, 6 and 7, 10 and 11. Level
// 99999 shows that the size no longer grows after 6 x 6.
INSTANTIATE_TEST_SUITE_P(Levels, MemoryBoardSize,
                         testing::Values(BoardSizeCase{1, 4, 4}, BoardSizeCase{2, 5, 4}, BoardSizeCase{3, 5, 4},
                                         BoardSizeCase{4, 6, 4}, BoardSizeCase{6, 6, 4}, BoardSizeCase{7, 6, 5},
                                         BoardSizeCase{10, 6, 5}, BoardSizeCase{11, 6, 6},
                                         BoardSizeCase{99999, 6, 6}));

// The allowance is written as pairs, plus an extra that rises with the level, plus 4. Level 8
// gives 15 + 2 + 4 = 21. In the table the preview falls by 0.1 s and the open time by 0.025 s a
// level until each meets its floor.
struct TimesCase {
    std::int32_t level;
    double preview;
    double openPair;
    std::int32_t missesAllowed;
};

class MemoryTimes : public testing::TestWithParam<TimesCase> {};

TEST_P(MemoryTimes, FollowTheLevel)
{
    const TimesCase c = GetParam();
    MemoryState m = playingBoard(c.level);
    // The times are decimal fractions worked out from the level, so the comparison allows the last
    // few bits to differ.
    EXPECT_DOUBLE_EQ(m.previewTime(), c.preview);
    EXPECT_DOUBLE_EQ(m.openPairTime(), c.openPair);
    EXPECT_EQ(m.missesAllowed(), c.missesAllowed);

    // A mismatched pair stays open for the open-pair time.
    const auto [a, b] = mismatchedPair(m);
    ASSERT_TRUE(m.pickCard(a));
    ASSERT_TRUE(m.pickCard(b));
    // An exact comparison works here because no update() runs between the second pick and this
    // line, so elapsed is still the value that hideAt was computed from.
    EXPECT_EQ(m.hideAt, m.elapsed + m.openPairTime());
}

INSTANTIATE_TEST_SUITE_P(Levels, MemoryTimes,
                         testing::Values(TimesCase{1, 2.8, 0.95, 8 + 0 + 4}, TimesCase{2, 2.7, 0.925, 10 + 0 + 4},
                                         TimesCase{8, 2.1, 0.775, 15 + 2 + 4}, TimesCase{14, 1.5, 0.625, 18 + 3 + 4},
                                         TimesCase{15, 1.4, 0.6, 18 + 3 + 4}, TimesCase{16, 1.3, 0.6, 18 + 4 + 4},
                                         TimesCase{17, 1.2, 0.6, 18 + 4 + 4}, TimesCase{500, 1.2, 0.6, 18 + 4 + 4}));

TEST(MemoryTimes, FloorsAreExact)
{
    // From level 15 the open time, and from level 17 the preview, must be the very double of the
    // floor, not a neighbour left by rounding; hence EXPECT_EQ and the condition on the level.
    for (std::int32_t level : {15, 17, 40, 99999}) {
        MemoryState m = playingBoard(level);
        EXPECT_EQ(m.openPairTime(), 0.6) << level;
        if (level >= 17) {
            EXPECT_EQ(m.previewTime(), 1.2) << level;
        }
    }
}

TEST(MemoryPick, WaitsForTheEndOfThePreview)
{
    MemoryState m = playingBoard(1);
    // The limit belongs to play: 2.79 s is still preview, 2.8 s is not. The refused pick of card 0
    // must leave it free for the accepted one.
    m.elapsed = 2.79;
    EXPECT_TRUE(m.isPreviewing());
    EXPECT_FALSE(m.pickCard(0));
    m.elapsed = 2.8;
    EXPECT_FALSE(m.isPreviewing());
    EXPECT_TRUE(m.pickCard(0));
    EXPECT_EQ(m.firstPick, 0);
    EXPECT_EQ(m.cursor, 0);
}

// The prepare member is a plain function pointer, so its lambdas cannot capture and have to find
// their cards on the board they are given. The index is fixed when the list is built, before the
// test's own board exists.
struct RefusedPickCase {
    const char* name;
    void (*prepare)(MemoryState&);
    std::int32_t index;
};

class MemoryRefusedPick : public testing::TestWithParam<RefusedPickCase> {};

TEST_P(MemoryRefusedPick, ChangesNothing)
{
    const RefusedPickCase c = GetParam();
    MemoryState m = playingBoard(1);
    c.prepare(m);
    // Copied after prepare, so the changes made by the preparation are not counted against the
    // refused pick.
    const MemoryState before = m;
    EXPECT_FALSE(m.pickCard(c.index));
    EXPECT_TRUE(sameState(m, before));
}

std::int32_t firstOfFace(const MemoryState& m, std::uint32_t face)
{
    return matchingPair(m, face).first;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryRefusedPick,
    testing::Values(
        RefusedPickCase{"Idle", [](MemoryState& m) { m.status = 0; }, 0},
        RefusedPickCase{"Paused", [](MemoryState& m) { m.status = 2; }, 0},
        RefusedPickCase{"LevelComplete", [](MemoryState& m) { m.status = 3; }, 0},
        RefusedPickCase{"Previewing", [](MemoryState& m) { m.elapsed = 1.0; }, 0},
        RefusedPickCase{"NegativeIndex", [](MemoryState&) {}, -1},
        RefusedPickCase{"PastTheLastCard", [](MemoryState&) {}, 16},
        RefusedPickCase{"MatchedCard",
                        [](MemoryState& m) {
                            // The case's index comes from a separate playingBoard(1). It names the
                            // same card because the same level and value deal the same board.
                            const auto [a, b] = matchingPair(m, 0);
                            m.pickCard(a);
                            m.pickCard(b);
                        },
                        firstOfFace(playingBoard(1), 0)},
        RefusedPickCase{"FirstCardAgain", [](MemoryState& m) { m.pickCard(5); }, 5},
        RefusedPickCase{"ThirdCardWhileAMismatchIsOpen",
                        [](MemoryState& m) {
                            // The open pair is {0, 1} on this board, so card 15 is face down and
                            // unmatched. The refusal can come from nothing but the two open cards.
                            const auto [a, b] = mismatchedPair(m);
                            m.pickCard(a);
                            m.pickCard(b);
                        },
                        15}),
    [](const testing::TestParamInfo<RefusedPickCase>& info) { return info.param.name; });

TEST(MemoryPick, MatchesGainWithTheStreakAndTheLastAddsTheBonus)
{
    MemoryState m = playingBoard(1);
    std::vector<std::int32_t> gains;
    // No miss comes between the pairs, so the streak before each match runs 0, 1, 2 and so on. A
    // match on level 1 gains 100 + 25 x streak, with the streak counted up to 4: 100, 125, 150,
    // 175, then 200.
    for (std::uint32_t face = 0; face < 8; ++face) {
        const auto [a, b] = matchingPair(m, face);
        const std::int32_t before = m.score;
        ASSERT_TRUE(m.pickCard(a));
        ASSERT_TRUE(m.pickCard(b));
        gains.push_back(m.score - before);
        EXPECT_EQ(m.lastResult, 1);
        EXPECT_EQ(m.firstPick, -1);
        EXPECT_EQ(m.secondPick, -1);
        EXPECT_EQ(m.feedback, 0.5);
        EXPECT_EQ(m.lastPairFirst, a);
        EXPECT_EQ(m.lastPairSecond, b);
    }
    // The last gain includes the bonus of a clean board: 200 + 50 x 8.
    EXPECT_EQ(gains, (std::vector<std::int32_t>{100, 125, 150, 175, 200, 200, 200, 200 + 600}));
    EXPECT_EQ(m.status, 3);
    EXPECT_EQ(m.pairsFound, 8);
    EXPECT_EQ(m.moves, 8);
}

TEST(MemoryPick, AMissResetsTheStreak)
{
    MemoryState m = playingBoard(3);
    // Two matches bring the streak to 2, so the later check tells a reset to 0 from a decrease by
    // one.
    for (std::uint32_t face = 0; face < 2; ++face) {
        const auto [a, b] = matchingPair(m, face);
        m.pickCard(a);
        m.pickCard(b);
    }
    EXPECT_EQ(m.streak, 2);
    // mismatchedPair() would not do here: card 0 may already be matched with face 0 or 1. The
    // bound of 20 is the level 3 board, 5 x 4.
    const std::int32_t hidden = [&] {
        for (std::int32_t i = 0; i < 20; ++i)
            if (!m.matched[static_cast<std::size_t>(i)])
                return i;
        return -1;
    }();
    std::int32_t other = -1;
    // Without a break this keeps the last fitting card. If there were none, other would stay -1
    // and the pick below would be refused and stop the test.
    for (std::int32_t i = 0; i < 20; ++i)
        if (!m.matched[static_cast<std::size_t>(i)] && m.faces[static_cast<std::size_t>(i)] != m.faces[static_cast<std::size_t>(hidden)])
            other = i;
    ASSERT_TRUE(m.pickCard(hidden));
    ASSERT_TRUE(m.pickCard(other));
    EXPECT_EQ(m.lastResult, -1);
    EXPECT_EQ(m.streak, 0);
    EXPECT_EQ(m.misses, 1);
    EXPECT_EQ(m.firstPick, hidden); // both stay open until turned back
    EXPECT_EQ(m.secondPick, other);
    play(m, 0.8); // open for 0.9 s on level 3
    EXPECT_EQ(m.secondPick, other);
    play(m, 0.2);
    EXPECT_EQ(m.firstPick, -1);
    EXPECT_EQ(m.secondPick, -1);

    // The missed card can be matched after it has been turned back. The gain has no streak part,
    // so it is 100 + 20 = 120.
    const auto [a, b] = matchingPair(m, m.faces[static_cast<std::size_t>(hidden)]);
    const std::int32_t before = m.score;
    ASSERT_TRUE(m.pickCard(a));
    ASSERT_TRUE(m.pickCard(b));
    EXPECT_EQ(m.score - before, 100 + 10 * 2); // level 3, streak 0
}

TEST(MemoryPick, BonusCountsTheAllowanceAndTheMisses)
{
    // Level 8: 15 pairs, extra allowance 2; three misses leave 200 + 50 x 14.
    MemoryState m = playingBoard(8);
    // The misses come before any match because missOnce() relies on card 0 being unmatched. The
    // bonus counts 15 pairs + 2 extra - 3 misses = 14; the fixed 4 of the allowance is left out.
    for (int i = 0; i < 3; ++i)
        missOnce(m);
    EXPECT_EQ(m.misses, 3);
    for (std::uint32_t face = 0; face < 14; ++face) {
        const auto [a, b] = matchingPair(m, face);
        ASSERT_TRUE(m.pickCard(a));
        ASSERT_TRUE(m.pickCard(b));
    }
    const auto [a, b] = matchingPair(m, 14);
    const std::int32_t before = m.score;
    ASSERT_TRUE(m.pickCard(a));
    ASSERT_TRUE(m.pickCard(b));
    // The fifteenth match has a streak of 14, counted as 4: 100 + 70 + 100, plus the bonus of 900,
    // makes 1170.
    EXPECT_EQ(m.score - before, 100 + 10 * 7 + 25 * 4 + 900);
    EXPECT_EQ(m.status, 3);
}

TEST(MemoryGameOver, TheTwelfthMissOnLevelOneEndsTheGameWhenTurnedBack)
{
    MemoryState m = playingBoard(1);
    for (int i = 0; i < 11; ++i)
        missOnce(m);
    EXPECT_EQ(m.status, 1);
    // The allowance on level 1 is 8 + 0 + 4 = 12. The second pick raises the count to 12 at once,
    // but the status changes in the update() that turns the pair back.
    const auto [a, b] = mismatchedPair(m);
    ASSERT_TRUE(m.pickCard(a));
    ASSERT_TRUE(m.pickCard(b));
    EXPECT_EQ(m.misses, 12);
    EXPECT_EQ(m.status, 1); // the cards stay open for the open-pair time
    // The pair stays open 0.95 s: 0.9 s is too early, and the further 0.1 s passes the limit.
    play(m, 0.9);
    EXPECT_EQ(m.status, 1);
    play(m, 0.1);
    EXPECT_EQ(m.status, 4);
    EXPECT_EQ(m.firstPick, -1);
    EXPECT_FALSE(m.pickCard(a));
}

TEST(MemoryGameOver, ElevenMissesStillAllowClearingTheBoard)
{
    MemoryState m = playingBoard(1);
    // One miss below the limit of 12. Matches do not add to the misses, so all eight pairs can
    // still be taken.
    for (int i = 0; i < 11; ++i)
        missOnce(m);
    for (std::uint32_t face = 0; face < 8; ++face) {
        const auto [a, b] = matchingPair(m, face);
        ASSERT_TRUE(m.pickCard(a));
        ASSERT_TRUE(m.pickCard(b));
    }
    EXPECT_EQ(m.status, 3);
}

TEST(MemoryUpdate, ClampsTheStepAndRunsOnlyWhilePlaying)
{
    MemoryState m = playingBoard(1);
    // Quarters are exact in binary, so the sums can be compared with EXPECT_EQ. A step of 1.0
    // counts as 0.25, -1.0 adds nothing, and 0.5 again counts as 0.25, which brings elapsed to 0.5
    // and feedback to 0.
    m.elapsed = 0.0;
    m.feedback = 0.5;
    m.update(1.0);
    EXPECT_EQ(m.elapsed, 0.25);
    EXPECT_EQ(m.feedback, 0.25);
    m.update(-1.0);
    EXPECT_EQ(m.elapsed, 0.25);
    m.update(0.5);
    EXPECT_EQ(m.feedback, 0.0);
    // Status 2 is the pause: the 0.1 s is dropped and elapsed stays at 0.5.
    m.status = 2;
    m.update(0.1);
    EXPECT_EQ(m.elapsed, 0.5);
}

TEST(MemoryScore, NeverExceedsTheCeiling)
{
    MemoryState gain = playingBoard(1);
    // A gain of 100 would give 2000000050, so the score is cut to the ceiling, well below the
    // 2147483647 that an int32 can hold.
    gain.score = 1999999950;
    const auto [a, b] = matchingPair(gain, 0);
    ASSERT_TRUE(gain.pickCard(a));
    ASSERT_TRUE(gain.pickCard(b));
    EXPECT_EQ(gain.score, 2000000000);

    MemoryState bonus = playingBoard(1);
    // Seven pairs are cleared first, so the eighth match both gains and ends the level. The score
    // is set by hand after them, or their gains would move it.
    for (std::uint32_t face = 0; face < 7; ++face) {
        const auto [c, d] = matchingPair(bonus, face);
        bonus.pickCard(c);
        bonus.pickCard(d);
    }
    bonus.score = 1999999500; // + 200 gain would fit, the 600 bonus would not
    const auto [e, f] = matchingPair(bonus, 7);
    ASSERT_TRUE(bonus.pickCard(e));
    ASSERT_TRUE(bonus.pickCard(f));
    EXPECT_EQ(bonus.status, 3);
    // 1999999500 + 200 = 1999999700 still fits; adding 600 would give 2000000300, so the ceiling
    // must hold for the bonus as well.
    EXPECT_EQ(bonus.score, 2000000000);
}

} // namespace
