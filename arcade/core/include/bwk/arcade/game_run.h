// One deterministic play-through of one game: its seed, generator, the state
// of both games (only the one of its kind is used), the frame count and the
// input log. Every change goes through apply(); a run is reproduced exactly
// by a new run of the same kind and seed that applies the logged commands,
// with the same bits on every build (see portable_trig.h for why).
#pragma once

#include "bwk/arcade/lander_state.h"
#include "bwk/arcade/memory_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bwk::arcade {

// Command types of apply() and of the input log.
namespace command {
constexpr std::uint8_t advance = 0;   // argument: frames, 1 to 600
constexpr std::uint8_t pick = 1;      // argument: card index, below 36
constexpr std::uint8_t controls = 2;  // argument: bits 1 left, 2 right, 4 thrust
constexpr std::uint8_t nextLevel = 3; // argument 0
constexpr std::uint8_t retry = 4;     // argument 0
constexpr std::uint8_t start = 5;     // argument 0
} // namespace command

// One record of the input log, as it travels on the wire: no padding.
struct InputRecord {
    std::uint8_t type;
    std::uint8_t argLow;
    std::uint8_t argHigh; // the argument is a little-endian uint16

    std::uint16_t argument() const { return static_cast<std::uint16_t>(argLow | (argHigh << 8)); }
};
static_assert(sizeof(InputRecord) == 3, "InputRecord is a packed 3-byte wire record");

// x -> x * 1664525 + 1013904223 (mod 2^32).
constexpr std::uint32_t lcgNext(std::uint32_t x)
{
    return x * 1664525u + 1013904223u;
}

struct GameRun {
    static constexpr std::int32_t memoryGame = 0;
    static constexpr std::int32_t landerGame = 1;
    static constexpr std::uint32_t frameLimit = 216000;   // one hour at 60 frames per second
    static constexpr std::uint16_t maxAdvance = 600;      // frames in one advance command
    static constexpr std::size_t maxLogBytes = 0x60000;   // 131072 records
    static constexpr double frameSeconds = 0.016666666666666666;

    // A new idle run; kind 1 is the lander game, any other kind the memory
    // game. Seed 0 becomes 1.
    GameRun(std::int32_t kind, std::uint32_t seed);

    // A fresh run in place, logging a start when autostart is set.
    void reset(std::uint32_t seed, bool autostart);
    // Applies one command without logging it; false means refused. A refused
    // command changes nothing, except that an advance keeps the frames that
    // ran before the game stopped playing.
    bool apply(std::uint8_t type, std::uint16_t arg);
    // Applies the command and, when accepted and recording, logs it. An advance
    // refused after running some frames clears replayValid (they are not logged).
    bool recordAndApply(std::uint8_t type, std::uint16_t arg);
    // Logs a change of the lander's control bits (0 to 7) while flying.
    void setControls(std::int32_t bits);

    // Status of the active game: 0 idle, 1 playing, 2 paused, 3 level
    // complete (landed), 4 game over (crashed).
    std::int32_t gameStatus() const;
    bool isLevelComplete() const;
    bool isRunOver() const;
    bool runFinishedWithScore() const;
    std::int32_t runScore() const;
    // Memory: the level; lander: the mission number, 1 to 6.
    std::int32_t runLevel() const;

    std::int32_t kind;
    MemoryState memory;
    LanderState lander;
    std::uint32_t seed;
    std::uint32_t rngState;
    std::uint32_t frames;
    bool replayValid;
    bool recording;
    std::vector<std::uint8_t> inputLog; // consecutive 3-byte InputRecords
};

// 32-bit FNV-1a over the log bytes, exclusive-or the seed.
std::uint32_t runFingerprint(const std::uint8_t* log, std::size_t size, std::uint32_t seed);
std::uint32_t runFingerprint(const GameRun& run);

} // namespace bwk::arcade
