// Generated game runs for the replay corpus and the benchmark: simple pilots
// that play the games through GameRun::recordAndApply, driven by a seeded
// generator, so that the same seeds always give the same runs.
#pragma once

#include "bwk/arcade/game_run.h"

#include <cstdint>

namespace bwk::arcade::rungen {

// splitmix64.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t next();
    // Uniform in [0, n), n > 0.
    std::uint32_t below(std::uint32_t n);
    // True with the given chance in percent.
    bool chance(std::uint32_t percent);

private:
    std::uint64_t state;
};

// A lander run flown until it has simulated targetFrames frames (at most the
// frame limit): control changes every few frames, a retry after each crash,
// the next mission after each landing (a retry after the sixth). noise is the
// chance in percent of a random control change at each decision.
GameRun flyLander(std::uint32_t seed, std::uint32_t targetFrames, std::uint32_t noise, Random& random);

// A memory run of about the given number of picks; skill is the chance in
// percent that a second pick is the matching card.
GameRun playMemory(std::uint32_t seed, std::uint32_t picks, std::uint32_t skill, Random& random);

// A run fed random commands (valid or not) through recordAndApply.
GameRun playRandom(std::int32_t kind, std::uint32_t seed, std::uint32_t commands, Random& random);

} // namespace bwk::arcade::rungen
