// The card-matching game: a board of face-down pairs, previewed face up, then
// matched two cards at a time. Advanced only by the run's commands.
#pragma once

#include <cstdint>
#include <vector>

namespace bwk::arcade {

struct MemoryState {
    static constexpr std::int32_t maxLevel = 99999;
    static constexpr std::int32_t scoreCeiling = 2000000000;
    static constexpr double highlightSeconds = 0.5;
    static constexpr double largestStep = 0.25;

    std::vector<std::uint32_t> faces; // face number per card, row by row
    std::vector<bool> matched;        // per card: its pair has been found
    std::int32_t status = 0;          // 0 idle, 1 playing, 2 paused, 3 level complete, 4 game over
    std::int32_t level = 1;
    std::int32_t cols = 4;
    std::int32_t rows = 4;
    std::int32_t firstPick = -1;      // card open as the first of a pair
    std::int32_t secondPick = -1;     // second card of a mismatched pair still open
    std::int32_t moves = 0;           // second picks on this board
    std::int32_t pairsFound = 0;
    std::int32_t cursor = 0;          // keyboard cursor card
    std::int32_t misses = 0;
    std::int32_t streak = 0;          // matches in a row
    std::int32_t score = 0;
    std::int32_t levelStartScore = 0;
    std::int32_t lastResult = 0;      // 1 match, -1 miss, 0 none yet
    std::int32_t lastPairFirst = -1;
    std::int32_t lastPairSecond = -1;
    double elapsed = 0.0;             // seconds played on this board
    double hideAt = 0.0;              // elapsed time at which a mismatched pair turns back
    double feedback = 0.0;            // seconds left of the last pair's highlight

    // Deals a board for the current level, shuffled with value (0 counts as 1).
    void dealBoard(std::uint32_t value, std::uint8_t newStatus);
    // One pick; false when not allowed, and then nothing changes.
    bool pickCard(std::int32_t index);
    // Advances the game by dt seconds (clamped to [0, 0.25]) while it plays.
    void update(double dt);

    bool isPreviewing() const;
    std::int32_t missesAllowed() const;
    std::int32_t pairCount() const;

    // Seconds the cards are shown at the start of a board, and seconds a
    // mismatched pair stays open, on the current level.
    double previewTime() const;
    double openPairTime() const;
};

} // namespace bwk::arcade
