// Effect synthesiser throughput: one second of 48 kHz output per iteration
// with a fixed number of voices kept sounding (the longest effect, queued
// again as it ends), reported as a multiple of real time.
#include "bwk/arcade/sound_synth.h"

#include <benchmark/benchmark.h>

namespace {

using bwk::arcade::SoundSynth;

void BM_SynthRealTimeMultiple(benchmark::State& state)
{
    const auto voices = static_cast<int>(state.range(0));
    constexpr int rate = 48000;
    constexpr int effectFrames = 43200; // the crash effect lasts 0.9 s
    SoundSynth synth;
    synth.prepare(rate);
    synth.scene = 7;
    int frame = 0;
    float sink = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < rate; ++i, ++frame) {
            if (frame % effectFrames == 0)
                for (int v = 0; v < voices; ++v)
                    synth.queueEffect(bwk::arcade::effect::crash);
            float left = 0.0f;
            float right = 0.0f;
            synth.renderFrame(left, right);
            sink += left + right;
        }
    }
    benchmark::DoNotOptimize(sink);
    // Seconds of sound made per second of work.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthRealTimeMultiple)->Arg(3)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
