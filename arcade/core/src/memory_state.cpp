/*
 * Deals a board and plays it by picks and elapsed time. The caller sets level and levelStartScore,
 * then dealBoard() resets everything else for the board. pickCard() judges and scores a pair at
 * once and can complete the level, while update() moves the clock that ends the preview and turns
 * a mismatched pair back, and only there can the game be lost.
 */
#include "bwk/arcade/memory_state.h"

#include "bwk/arcade/game_run.h"

#include <algorithm>
#include <utility>

namespace bwk::arcade {
namespace {

struct BoardSize {
    std::int32_t fromLevel;
    std::int32_t cols;
    std::int32_t rows;
};

// Board size by level: each row applies from its level on.
constexpr BoardSize boardSizes[] = {
    {11, 6, 6},
    {7, 6, 5},
    {4, 6, 4},
    {2, 5, 4},
    {1, 4, 4},
};

BoardSize boardSizeFor(std::int32_t level)
{
    // Rows run from the highest level down, so the first match wins: level 5 passes 11 and 7 and
    // takes 6 x 4. Each size has an even number of cards, as dealing pairs requires.
    for (const BoardSize& size : boardSizes)
        if (level >= size.fromLevel)
            return size;
    return boardSizes[std::size(boardSizes) - 1];
}

std::int32_t extraAllowance(std::int32_t level)
{
    return std::min(level / 4, 4);
}

} // namespace

void MemoryState::dealBoard(std::uint32_t value, std::uint8_t newStatus)
{
    const BoardSize size = boardSizeFor(level);
    cols = size.cols;
    rows = size.rows;
    const std::uint32_t cards = static_cast<std::uint32_t>(cols * rows);
    const std::uint32_t pairs = cards / 2;
    faces.resize(cards);
    matched.assign(cards, false);
    // Gives each face to exactly two cards: with 16 cards, 0 to 7 twice.
    for (std::uint32_t j = 0; j < cards; ++j)
        faces[j] = j % pairs;

    std::uint32_t g = value != 0 ? value : 1;
    // Fisher-Yates shuffle from the last card down. The order of draws and swaps is part of
    // replay: changing it changes the board of every logged run.
    for (std::uint32_t i = cards - 1; i >= 1; --i) {
        g = lcgNext(g);
        std::swap(faces[i], faces[g % (i + 1)]);
    }

    score = levelStartScore;
    firstPick = secondPick = lastPairFirst = lastPairSecond = -1;
    lastResult = misses = streak = pairsFound = cursor = moves = 0;
    feedback = hideAt = elapsed = 0.0;
    status = newStatus;
}

bool MemoryState::pickCard(std::int32_t index)
{
    if (status != 1)
        return false;
    if (previewTime() > elapsed)
        return false;
    if (index < 0 || index >= static_cast<std::int32_t>(faces.size()))
        return false;
    if (matched[static_cast<std::size_t>(index)])
        return false;
    // The open card cannot be paired with itself.
    if (index == firstPick)
        return false;
    // A mismatched pair blocks further picks until update() turns it back.
    if (secondPick != -1)
        return false;

    cursor = index;
    if (firstPick == -1) {
        firstPick = index;
        return true;
    }

    ++moves;
    feedback = highlightSeconds;
    secondPick = index;
    // Kept separately because a match clears firstPick and secondPick below.
    lastPairFirst = firstPick;
    lastPairSecond = index;

    if (faces[static_cast<std::size_t>(firstPick)] == faces[static_cast<std::size_t>(index)]) {
        lastResult = 1;
        matched[static_cast<std::size_t>(firstPick)] = true;
        matched[static_cast<std::size_t>(index)] = true;
        ++pairsFound;
        firstPick = secondPick = -1;
        // The streak counts earlier matches only: the third in a row on level 3 earns 100 + 20 +
        // 50 = 170.
        const std::int64_t gain = 100 + 10 * (std::int64_t{level} - 1) + 25 * std::min(streak, 4);
        ++streak;
        score = static_cast<std::int32_t>(std::min<std::int64_t>(score + gain, scoreCeiling));
        if (pairsFound == pairCount()) {
            status = 3;
            // A faultless level 1 earns 200 + 50 * 8 = 600. Misses stay below missesAllowed()
            // here, so the bonus is at least 50.
            const std::int64_t bonus = 200 + 50 * (std::int64_t{extraAllowance(level)} + pairCount() - misses);
            score = static_cast<std::int32_t>(std::min<std::int64_t>(score + bonus, scoreCeiling));
        }
    } else {
        ++misses;
        lastResult = -1;
        streak = 0;
        hideAt = elapsed + openPairTime();
    }
    return true;
}

void MemoryState::update(double dt)
{
    if (status != 1)
        return;
    // Written so that NaN counts as 0.
    const double d = dt > largestStep ? largestStep : (dt > 0.0 ? dt : 0.0);
    feedback = std::max(feedback - d, 0.0);
    elapsed += d;
    if (secondPick != -1 && elapsed >= hideAt) {
        firstPick = secondPick = -1;
        // Tested only when the pair turns back, so the last mismatch is still shown for its full
        // time. Level 1 ends at 8 + 0 + 4 = 12 misses.
        if (misses >= missesAllowed())
            status = 4;
    }
}

bool MemoryState::isPreviewing() const
{
    return status == 1 && elapsed < previewTime();
}

std::int32_t MemoryState::missesAllowed() const
{
    return pairCount() + extraAllowance(level) + 4;
}

std::int32_t MemoryState::pairCount() const
{
    return static_cast<std::int32_t>(faces.size() / 2);
}

double MemoryState::previewTime() const
{
    // Falls by 0.1 s per level, from 2.8 s to the floor of 1.2 s around level 17.
    return std::max(2.8 - 0.1 * static_cast<double>(level - 1), 1.2);
}

double MemoryState::openPairTime() const
{
    // Reaches its floor of 0.6 s around level 15.
    return std::max(0.95 - 0.025 * static_cast<double>(level - 1), 0.6);
}

} // namespace bwk::arcade
