// selftest-bench: the time of the self-test's 400-block offline render (the
// player's audio callback plus the measurements, without the pause before it)
// against a bare loop that calls the same instrument's processBlock directly
// with the same two notes. Prints both medians and their ratio; not a test.
//
// Usage: selftest-bench [bundle-or-module-path, empty for the standard fixture] [rounds]

#include "InstrumentLoader.h"
#include "SelfTest.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
    // Callers keep raw ticks and convert just the difference, so every duration in the report
    // comes from the same high-resolution clock.
    double secondsSince (juce::int64 startTicks)
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    }

    /** Times the self-test's render loop from its first block to its last measurement. */
    class RenderTimer final : public SelfTestRenderListener
    {
    public:
        void renderStarting() override              { start = juce::Time::getHighResolutionTicks(); }
        void callbackStarting (int) override        { callbackStart = juce::Time::getHighResolutionTicks(); }
        // Sums over the whole render and is not reset by renderStarting, so one timer object
        // serves one render.
        void callbackFinished (int) override        { callbackSeconds += secondsSince (callbackStart); }
        void renderFinished() override              { seconds = secondsSince (start); }

        juce::int64 start = 0, callbackStart = 0;
        double seconds = 0.0, callbackSeconds = 0.0;
    };

    // Feeds the self-test's two notes straight into processBlock. Preparing, reserving memory and
    // releasing stay outside the timed span.
    double bareRender (juce::AudioProcessor& instrument)
    {
        instrument.setPlayConfigDetails (0, 2, 48000.0, 256);
        instrument.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Reserves event storage up front, so that addEvent need not allocate inside the timed
        // loop.
        midi.ensureSize (256);
        auto start = juce::Time::getHighResolutionTicks();

        for (int block = 0; block < 400; ++block)
        {
            // The instrument writes into this same buffer, and a note left in midi would be played
            // again in the next block.
            buffer.clear();
            midi.clear();

            // The raw message is a note-off for channel 1, note 0x30 = 48, the note struck in
            // block 0. Block 240 begins at sample 240 * 256 = 61440, or 1.28 s into a render of
            // about 2.13 s.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.7f), 0);
            else if (block == 240)
                midi.addEvent (juce::MidiMessage (0x80, 0x30, 0x00), 0);

            instrument.processBlock (buffer, midi);
        }

        auto seconds = secondsSince (start);
        instrument.releaseResources();
        return seconds;
    }

    // Takes a copy because sorting reorders it. The vector must not be empty; 11 values give index
    // 5, the sixth smallest, and an even count gives the upper of the two middle values.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
}

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the formats and the instrument that need
    // JUCE running.
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::String given (argc > 1 ? argv[1] : "");
    const juce::File path (given.isNotEmpty() ? given
                                              : juce::String (NUVOMA_INSTRUMENTS_DIR_W) + "\\standard\\Nuvoma2.vst3");
    // Text that is no number reads as 0 and is raised to 1, so the medians below have at least one
    // value.
    const int rounds = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 11;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    auto instrument = loadInstrument (formats, path, error);

    if (instrument == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", path.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return 1;
    }

    std::vector<double> selfTestTimes, callbackTimes, bareTimes;

    // Both renders run in every round, so that a slow spell of the machine tends to fall on both
    // sides of the ratio.
    for (int round = 0; round < rounds; ++round)
    {
        bareTimes.push_back (bareRender (*instrument));

        RenderTimer timer;
        renderTestNote (*instrument, &timer);
        selfTestTimes.push_back (timer.seconds);
        callbackTimes.push_back (timer.callbackSeconds);
    }

    const auto selfTest = median (selfTestTimes);
    const auto bare = median (bareTimes);
    std::printf ("rounds %d, 400 blocks of 256 samples at 48000 Hz\n", rounds);
    std::printf ("self-test render  median %.3f ms (min %.3f ms)\n", selfTest * 1000.0,
                 *std::min_element (selfTestTimes.begin(), selfTestTimes.end()) * 1000.0);
    std::printf ("  of which callbacks median %.3f ms\n", median (callbackTimes) * 1000.0);
    std::printf ("bare processBlock median %.3f ms (min %.3f ms)\n", bare * 1000.0,
                 *std::min_element (bareTimes.begin(), bareTimes.end()) * 1000.0);
    std::printf ("ratio %.3f\n", selfTest / bare);
    return 0;
}
