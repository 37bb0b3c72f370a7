// arcade-bench: replay speed of a full-hour lander run (216000 frames, with
// control changes every few frames), the longest run a log can hold.
#include "run_generator.h"

#include <benchmark/benchmark.h>

namespace {

using bwk::arcade::GameRun;

// Built on the first call and then shared, so generating the flight stays out of the timed loop;
// the fixed seeds give the same flight in each run of the benchmark.
const GameRun& hourLongFlight()
{
    static const GameRun run = [] {
        bwk::arcade::rungen::Random random(216000);
        return bwk::arcade::rungen::flyLander(0xA11CE, GameRun::frameLimit, 15, random);
    }();
    return run;
}

// Decodes three-byte records: a command, then a 16-bit argument with the low byte first, so 0x58,
// 0x02 gives 0x0258 = 600. Stops at the first refused record.
GameRun replay(const GameRun& recorded)
{
    GameRun run(recorded.kind, recorded.seed);
    run.recording = false;
    const std::vector<std::uint8_t>& log = recorded.inputLog;
    for (std::size_t i = 0; i + 2 < log.size(); i += 3)
        if (!run.apply(log[i], static_cast<std::uint16_t>(log[i + 1] | (log[i + 2] << 8))))
            break;
    return run;
}

void BM_ReplayHourLongLanderRun(benchmark::State& state)
{
    const GameRun& recorded = hourLongFlight();
    std::uint32_t frames = 0;
    for (auto _ : state) {
        GameRun run = replay(recorded);
        frames = run.frames;
        benchmark::DoNotOptimize(run.lander.x);
    }
    // A replay cut short would be timed as if it were a full hour, so it is reported as an error.
    if (frames != GameRun::frameLimit)
        state.SkipWithError("the replay did not reach the frame limit");
    state.counters["frames"] = frames;
    state.counters["records"] = static_cast<double>(recorded.inputLog.size() / 3);
    // Frames times iterations over elapsed time, inverted to give seconds per frame.
    state.counters["time_per_frame"] = benchmark::Counter(static_cast<double>(frames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplayHourLongLanderRun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
