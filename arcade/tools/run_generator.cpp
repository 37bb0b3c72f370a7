/*
 * Plays lander and memory games by issuing commands to a GameRun, which records them as it goes.
 * The lander and memory players loop on the game's status: they choose a command from the current
 * state, let some frames pass, and look again, while the random player ignores the state and also
 * sends commands the game may refuse. Every random choice comes from the caller's generator, so
 * adding, removing or reordering a draw changes the rest of that run and later runs that share the
 * generator.
 */
#include "run_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bwk::arcade::rungen {

// This is SplitMix64: the state is a plain counter with an odd step and only the output is mixed,
// so any seed works, zero included.
std::uint64_t Random::next()
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1; n must not be zero.
std::uint32_t Random::below(std::uint32_t n)
{
    return static_cast<std::uint32_t>(next() % n);
}

// Uses up one draw even for 0, which is never true, and 100, which always is.
bool Random::chance(std::uint32_t percent)
{
    return below(100) < percent;
}

namespace {

// Advances frame by frame, as the window does; stops early when the game
// stops playing or the run reaches limit frames.
void advance(GameRun& run, std::uint32_t count, std::uint32_t limit)
{
    for (std::uint32_t i = 0; i < count && run.frames < limit; ++i)
        if (!run.recordAndApply(command::advance, 1))
            return;
}

// Flies fast towards the pad at a safe height over the ground in between,
// then brakes down onto it, upright at the end.
std::int32_t pilotBits(const LanderState& lander)
{
    const LanderMission& m = lander.mission();
    const double dx = m.padX - lander.x;
    const double tilt = m.maxTiltDeg * 3.141592653589793 / 180.0;
    // The margin keeps the lander well inside the pad edges: a pad 100 wide counts only while |dx|
    // is below 24.
    const bool overPad = std::abs(dx) < m.padWidth * 0.5 - 26.0;
    // y grows downwards, so height is positive above the ground.
    const double height = lander.groundHeight(lander.x) - (lander.y + 18.0);

    // Speed falls off in proportion to distance; the cap of 35 applies beyond about 233 units.
    const double wantVX = std::clamp(dx * 0.15, -35.0, 35.0);
    // Close to the pad the lean is held to 60% of the mission's tilt limit, so that touchdown
    // stays within it.
    const double maxAngle = overPad && height < 40.0 ? 0.6 * tilt : 0.7;
    const double wantAngle = std::clamp((wantVX - lander.vx) * 0.05 - lander.currentWind() / 40.0, -maxAngle, maxAngle);
    std::int32_t bits = 0;
    // The dead band of 0.012 either side stops the controls from flipping every time the angle
    // crosses its target.
    if (lander.angle < wantAngle - 0.012)
        bits |= 2;
    else if (lander.angle > wantAngle + 0.012)
        bits |= 1;

    double top;
    if (overPad) {
        top = lander.groundHeight(lander.x);
    } else {
        // Finds the highest ground, which is the smallest y, between lander and pad. The two ends
        // are sampled separately because terrain points need not lie there.
        const double low = std::min(lander.x, m.padX) - 30.0;
        const double high = std::max(lander.x, m.padX) + 30.0;
        top = std::min(lander.groundHeight(low), lander.groundHeight(high));
        for (const TerrainPoint& p : lander.terrain)
            if (p.x >= low && p.x <= high)
                top = std::min(top, p.y);
        top -= 30.0;
    }
    const double clearance = top - (lander.y + 18.0);
    // Braking curve v = sqrt(2 * 9 * distance): a clearance of 50 asks for 30, allowed over the
    // pad but cut to 25 on the way. Below the wanted clearance it asks for a climb.
    double wantVY = clearance > 0.0 ? std::sqrt(18.0 * clearance) : -5.0;
    wantVY = std::min(wantVY, overPad ? 60.0 : 25.0);
    // The curve reaches zero at the ground, so this floor keeps the lander descending until it
    // touches down.
    if (overPad)
        wantVY = std::max(wantVY, 0.5 * m.maxVSpeed);
    if (lander.vy > wantVY)
        bits |= 4;
    return bits;
}

} // namespace

GameRun flyLander(std::uint32_t seed, std::uint32_t targetFrames, std::uint32_t noise, Random& random)
{
    GameRun run(GameRun::landerGame, seed);
    const std::uint32_t limit = std::min(targetFrames, GameRun::frameLimit);
    run.recordAndApply(random.chance(80) ? command::start : command::retry, 0);
    while (run.frames < limit && run.replayValid) {
        switch (run.lander.status) {
        case 1: {
            std::int32_t bits = pilotBits(run.lander);
            // Noise is the percentage of decisions replaced by any mix of the three control bits.
            if (random.chance(noise))
                bits = static_cast<std::int32_t>(random.below(8));
            run.setControls(bits);
            // Controls are usually held for 1 to 8 frames, and now and then for up to 60.
            advance(run, 1 + random.below(random.chance(3) ? 60 : 8), limit);
            break;
        }
        case 3:
            run.recordAndApply(run.lander.missionIndex < 5 && random.chance(90) ? command::nextLevel : command::retry, 0);
            break;
        default:
            run.recordAndApply(command::retry, 0);
            break;
        }
    }
    return run;
}

GameRun playMemory(std::uint32_t seed, std::uint32_t picks, std::uint32_t skill, Random& random)
{
    GameRun run(GameRun::memoryGame, seed);
    const std::uint32_t limit = GameRun::frameLimit;
    run.recordAndApply(random.chance(85) ? command::start : command::retry, 0);
    // Only an attempted pick counts towards picks; level changes, retries and waiting do not.
    for (std::uint32_t pick = 0; pick < picks && run.frames < limit;) {
        MemoryState& memory = run.memory;
        if (memory.status == 3) {
            run.recordAndApply(random.chance(90) ? command::nextLevel : command::retry, 0);
            continue;
        }
        if (memory.status == 4) {
            if (random.chance(30))
                break;
            run.recordAndApply(command::retry, 0);
            continue;
        }
        // No card is picked during the preview or while two are already chosen; time has to pass
        // first.
        if (memory.isPreviewing() || memory.secondPick != -1) {
            advance(run, 1 + random.below(30), limit);
            continue;
        }
        std::vector<std::int32_t> open;
        for (std::size_t i = 0; i < memory.faces.size(); ++i)
            if (!memory.matched[i] && static_cast<std::int32_t>(i) != memory.firstPick)
                open.push_back(static_cast<std::int32_t>(i));
        std::int32_t card = open[random.below(static_cast<std::uint32_t>(open.size()))];
        // Skill is the percentage of second picks that look up the matching card; the others are
        // random and may still match by luck.
        if (memory.firstPick != -1 && random.chance(skill)) {
            for (std::int32_t i : open)
                if (memory.faces[static_cast<std::size_t>(i)] == memory.faces[static_cast<std::size_t>(memory.firstPick)])
                    card = i;
        }
        if (random.chance(3))
            run.recordAndApply(command::pick, static_cast<std::uint16_t>(random.below(40))); // often refused
        else
            run.recordAndApply(command::pick, static_cast<std::uint16_t>(card));
        ++pick;
        advance(run, random.below(25), limit);
    }
    return run;
}

GameRun playRandom(std::int32_t kind, std::uint32_t seed, std::uint32_t commands, Random& random)
{
    GameRun run(kind, seed);
    for (std::uint32_t i = 0; i < commands; ++i) {
        const auto type = static_cast<std::uint8_t>(random.below(7));
        std::uint16_t arg = 0;
        switch (random.below(4)) {
        case 0: arg = static_cast<std::uint16_t>(random.below(8)); break;
        case 1: arg = static_cast<std::uint16_t>(random.below(40)); break;
        case 2: arg = static_cast<std::uint16_t>(random.below(700)); break;
        default: break;
        }
        // Mostly splits a long advance into single-frame steps; otherwise the whole count goes
        // into one command.
        if (type == command::advance && arg > 0 && random.chance(70))
            advance(run, arg, GameRun::frameLimit);
        else
            run.recordAndApply(type, arg);
    }
    return run;
}

} // namespace bwk::arcade::rungen
