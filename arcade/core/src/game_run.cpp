/*
 * Carries out commands on the active game and keeps the log that can replay them. New input enters
 * through recordAndApply(), which has apply() check and perform the command, then appends it to
 * the log or merges it into the last record; setControls() and an autostarting reset() go the same
 * way. The generator moves one step for each memory board that a command deals, so the order of
 * commands decides the boards, while the lander game draws nothing from it.
 */
#include "bwk/arcade/game_run.h"

#include <algorithm>

namespace bwk::arcade {
namespace {

// A board value: the next generator state, or 1 when that is 0.
std::uint32_t drawBoardValue(GameRun& run)
{
    // A state of 0 is stored as it is and only the returned value becomes 1, so the sequence
    // itself runs on unchanged.
    run.rngState = lcgNext(run.rngState);
    return run.rngState != 0 ? run.rngState : 1;
}

// Both games as a new or reset run has them; rngState must be set.
void setUpGames(GameRun& run)
{
    // dealBoard() reads level and levelStartScore but does not reset them; the fresh object puts
    // them back to 1 and 0.
    run.memory = MemoryState{};
    // The idle board uses the current state without advancing it. With seed 1 that is 1015568748,
    // and the first start then draws the state after it.
    run.memory.dealBoard(run.rngState != 0 ? run.rngState : 1, 0);
    run.lander.setupMission(0, 0, false);
}

// Returns a reference, so the loop in apply() sees a status that an update has just changed.
std::int32_t& activeStatus(GameRun& run)
{
    return run.kind == GameRun::landerGame ? run.lander.status : run.memory.status;
}

} // namespace

// rngState is computed from the member seed, already corrected from 0; this relies on seed being
// declared before rngState.
GameRun::GameRun(std::int32_t runKind, std::uint32_t runSeed)
    : kind(runKind == landerGame ? landerGame : memoryGame),
      seed(runSeed != 0 ? runSeed : 1),
      rngState(lcgNext(seed)),
      frames(0),
      replayValid(true),
      recording(true)
{
    setUpGames(*this);
}

void GameRun::reset(std::uint32_t newSeed, bool autostart)
{
    replayValid = true;
    seed = newSeed != 0 ? newSeed : 1;
    frames = 0;
    inputLog.clear();
    rngState = lcgNext(seed);
    setUpGames(*this);
    // Goes through the log, so while recording the start is its first record.
    if (autostart)
        recordAndApply(command::start, 0);
}

bool GameRun::apply(std::uint8_t type, std::uint16_t arg)
{
    const bool isLander = kind == landerGame;
    switch (type) {
    case command::advance: {
        // An advance that would pass the limit is refused whole: at frame 215990, 10 more frames
        // are accepted and 11 run none.
        if (arg < 1 || arg > maxAdvance || frames + arg > frameLimit)
            return false;
        std::int32_t& status = activeStatus(*this);
        for (std::uint16_t i = 0; i < arg; ++i) {
            // Checked before each frame, not after it. If the game ends in the 10th of 10 frames
            // the advance is accepted; if it ends in the 4th, it is refused with 4 frames counted.
            if (status != 1)
                return false;
            if (isLander)
                lander.update(frameSeconds);
            else
                memory.update(frameSeconds);
            ++frames;
        }
        return true;
    }
    case command::pick:
        // 36 is the largest board; pickCard() checks against the size actually dealt.
        return !isLander && arg < 36 && memory.pickCard(arg);
    case command::controls:
        if (!isLander || arg > 7 || lander.status != 1)
            return false;
        lander.left = (arg & 1) != 0;
        lander.right = (arg & 2) != 0;
        lander.thrust = (arg & 4) != 0;
        return true;
    case command::nextLevel:
        if (arg != 0 || activeStatus(*this) != 3)
            return false;
        if (isLander) {
            if (lander.missionIndex >= 5)
                return false;
            // Must come before setupMission(), which sets the score back to the banked one.
            lander.bankedScore = lander.score;
            lander.setupMission(lander.missionIndex + 1, 1, true);
        } else {
            const std::uint32_t value = drawBoardValue(*this);
            // Level and start score are set before the deal, because dealBoard() takes the board
            // size and the score from them.
            memory.level = std::min(memory.level + 1, MemoryState::maxLevel);
            memory.levelStartScore = memory.score;
            memory.dealBoard(value, 1);
        }
        return true;
    case command::retry:
        if (arg != 0)
            return false;
        // Allowed in every status, even idle. The score returns to its value at the start of the
        // mission or board, and the memory game gets a newly drawn board.
        if (isLander)
            lander.setupMission(lander.missionIndex, 1, true);
        else
            memory.dealBoard(drawBoardValue(*this), 1);
        return true;
    case command::start:
        if (arg != 0 || activeStatus(*this) != 0)
            return false;
        if (isLander) {
            lander.status = 1;
        } else {
            const std::uint32_t value = drawBoardValue(*this);
            memory.level = 1;
            memory.score = memory.levelStartScore = 0;
            memory.dealBoard(value, 1);
        }
        return true;
    default:
        return false;
    }
}

bool GameRun::recordAndApply(std::uint8_t type, std::uint16_t arg)
{
    const std::uint32_t framesBefore = frames;
    if (!apply(type, arg)) {
        // A refused advance may have run some frames; they are not logged, so
        // the log no longer reproduces the run.
        if (recording && frames != framesBefore)
            replayValid = false;
        return false;
    }
    if (!recording)
        return true;
    // The command has already taken effect but cannot be logged, so the log no longer matches the
    // run. This also holds for an advance that could have been merged.
    if (inputLog.size() >= maxLogBytes) {
        replayValid = false;
        return true;
    }
    const std::size_t size = inputLog.size();
    // Records are 3 bytes each, so size - 3 is the type of the last one. After a logged 400, an
    // advance of 150 rewrites it to 550 (bytes 0x26, 0x02); a further 100 would exceed 600 and
    // gets its own record.
    if (type == command::advance && size >= 3 && inputLog[size - 3] == command::advance) {
        const std::uint32_t merged = (inputLog[size - 2] | (inputLog[size - 1] << 8)) + std::uint32_t{arg};
        if (merged <= maxAdvance) {
            inputLog[size - 2] = static_cast<std::uint8_t>(merged & 0xFF);
            inputLog[size - 1] = static_cast<std::uint8_t>(merged >> 8);
            return true;
        }
    }
    inputLog.push_back(type);
    inputLog.push_back(static_cast<std::uint8_t>(arg & 0xFF));
    inputLog.push_back(static_cast<std::uint8_t>(arg >> 8));
    return true;
}

void GameRun::setControls(std::int32_t bits)
{
    if (kind != landerGame || lander.status != 1 || bits < 0 || bits > 7)
        return;
    // Same bit layout as in apply(); unchanged controls add no record.
    const std::int32_t current = (lander.left ? 1 : 0) + (lander.right ? 2 : 0) + (lander.thrust ? 4 : 0);
    if (bits != current)
        recordAndApply(command::controls, static_cast<std::uint16_t>(bits));
}

std::int32_t GameRun::gameStatus() const
{
    return kind == landerGame ? lander.status : memory.status;
}

bool GameRun::isLevelComplete() const
{
    // Landing the last mission ends the run instead, since no next level can follow.
    return gameStatus() == 3 && !(kind == landerGame && lander.missionIndex == 5);
}

bool GameRun::isRunOver() const
{
    return gameStatus() == 4 || (kind == landerGame && lander.status == 3 && lander.missionIndex == 5);
}

bool GameRun::runFinishedWithScore() const
{
    return isRunOver() && runScore() > 0;
}

std::int32_t GameRun::runScore() const
{
    return kind == landerGame ? lander.score : memory.score;
}

std::int32_t GameRun::runLevel() const
{
    return kind == landerGame ? lander.missionIndex + 1 : memory.level;
}

std::uint32_t runFingerprint(const std::uint8_t* log, std::size_t size, std::uint32_t seed)
{
    std::uint32_t h = 0x811C9DC5u;
    // The exclusive-or comes before the multiplication, which wraps modulo 2^32. An empty log
    // leaves the starting value.
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ log[i]) * 16777619u;
    return h ^ seed;
}

std::uint32_t runFingerprint(const GameRun& run)
{
    return runFingerprint(run.inputLog.data(), run.inputLog.size(), run.seed);
}

} // namespace bwk::arcade
