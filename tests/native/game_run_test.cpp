// The game run: construction, commands, the input log and its replay.
#include "bwk/arcade/game_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using bwk::arcade::GameRun;
using bwk::arcade::LanderState;
using bwk::arcade::MemoryState;
using bwk::arcade::lcgNext;
using bwk::arcade::runFingerprint;
namespace command = bwk::arcade::command;

using Bytes = std::vector<std::uint8_t>;

// Compares the bytes and not the values, so 0.0 and -0.0 count as different and a NaN equals a NaN
// with the same bits. Replays have to match to the last bit, which == would not prove.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares two whole runs, the state of both games and the log included, and names the first group
// that differs. A field left out here could change without a test of refusals noticing.
testing::AssertionResult sameRun(const GameRun& a, const GameRun& b)
{
    const MemoryState& m = a.memory;
    const MemoryState& n = b.memory;
    const LanderState& l = a.lander;
    const LanderState& k = b.lander;
    // The sizes are compared first because the loop indexes both terrains by the length of one.
    // The loop ends at the first point that differs.
    bool terrain = l.terrain.size() == k.terrain.size();
    for (std::size_t i = 0; terrain && i < l.terrain.size(); ++i)
        terrain = sameBits(l.terrain[i].x, k.terrain[i].x) && sameBits(l.terrain[i].y, k.terrain[i].y);
    // Every comparison is worked out while the table is built. The order of the rows only decides
    // which name is reported when several groups differ.
    const struct {
        const char* field;
        bool same;
    } checks[] = {
        {"kind", a.kind == b.kind},
        {"seed", a.seed == b.seed},
        {"rngState", a.rngState == b.rngState},
        {"frames", a.frames == b.frames},
        {"replayValid", a.replayValid == b.replayValid},
        {"recording", a.recording == b.recording},
        {"inputLog", a.inputLog == b.inputLog},
        {"memory board", m.faces == n.faces && m.matched == n.matched && m.cols == n.cols && m.rows == n.rows},
        {"memory counters", m.status == n.status && m.level == n.level && m.firstPick == n.firstPick
                                && m.secondPick == n.secondPick && m.moves == n.moves && m.pairsFound == n.pairsFound
                                && m.cursor == n.cursor && m.misses == n.misses && m.streak == n.streak},
        {"memory score", m.score == n.score && m.levelStartScore == n.levelStartScore && m.lastResult == n.lastResult
                             && m.lastPairFirst == n.lastPairFirst && m.lastPairSecond == n.lastPairSecond},
        {"memory times", sameBits(m.elapsed, n.elapsed) && sameBits(m.hideAt, n.hideAt) && sameBits(m.feedback, n.feedback)},
        {"lander status", l.status == k.status && l.missionIndex == k.missionIndex && l.score == k.score
                              && l.bankedScore == k.bankedScore && l.message == k.message},
        {"lander flight", sameBits(l.x, k.x) && sameBits(l.y, k.y) && sameBits(l.vx, k.vx) && sameBits(l.vy, k.vy)
                              && sameBits(l.angle, k.angle) && sameBits(l.fuel, k.fuel) && sameBits(l.time, k.time)},
        {"lander controls", l.left == k.left && l.right == k.right && l.thrust == k.thrust && l.thrusting == k.thrusting},
        {"lander terrain", terrain},
    };
    for (const auto& check : checks)
        if (!check.same)
            return testing::AssertionFailure() << check.field << " differs";
    return testing::AssertionSuccess();
}

// Rebuilds a run from its seed and log. Each command takes three bytes: the type, then the
// argument with its low byte first, so {0, 0x58, 0x02} is an advance of 600 frames. At the first
// refused command it stops, stores that command's byte offset in refusedAt and returns the run as
// it stood. Without a refusal refusedAt keeps the caller's value.
GameRun replay(std::int32_t kind, std::uint32_t seed, const Bytes& log, std::size_t* refusedAt = nullptr)
{
    GameRun run(kind, seed);
    run.recording = false;
    // The i + 2 bound keeps the reads inside the log and ignores a tail shorter than three bytes.
    for (std::size_t i = 0; i + 2 < log.size(); i += 3) {
        if (!run.apply(log[i], static_cast<std::uint16_t>(log[i + 1] | (log[i + 2] << 8)))) {
            if (refusedAt)
                *refusedAt = i;
            break;
        }
    }
    return run;
}

// A flying lander a few frames above the pad of its mission.
GameRun landerAboutToLand(std::int32_t mission = 0)
{
    // The mission is set on the lander directly and not by commands, so the log of this run does
    // not describe how it got here. On mission 0, where the craft comes to rest at 272, the
    // remaining 2 units take about 13 frames.
    GameRun run(GameRun::landerGame, 42);
    run.lander.setupMission(mission, 1, false);
    run.lander.x = run.lander.mission().padX;
    run.lander.y = 270.0;
    run.lander.vy = 8.0;
    return run;
}

// A memory run playing level 1, past the preview.
GameRun memoryPlaying()
{
    GameRun run(GameRun::memoryGame, 7);
    EXPECT_TRUE(run.recordAndApply(command::start, 0));
    // Single-frame advances stop exactly at the end of the preview, whatever its length. They
    // leave the log with one start followed by merged advances.
    while (run.memory.isPreviewing())
        EXPECT_TRUE(run.recordAndApply(command::advance, 1));
    return run;
}

// Picks every pair of the board.
void clearBoard(GameRun& run)
{
    // Works on a copy of the faces, numbered from 0 with two cards each, so 2n cards hold the
    // faces 0 to n - 1. Both cards of a face are picked one after the other, so no pick is ever a
    // miss.
    const std::vector<std::uint32_t> faces = run.memory.faces;
    for (std::uint32_t face = 0; face < faces.size() / 2; ++face) {
        for (std::size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == face) {
                // A failed ASSERT leaves only this helper and the calling test runs on, so callers
                // check the status afterwards.
                ASSERT_TRUE(run.recordAndApply(command::pick, static_cast<std::uint16_t>(i)));
            }
    }
}

// A new run has already drawn once from its generator: the state it holds is the successor of the
// seed, and that value dealt the idle board. A seed of 0 is replaced by 1 before the draw.
TEST(GameRunConstruction, SeedZeroBecomesOneAndTheFirstBoardUsesItsSuccessor)
{
    const GameRun run(GameRun::memoryGame, 0);
    EXPECT_EQ(run.seed, 1u);
    EXPECT_EQ(run.rngState, 1015568748u); // 1664525 + 1013904223
    // The expected board is dealt by hand from the same generator value, so the test does not
    // depend on a fixed list of cards.
    MemoryState expected;
    expected.dealBoard(lcgNext(1), 0);
    EXPECT_EQ(run.memory.faces, expected.faces);
    EXPECT_EQ(run.memory.status, 0);
    EXPECT_EQ(run.memory.level, 1);
    EXPECT_EQ(run.lander.missionIndex, 0);
    EXPECT_EQ(run.lander.status, 0);
    EXPECT_EQ(run.lander.score, 0);
    EXPECT_EQ(run.frames, 0u);
    EXPECT_TRUE(run.replayValid);
    EXPECT_TRUE(run.recording);
    EXPECT_TRUE(run.inputLog.empty());
    EXPECT_EQ(run.gameStatus(), 0);
    EXPECT_EQ(run.runLevel(), 1);
}

// Forces the rare draw of 0 and shows that only the value given to the deal is replaced by 1. The
// generator itself stays at 0 and goes on from there.
TEST(GameRunGenerator, ABoardValueOfZeroIsTakenAsOne)
{
    // The state whose successor is 0: x = -1013904223 / 1664525 (mod 2^32).
    std::uint32_t inverse = 1;
    // The multiplier is odd, so 1 is already right in the lowest bit. Each pass doubles the number
    // of right bits, 1 to 2, 4, 8, 16 and 32, which is why five passes are enough.
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - 1664525u * inverse; // Newton's iteration for the inverse mod 2^32
    // Solves 1664525 * x + 1013904223 = 0 in wrapping 32-bit arithmetic. The next line checks the
    // result with the real generator.
    const std::uint32_t beforeZero = (0u - 1013904223u) * inverse;
    ASSERT_EQ(lcgNext(beforeZero), 0u);

    GameRun run(GameRun::memoryGame, 5);
    // Overwrites the state left by the constructor, so the start command draws 0 next and seed 5
    // has no influence on the board.
    run.rngState = beforeZero;
    ASSERT_TRUE(run.apply(command::start, 0));
    EXPECT_EQ(run.rngState, 0u);
    MemoryState expected;
    expected.dealBoard(1, 1);
    EXPECT_EQ(run.memory.faces, expected.faces);
}

// One advance may ask for 1 to 600 frames, and a run may reach 216000 frames in all. A request
// outside either limit runs no frame at all; it is not shortened to fit.
TEST(GameRunAdvance, ArgumentAndFrameLimitsRejectTheWholeCommand)
{
    GameRun run = memoryPlaying();
    const GameRun before = run;
    EXPECT_FALSE(run.recordAndApply(command::advance, 0));
    EXPECT_FALSE(run.recordAndApply(command::advance, 601));
    EXPECT_TRUE(sameRun(run, before));

    // Sets the counter close to the limit without playing that long. 215990 + 11 would be 216001
    // and is refused, while 215990 + 10 reaches 216000 exactly and is accepted.
    run.frames = 215990;
    const GameRun nearLimit = run;
    EXPECT_FALSE(run.recordAndApply(command::advance, 11));
    EXPECT_TRUE(sameRun(run, nearLimit));
    EXPECT_TRUE(run.recordAndApply(command::advance, 10));
    EXPECT_EQ(run.frames, 216000u);
    EXPECT_FALSE(run.recordAndApply(command::advance, 1));
    EXPECT_EQ(run.frames, 216000u);
}

// An advance that is cut short by the end of a level returns false although its frames did run.
// That differs from a plain refusal, which changes nothing, so a caller must not read false as "no
// effect".
TEST(GameRunAdvance, StopsWhenTheLevelEndsAndKeepsTheFramesThatRan)
{
    GameRun probe = landerAboutToLand();
    EXPECT_FALSE(probe.recordAndApply(command::advance, 600));
    EXPECT_EQ(probe.lander.status, 3);
    // The probe measures how many frames the landing takes, so the exact run below needs no fixed
    // number that a change in the physics would break.
    const std::uint32_t ran = probe.frames; // the frame that landed included
    ASSERT_GT(ran, 1u);
    ASSERT_LT(ran, 600u);
    EXPECT_TRUE(probe.inputLog.empty());
    EXPECT_FALSE(probe.replayValid); // the frames that ran are not in the log

    // The same flight with exactly the needed frames is accepted and logged, even though its last
    // frame ends the level.
    GameRun exact = landerAboutToLand();
    EXPECT_TRUE(exact.recordAndApply(command::advance, static_cast<std::uint16_t>(ran)));
    EXPECT_EQ(exact.frames, ran);
    EXPECT_EQ(exact.lander.status, 3);
    EXPECT_EQ(exact.inputLog, (Bytes{0, static_cast<std::uint8_t>(ran), 0}));
    EXPECT_TRUE(exact.replayValid);

    // Nothing runs while the game is not playing.
    const GameRun landed = exact;
    // The level has ended before this command, so no frame runs and replayValid stays true. Only
    // frames that ran without being logged clear it.
    EXPECT_FALSE(exact.recordAndApply(command::advance, 1));
    EXPECT_TRUE(sameRun(exact, landed));
}

// Consecutive advances share one log entry as long as their sum is at most 600, the largest
// argument that replay accepts.
TEST(GameRunLog, AdvancesMergeUpTo600Frames)
{
    GameRun run(GameRun::landerGame, 3);
    ASSERT_TRUE(run.recordAndApply(command::start, 0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.recordAndApply(command::advance, 1));
    EXPECT_EQ(run.inputLog, (Bytes{5, 0, 0, 0, 3, 0}));

    GameRun memory = memoryPlaying(); // start, then single-frame advances
    // Replaces the log with a single entry just below the limit: 0x57 + 2 * 256 = 599. One more
    // frame fills it to 600, and the advance after that opens a new entry.
    memory.inputLog = {0, 0x57, 0x02}; // 599 frames
    ASSERT_TRUE(memory.recordAndApply(command::advance, 1));
    EXPECT_EQ(memory.inputLog, (Bytes{0, 0x58, 0x02}));
    ASSERT_TRUE(memory.recordAndApply(command::advance, 2));
    EXPECT_EQ(memory.inputLog, (Bytes{0, 0x58, 0x02, 0, 2, 0}));
    memory.inputLog = {0, 0x57, 0x02};
    // 599 + 2 would be 601. The new advance is not split to fill the old entry; both frames go
    // into an entry of their own.
    ASSERT_TRUE(memory.recordAndApply(command::advance, 2));
    EXPECT_EQ(memory.inputLog, (Bytes{0, 0x57, 0x02, 0, 2, 0}));

    // A pick between two advances keeps them apart. Merging across it would move the pick to
    // another frame in the replay.
    GameRun picks = memoryPlaying();
    picks.inputLog.clear();
    ASSERT_TRUE(picks.recordAndApply(command::advance, 1));
    ASSERT_TRUE(picks.recordAndApply(command::pick, 0));
    ASSERT_TRUE(picks.recordAndApply(command::advance, 1));
    EXPECT_EQ(picks.inputLog, (Bytes{0, 1, 0, 1, 0, 0, 0, 1, 0}));
}

// When the log has no room left the player can go on, but the run can no longer be reproduced, so
// replayValid drops with the first command that is not stored.
TEST(GameRunLog, AFullLogStopsLoggingButNotPlaying)
{
    GameRun run(GameRun::landerGame, 9);
    // Fills the log up to its limit directly. The zeros are never replayed; only the size matters
    // here.
    run.inputLog.assign(GameRun::maxLogBytes, 0);
    ASSERT_TRUE(run.recordAndApply(command::start, 0));
    EXPECT_EQ(run.lander.status, 1);
    EXPECT_FALSE(run.replayValid);
    ASSERT_TRUE(run.recordAndApply(command::advance, 5));
    ASSERT_TRUE(run.recordAndApply(command::controls, 4));
    EXPECT_EQ(run.frames, 5u);
    EXPECT_TRUE(run.lander.thrust);
    EXPECT_EQ(run.inputLog.size(), GameRun::maxLogBytes);
    EXPECT_FALSE(run.recordAndApply(command::controls, 8)); // refusals still refuse
}

// With recording off the log stays empty on purpose, and this does not count as a lost command:
// replayValid stays true.
TEST(GameRunLog, NotRecordingAppliesWithoutLogging)
{
    GameRun run(GameRun::memoryGame, 9);
    run.recording = false;
    EXPECT_TRUE(run.recordAndApply(command::start, 0));
    EXPECT_EQ(run.memory.status, 1);
    EXPECT_TRUE(run.inputLog.empty());
    EXPECT_TRUE(run.replayValid);
}

TEST(GameRunFingerprint, IsFnv1aOfTheLogXorTheSeed)
{
    GameRun run(GameRun::memoryGame, 0x12345678);
    // An empty log hashes to the FNV-1a starting value, so the fingerprint is that constant xor
    // the seed.
    EXPECT_EQ(runFingerprint(run), 0x811C9DC5u ^ 0x12345678u);
    run.inputLog = {'f', 'o', 'o', 'b', 'a', 'r'}; // FNV-1a 32 of "foobar" is 0xbf9cf968
    EXPECT_EQ(runFingerprint(run), 0xbf9cf968u ^ 0x12345678u);
}

// Reset must clear everything an earlier run left behind. With autostart it also sends the start
// command through the log, so that a replay begins with it too.
TEST(GameRunReset, AutostartLogsOneStart)
{
    GameRun run = memoryPlaying();
    // Spoils the flag and the frame count first, so the checks below prove that reset restores
    // them and that they did not just happen to be right.
    run.replayValid = false;
    run.frames = 1234;
    run.reset(0, true);
    EXPECT_EQ(run.seed, 1u);
    EXPECT_EQ(run.inputLog, (Bytes{5, 0, 0}));
    EXPECT_EQ(run.memory.status, 1);
    EXPECT_EQ(run.frames, 0u);
    EXPECT_TRUE(run.replayValid);
    // The start drew the second generator value.
    EXPECT_EQ(run.rngState, 1586005467u);

    GameRun lander(GameRun::landerGame, 3);
    lander.recording = false;
    lander.reset(77, false);
    // Recording is a setting of the caller and survives the reset, unlike the game state.
    EXPECT_FALSE(lander.recording);
    // Without autostart a reset run must equal a newly built one with the same seed. Recording is
    // switched off in the fresh run because sameRun compares that flag as well.
    EXPECT_TRUE(sameRun(lander, [] {
        GameRun fresh(GameRun::landerGame, 77);
        fresh.recording = false;
        return fresh;
    }()));
}

TEST(GameRunCommands, RefusalsLeaveTheRunUnchanged)
{
    // Each case builds its own run through a plain function pointer, which a lambda without
    // captures converts to, so no case sees changes made by another.
    struct Case {
        const char* name;
        GameRun (*make)();
        std::uint8_t type;
        std::uint16_t arg;
    };
    // The short forms use raw numbers: kind 0 is the memory game and 1 the lander, command 5 is
    // start and command 0 is advance. Status 2 is paused and 4 is game over. Where apply(0, 600)
    // is used it returns false, but it does land the craft, which is what the case needs. The
    // argument 256 has a zero low byte, so it also catches a check that looks at only eight bits.
    const Case cases[] = {
        {"pick on the lander", [] { GameRun r(1, 5); r.apply(5, 0); return r; }, command::pick, 0},
        {"pick 36", [] { return memoryPlaying(); }, command::pick, 36},
        {"pick while idle", [] { return GameRun(0, 5); }, command::pick, 0},
        {"controls 8", [] { GameRun r(1, 5); r.apply(5, 0); return r; }, command::controls, 8},
        {"controls on the memory game", [] { return memoryPlaying(); }, command::controls, 1},
        {"controls while paused", [] { GameRun r(1, 5); r.apply(5, 0); r.lander.status = 2; return r; }, command::controls, 4},
        {"controls while idle", [] { return GameRun(1, 5); }, command::controls, 4},
        {"next level while playing", [] { return memoryPlaying(); }, command::nextLevel, 0},
        {"next level with an argument", [] { GameRun r = landerAboutToLand(); r.apply(0, 600); return r; }, command::nextLevel, 1},
        {"next level after the sixth mission", [] { GameRun r = landerAboutToLand(5); r.apply(0, 600); return r; }, command::nextLevel, 0},
        {"retry with an argument", [] { return memoryPlaying(); }, command::retry, 256},
        {"start with an argument", [] { return GameRun(0, 5); }, command::start, 1},
        {"start while playing", [] { return memoryPlaying(); }, command::start, 0},
        {"start after game over", [] { GameRun r(1, 5); r.apply(5, 0); r.lander.status = 4; return r; }, command::start, 0},
        {"advance while idle", [] { return GameRun(1, 5); }, command::advance, 1},
        {"unknown type", [] { return memoryPlaying(); }, 6, 0},
        {"type 255", [] { return memoryPlaying(); }, 255, 0},
    };
    for (const Case& c : cases) {
        GameRun run = c.make();
        // The copy is taken after the setup, so the comparison covers the refused command alone,
        // including the log and replayValid.
        const GameRun before = run;
        EXPECT_FALSE(run.recordAndApply(c.type, c.arg)) << c.name;
        EXPECT_TRUE(sameRun(run, before)) << c.name;
    }
}

// Retry is accepted from idle, while playing and after a crash. It restarts the current level or
// mission with the score held at its beginning.
TEST(GameRunCommands, RetryWorksInEveryStatus)
{
    GameRun idle(GameRun::memoryGame, 11);
    EXPECT_TRUE(idle.recordAndApply(command::retry, 0));
    EXPECT_EQ(idle.memory.status, 1);
    // Two draws from seed 11: the constructor made the first and retry the second, so a retried
    // memory level gets a newly drawn board value.
    EXPECT_EQ(idle.rngState, 1186735221u);

    GameRun playing = memoryPlaying();
    // Pretends the level began with 300 points and 500 were earned since. Retry drops those 500.
    playing.memory.levelStartScore = 300;
    playing.memory.score = 800;
    EXPECT_TRUE(playing.recordAndApply(command::retry, 0));
    EXPECT_EQ(playing.memory.score, 300);

    GameRun crashed(GameRun::landerGame, 11);
    crashed.apply(command::start, 0);
    // Puts the craft on the fourth mission with status 4. The score is set afterwards because the
    // setup would copy the banked score over it.
    crashed.lander.setupMission(3, 4, true);
    crashed.lander.bankedScore = 2500;
    crashed.lander.score = 2600;
    EXPECT_TRUE(crashed.recordAndApply(command::retry, 0));
    EXPECT_EQ(crashed.lander.status, 1);
    EXPECT_EQ(crashed.lander.missionIndex, 3);
    EXPECT_EQ(crashed.lander.score, 2500);
}

TEST(GameRunCommands, NextLevelBanksTheScoreAndMovesOn)
{
    GameRun lander = landerAboutToLand(2);
    // Starts with 1000 banked points so that the landing reward is added to an earlier score, not
    // to zero.
    lander.lander.bankedScore = lander.lander.score = 1000;
    // The result is not checked, because the landing cuts the 600 frames short and the call
    // returns false. The status on the next line is the real condition.
    lander.apply(command::advance, 600);
    ASSERT_EQ(lander.lander.status, 3);
    const std::int32_t score = lander.lander.score;
    EXPECT_TRUE(lander.recordAndApply(command::nextLevel, 0));
    EXPECT_EQ(lander.lander.missionIndex, 3);
    EXPECT_EQ(lander.lander.status, 1);
    // The landing reward is now part of the banked score, so a later retry can no longer take it
    // away.
    EXPECT_EQ(lander.lander.bankedScore, score);
    EXPECT_EQ(lander.lander.score, score);
    EXPECT_EQ(lander.runLevel(), 4);

    GameRun memory = memoryPlaying();
    clearBoard(memory);
    ASSERT_EQ(memory.memory.status, 3);
    // Remembers the generator state because moving to the next memory level must draw exactly once
    // for the new board.
    const std::uint32_t rng = memory.rngState;
    const std::int32_t cleared = memory.memory.score;
    EXPECT_TRUE(memory.recordAndApply(command::nextLevel, 0));
    EXPECT_EQ(memory.memory.level, 2);
    EXPECT_EQ(memory.memory.levelStartScore, cleared);
    EXPECT_EQ(memory.memory.cols, 5);
    EXPECT_EQ(memory.rngState, lcgNext(rng));
    EXPECT_EQ(memory.runLevel(), 2);

    GameRun top = memoryPlaying();
    // The highest memory level follows itself: nextLevel is still accepted at 99999, but the
    // number does not grow. Status 3 is set by hand to skip clearing a board.
    top.memory.level = 99999;
    top.memory.status = 3;
    EXPECT_TRUE(top.recordAndApply(command::nextLevel, 0));
    EXPECT_EQ(top.memory.level, 99999);
}

// The controls are a bit mask: 1 is left, 2 is right and 4 is thrust. A call that repeats the
// current mask leaves no entry, so it can be made every frame without filling the log.
TEST(GameRunControls, SetControlsLogsOnlyChanges)
{
    GameRun run(GameRun::landerGame, 4);
    run.setControls(4); // idle: nothing
    EXPECT_TRUE(run.inputLog.empty());
    ASSERT_TRUE(run.recordAndApply(command::start, 0));
    run.setControls(0); // unchanged
    EXPECT_EQ(run.inputLog, (Bytes{5, 0, 0}));
    // 5 is 1 + 4, left and thrust together, and is logged as type 2 with the argument bytes 5 and
    // 0.
    run.setControls(5);
    EXPECT_EQ(run.inputLog, (Bytes{5, 0, 0, 2, 5, 0}));
    EXPECT_TRUE(run.lander.left);
    EXPECT_FALSE(run.lander.right);
    EXPECT_TRUE(run.lander.thrust);
    run.setControls(5);
    run.setControls(8);
    run.setControls(-1);
    // 65538 would become 2, a valid mask, if it were cut to 16 bits. The range must therefore be
    // checked before the value is narrowed.
    run.setControls(65536 + 2);
    EXPECT_EQ(run.inputLog.size(), 6u);
    // A new mask replaces the old one as a whole, so this releases left and thrust as well as
    // pressing right.
    run.setControls(2);
    EXPECT_EQ(run.inputLog, (Bytes{5, 0, 0, 2, 5, 0, 2, 2, 0}));

    GameRun memory(GameRun::memoryGame, 4);
    memory.apply(command::start, 0);
    memory.setControls(1);
    EXPECT_TRUE(memory.inputLog.empty());
}

// Status 3 on the lander means a completed level up to the fifth mission but the end of the run on
// the sixth, index 5. A run counts as finished with a score only when it is over and the score is
// above zero.
TEST(GameRunStatus, QueriesFollowTheActiveGame)
{
    struct Case {
        std::int32_t kind;
        std::int32_t status;
        std::int32_t mission;
        std::int32_t score;
        bool levelComplete;
        bool runOver;
        bool finishedWithScore;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, false, false},
        {0, 1, 0, 500, false, false, false},
        {0, 3, 0, 500, true, false, false},
        {0, 4, 0, 500, false, true, true},
        {0, 4, 0, 0, false, true, false},
        {1, 2, 0, 100, false, false, false},
        {1, 3, 0, 1100, true, false, false},
        {1, 3, 4, 8000, true, false, false},
        {1, 3, 5, 12000, false, true, true},
        {1, 4, 2, 2300, false, true, true},
        {1, 4, 0, 0, false, true, false},
        {1, 4, 1, -5, false, true, false},
    };
    for (const Case& c : cases) {
        GameRun run(c.kind, 1);
        // Sets both games alike first; the line further down then spoils the status of the one
        // that is not active.
        run.memory.status = run.lander.status = c.status;
        run.memory.score = run.lander.score = c.score;
        run.lander.missionIndex = c.mission;
        // The other game's state must not matter.
        (c.kind == 0 ? run.lander.status : run.memory.status) = 4;
        EXPECT_EQ(run.gameStatus(), c.status);
        EXPECT_EQ(run.runScore(), c.score);
        EXPECT_EQ(run.isLevelComplete(), c.levelComplete) << c.kind << " " << c.status << " " << c.mission;
        EXPECT_EQ(run.isRunOver(), c.runOver) << c.kind << " " << c.status << " " << c.mission;
        EXPECT_EQ(run.runFinishedWithScore(), c.finishedWithScore) << c.kind << " " << c.status << " " << c.score;
    }
}

// Random streams of commands as the window would send them (single-frame
// advances, picks, controls, level commands, refused ones too, pauses that
// are not commands) replay from the seed and the log alone.
class GameRunReplay : public testing::TestWithParam<std::int32_t> {};

TEST_P(GameRunReplay, RandomCommandStreamsReplayExactly)
{
    const std::int32_t kind = GetParam();
    // Fixed seeds make a failing trial repeatable. The two games use different ones and so get
    // different streams.
    std::mt19937 random(kind == 0 ? 2024 : 4048);
    int checked = 0;
    for (int trial = 0; trial < 150; ++trial) {
        GameRun run(kind, static_cast<std::uint32_t>(random()));
        const int commands = 200 + static_cast<int>(random() % 3000);
        for (int i = 0; i < commands; ++i) {
            const std::uint32_t roll = random() % 100;
            if (roll < 55) {
                // Sends 0 to 39 single frames. A single frame is never cut short after having run,
                // so these advances keep the log complete.
                for (std::uint32_t f = random() % 40; f > 0; --f)
                    run.recordAndApply(command::advance, 1);
            } else if (roll < 75) {
                // The ranges go past what is valid, for example 8 for the controls, so refused
                // commands are mixed in and must leave no trace in the log.
                run.recordAndApply(kind == 0 ? command::pick : command::controls,
                                   static_cast<std::uint16_t>(random() % (kind == 0 ? 38 : 9)));
            } else if (roll < 80) {
                run.setControls(static_cast<std::int32_t>(random() % 8));
            } else if (roll < 85) {
                // Pausing changes the status directly and leaves no log entry. Commands refused
                // during the pause are not logged either, so the replay simply passes over it.
                std::int32_t& status = kind == 0 ? run.memory.status : run.lander.status;
                if (status == 1)
                    status = 2; // the window pauses...
                else if (status == 2)
                    status = 1; // ...and resumes
            } else if (roll < 88) {
                // Types 6 and 7 do not exist and must be refused. An advance of 2 frames can be
                // cut short by the end of a level, which is how a trial can lose replayValid.
                run.recordAndApply(static_cast<std::uint8_t>(random() % 8), static_cast<std::uint16_t>(random() % 3));
            } else {
                static constexpr std::uint8_t levelCommands[] = {command::nextLevel, command::retry, command::start};
                run.recordAndApply(levelCommands[random() % 3], 0);
            }
        }
        if (!run.replayValid)
            continue; // a multi-frame advance cut short: the log is known not to reproduce it
        ++checked;
        // The replay knows no pauses, so a run that ends paused is expected to be playing there.
        const std::int32_t status = run.gameStatus() == 2 ? 1 : run.gameStatus();

        // SIZE_MAX cannot be an offset into the log, so it stands for "nothing was refused". Only
        // accepted commands are logged, so the replay has to accept each one again.
        std::size_t refusedAt = SIZE_MAX;
        const GameRun again = replay(kind, run.seed, run.inputLog, &refusedAt);
        ASSERT_EQ(refusedAt, SIZE_MAX) << "trial " << trial;
        ASSERT_EQ(again.frames, run.frames) << "trial " << trial;
        ASSERT_EQ(again.runScore(), run.runScore()) << "trial " << trial;
        ASSERT_EQ(again.runLevel(), run.runLevel()) << "trial " << trial;
        ASSERT_EQ(again.gameStatus(), status) << "trial " << trial;
        ASSERT_EQ(again.rngState, run.rngState) << "trial " << trial;
    }
    // Guards against a test that passes by skipping: at most 9 of the 150 trials may be left out
    // as not reproducible.
    EXPECT_GT(checked, 140);
}

INSTANTIATE_TEST_SUITE_P(Games, GameRunReplay, testing::Values(GameRun::memoryGame, GameRun::landerGame),
                         [](const testing::TestParamInfo<std::int32_t>& info) {
                             // Gives the two instances readable names in place of the parameter's
                             // index.
                             return info.param == GameRun::memoryGame ? std::string("Memory") : std::string("Lander");
                         });

} // namespace
