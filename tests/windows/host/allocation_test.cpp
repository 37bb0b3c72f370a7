// The real-time path allocates nothing: the self-test's offline render of the
// fixture instruments, loaded in process through the toolkit's VST3 hosting,
// counted around each call of the player's audio callback after the first
// block; and the clock and latch operations that the audio and MIDI threads run.

#include "InstrumentLoader.h"
#include "LatchState.h"
#include "Player.h"
#include "SelfTest.h"
#include "TestSupport.h"
#include "shared/allocation_counter.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    /** Counts the allocations of every callback after the first. */
    class CallbackAllocations final : public SelfTestRenderListener
    {
    public:
        void callbackStarting (int block) override
        {
            if (block > 0)
                test::startCounting (GetCurrentThreadId());
        }

        void callbackFinished (int block) override
        {
            if (block > 0)
                perBlock[(size_t) block] = test::stopCounting().allocations;
        }

        std::array<long, 400> perBlock {};
    };

    class RealTimeRender : public testing::TestWithParam<const wchar_t*> {};

    void escape (void* pointer)
    {
        asm volatile ("" : : "g" (pointer) : "memory");
    }
}

TEST (RealTimePath, TheCounterSeesOperatorNewAndHeapBlocks)
{
    // Each allocation escapes, so that the compiler cannot elide it.
    test::startCounting (GetCurrentThreadId());
    auto* number = new int (1);
    escape (number);
    delete number;
    EXPECT_EQ (test::stopCounting().allocations, 1) << "operator new";

    test::startCounting (GetCurrentThreadId());
    juce::HeapBlock<float> block (64);
    escape (block.get());
    EXPECT_EQ (test::stopCounting().allocations, 1) << "heap block";

    juce::MidiBuffer midi;
    test::startCounting (GetCurrentThreadId());
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    EXPECT_GE (test::stopCounting().allocations, 1) << "MIDI buffer";
}

TEST_P (RealTimeRender, TheAudioCallbackAllocatesNothingAfterTheFirstBlock)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    auto instrument = loadInstrument (formats, juce::File (juce::String (test::instrumentBundle (GetParam()).c_str())), error);
    ASSERT_NE (instrument, nullptr) << error;

    CallbackAllocations counting;
    auto measured = renderTestNote (*instrument, &counting);
    EXPECT_GT (measured.peak, 1.0e-6);
    EXPECT_GT (measured.rightSum, 1.0e-8);

    long total = 0;
    std::string blocks;

    for (size_t b = 1; b < counting.perBlock.size(); ++b)
    {
        total += counting.perBlock[b];

        if (counting.perBlock[b] != 0)
            blocks += " " + std::to_string (b) + ":" + std::to_string (counting.perBlock[b]);
    }

    EXPECT_EQ (total, 0) << "allocations in blocks" << blocks;
}

INSTANTIATE_TEST_SUITE_P (SelfTestRender, RealTimeRender, testing::Values (L"standard", L"mono"),
                          [] (const auto& info) { return test::narrow (info.param); });

TEST (RealTimePath, ClockQueriesAndLatchProcessingAllocateNothing)
{
    HostClock clock;
    LatchState latch {};
    latch.enabled = true;
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, 0.5f).withTimeStamp (1.0);
    const auto noteOff = juce::MidiMessage::noteOff (1, 60).withTimeStamp (2.0);
    const auto controller = juce::MidiMessage::controllerEvent (3, 123, 0);
    double ppq = 0.0;
    int passed = 0;

    test::startCounting (GetCurrentThreadId());

    for (int i = 0; i < 100; ++i)
    {
        clock.samplePosition += 256;
        ppq += clock.getPosition()->getPpqPosition().orFallback (0.0);

        for (auto* m : { &noteOn, &noteOff, &controller })
            passed += latch.process (*m).has_value() ? 1 : 0;

        passed += latch.isLatched (60) ? 1 : 0;
    }

    EXPECT_EQ (test::stopCounting().allocations, 0);
    EXPECT_GT (ppq, 0.0);
    EXPECT_EQ (passed, 250);   // note-ons and controllers pass; every other strike leaves 60 latched
}
