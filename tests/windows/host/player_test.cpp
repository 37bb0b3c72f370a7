// The play-head clock and the stereo player in process: a small probe
// processor (mono or stereo) rendered through StereoPlayer against test devices
// of one, two or three channels, driven block by block as the self-test does.

#include "Player.h"
#include "StubProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    /** Writes a known ramp into each of its output channels and records the
        play-head position it sees at the start of every block. */
    class ProbeProcessor final : public test::StubProcessor
    {
    public:
        // The base class gets its bus list from the parameter, because bases are constructed
        // before the outputs member is set. The single bus "Out" is enabled from the start, so a
        // probe made with 1 has one output channel and one made with 2 has two.
        explicit ProbeProcessor (int numOutputs)
            : StubProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (numOutputs), true)),
              outputs (numOutputs)
        {
        }

        // Accepts no inputs and exactly the channel count given at construction. A mono probe
        // therefore refuses a stereo layout and stays mono, which the channel copy test depends
        // on.
        bool isBusesLayoutSupported (const BusesLayout& layout) const override
        {
            return layout.getMainInputChannels() == 0 && layout.getMainOutputChannels() == outputs;
        }

        // Records the position before filling the buffer, so each entry belongs to the start of
        // its block. The buffer must hold at least as many channels as the probe has outputs.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            auto* head = getPlayHead();
            auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
            // The two negative values tell failures apart: -1 means a position without a sample
            // time, -2 means no play head or no position at all. Neither can be mistaken for a
            // real position, which starts at 0.
            positionsSeen.push_back (position ? position->getTimeInSamples().orFallback (-1) : -2);

            // Channel, sample and block number all enter the value. Sample 9 of channel 1 in the
            // first block is 2 * 0.001 * 10 = 0.02, and sample 9 of channel 0 in the second block
            // is 0.01 + 1 = 1.01. The two channels of a stereo probe thus differ, and a stale
            // block is recognisable.
            for (int ch = 0; ch < getTotalNumOutputChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, (float) (ch + 1) * 0.001f * (float) (i + 1) + (float) blocks);

            // Counted after the fill, so the first block has offset 0.
            ++blocks;
        }


        const int outputs;
        int blocks = 0;
        // One entry per processBlock call, in call order. A test that starts the device again
        // clears it first to see just the new run.
        std::vector<juce::int64> positionsSeen;
    };

    /** A device that describes a format and is driven by hand. */
    class TestDevice final : public juce::AudioIODevice
    {
    public:
        // The format is fixed for the life of the object, so a test of a changed rate or block
        // size needs a second device. Starting it calls nothing back: the tests call the player's
        // callbacks themselves.
        TestDevice (double rate, int block, int numOutputs)
            : AudioIODevice ("Test", "Test"), sampleRate (rate), blockSize (block), outputs (numOutputs) {}

        juce::StringArray getOutputChannelNames() override       { return {}; }
        juce::StringArray getInputChannelNames() override        { return {}; }
        juce::Array<double> getAvailableSampleRates() override   { return { sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override      { return { blockSize }; }
        int getDefaultBufferSize() override                      { return blockSize; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override                                    {}
        bool isOpen() override                                   { return true; }
        void start (juce::AudioIODeviceCallback*) override       {}
        void stop() override                                     {}
        bool isPlaying() override                                { return false; }
        juce::String getLastError() override                     { return {}; }
        int getCurrentBufferSizeSamples() override               { return blockSize; }
        double getCurrentSampleRate() override                   { return sampleRate; }
        int getCurrentBitDepth() override                        { return 32; }
        // Sets one bit per active channel, from bit 0 upwards: two outputs give binary 11, one
        // output gives binary 1.
        juce::BigInteger getActiveOutputChannels() const override
        {
            juce::BigInteger bits;
            bits.setRange (0, outputs, true);
            return bits;
        }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override                 { return 0; }
        int getInputLatencyInSamples() override                  { return 0; }

        const double sampleRate;
        const int blockSize;
        const int outputs;
    };

    /** Output buffers of a block, prefilled with a value the player must overwrite. */
    struct Block
    {
        // In blocks of 256 samples the probe stays below 9 for its first nine blocks (at most 8 +
        // 0.512), so a 9 found in such a block afterwards means that the sample was not written.
        Block (int numChannels, int numSamples) : buffer (numChannels, numSamples)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 9.0f, numSamples);
        }

        // A negative numChannels passes all channels of the buffer. A smaller count imitates a
        // narrower device while the remaining channels stay readable, so a test can see whether
        // they were touched. The count must not exceed the buffer's channels.
        void render (StereoPlayer& player, int numChannels = -1)
        {
            auto* const* outputs = buffer.getArrayOfWritePointers();
            // No input channels are passed, and the empty context carries no host time.
            player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs,
                                                     numChannels < 0 ? buffer.getNumChannels() : numChannels,
                                                     buffer.getNumSamples(), {});
        }

        juce::AudioBuffer<float> buffer;
    };

    // Compares exactly, without a tolerance, because a copied channel must match sample for
    // sample. Both indices must be valid channels of the buffer.
    bool channelsEqual (const juce::AudioBuffer<float>& b, int a, int c)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (a, i) != b.getSample (c, i))
                return false;
        return true;
    }

    // Reuses one stereo block for the whole run, so the prefill holds for the first render alone.
    // It suits tests that look at the clock or at positionsSeen, not at the audio.
    void renderBlocks (StereoPlayer& player, int count, int numSamples = 256)
    {
        Block block (2, numSamples);

        for (int i = 0; i < count; ++i)
            block.render (player);
    }
}

//==============================================================================
TEST (HostClock, ReportsAFreeRunningFourFourTransport)
{
    HostClock clock;
    auto position = clock.getPosition();
    // Asserted rather than expected, since the lines below dereference the optional.
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getTimeInSamples(), 0);
    EXPECT_EQ (*position->getTimeInSeconds(), 0.0);
    EXPECT_EQ (*position->getPpqPosition(), 0.0);
    EXPECT_EQ (*position->getBpm(), 120.0);
    EXPECT_EQ (position->getTimeSignature()->numerator, 4);
    EXPECT_EQ (position->getTimeSignature()->denominator, 4);
    EXPECT_TRUE (position->getIsPlaying());

    // A plain transport leaves these fields off or unset, so a plug-in asking for loop points, bar
    // count or host time gets an empty optional instead of an invented value.
    EXPECT_FALSE (position->getIsRecording());
    EXPECT_FALSE (position->getIsLooping());
    EXPECT_FALSE (position->getLoopPoints().hasValue());
    EXPECT_FALSE (position->getFrameRate().hasValue());
    EXPECT_FALSE (position->getPpqPositionOfLastBarStart().hasValue());
    EXPECT_FALSE (position->getBarCount().hasValue());
    EXPECT_FALSE (position->getEditOriginTime().hasValue());
    EXPECT_FALSE (position->getHostTimeNs().hasValue());
    EXPECT_FALSE (clock.canControlTransport());
}

TEST (HostClock, TempoIsClampedAndNonFiniteValuesAreIgnored)
{
    struct Case { double set; double expected; };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // The cases cover both limits, values beyond them, a fraction that must survive unrounded, and
    // the non-finite values. Infinity has to be ignored, not clamped to 300.
    for (auto c : { Case { 10.0, 30.0 }, Case { 1000.0, 300.0 }, Case { 30.0, 30.0 }, Case { 300.0, 300.0 },
                    Case { 29.999, 30.0 }, Case { -5.0, 30.0 }, Case { 97.25, 97.25 },
                    Case { nan, 90.0 }, Case { inf, 90.0 }, Case { -inf, 90.0 } })
    {
        HostClock clock;
        // Starting from 90, which is neither the default 120 nor a limit, shows that an ignored
        // value keeps the previous tempo instead of resetting it.
        clock.setBpm (90.0);
        clock.setBpm (c.set);
        EXPECT_EQ (clock.bpm.load(), c.expected) << c.set;
        EXPECT_EQ (*clock.getPosition()->getBpm(), c.expected) << c.set;
    }
}

TEST (HostClock, QuarterNotesFollowTheTempo)
{
    HostClock clock;
    clock.setBpm (90.0);
    // 88200 samples at 44100 Hz are 2 seconds, and 2 * 90 / 60 gives 3 quarter notes. All three
    // numbers are exact in a double, so plain equality works.
    clock.samplePosition = 88200;
    clock.sampleRate = 44100.0;
    auto position = clock.getPosition();
    EXPECT_EQ (*position->getTimeInSeconds(), 2.0);
    EXPECT_EQ (*position->getPpqPosition(), 3.0);
}

//==============================================================================
TEST (StereoPlayer, After375BlocksAt48kTheClockIsAtTwoSecondsAndFourBeats)
{
    ProbeProcessor probe (2);
    StereoPlayer player;
    TestDevice device (48000.0, 256, 2);
    player.attachProcessor (&probe);
    player.audioDeviceAboutToStart (&device);

    // 375 * 256 = 96000 samples, which is 2 seconds at 48 kHz and 4 quarter notes at the default
    // 120 bpm.
    renderBlocks (player, 375);

    auto position = player.clock.getPosition();
    EXPECT_EQ (*position->getTimeInSamples(), 96000);
    EXPECT_EQ (*position->getTimeInSeconds(), 2.0);
    EXPECT_EQ (*position->getPpqPosition(), 4.0);

    // The instrument saw the position at the start of each block.
    ASSERT_EQ (probe.positionsSeen.size(), 375u);
    EXPECT_EQ (probe.positionsSeen.front(), 0);
    EXPECT_EQ (probe.positionsSeen[1], 256);
    // The last block starts one block before the final clock position: 374 * 256 = 95744, not
    // 96000.
    EXPECT_EQ (probe.positionsSeen.back(), 374 * 256);

    // Stop the device first, then detach. The probe is a local object that the player refers to by
    // pointer, and it is declared before the player so that it outlives it.
    player.audioDeviceStopped();
    player.attachProcessor (nullptr);
}

// Time runs with the device, not with the instrument: three blocks of 128 samples move the clock
// to 384 although nothing is attached.
TEST (StereoPlayer, ClockAdvancesWithoutAProcessor)
{
    StereoPlayer player;
    TestDevice device (48000.0, 128, 2);
    player.audioDeviceAboutToStart (&device);
    renderBlocks (player, 3, 128);
    EXPECT_EQ (player.clock.samplePosition.load(), 384);
}

TEST (StereoPlayer, ADeviceRestartResetsThePositionAndTakesTheNewRate)
{
    ProbeProcessor probe (2);
    StereoPlayer player;
    TestDevice first (48000.0, 256, 2);
    TestDevice second (44100.0, 512, 2);
    player.attachProcessor (&probe);
    player.audioDeviceAboutToStart (&first);
    renderBlocks (player, 10);

    // Stopping leaves position and rate as they were.
    player.audioDeviceStopped();
    EXPECT_EQ (player.clock.samplePosition.load(), 2560);
    EXPECT_EQ (player.clock.sampleRate.load(), 48000.0);

    // The reset belongs to the start callback: the 2560 samples of the first run are still there
    // after the stop and are gone here.
    player.audioDeviceAboutToStart (&second);
    EXPECT_EQ (player.clock.samplePosition.load(), 0);
    EXPECT_EQ (player.clock.sampleRate.load(), 44100.0);

    // Drops the ten positions of the first run, so the comparison below covers the second run
    // alone.
    probe.positionsSeen.clear();
    renderBlocks (player, 2, 512);
    EXPECT_EQ (probe.positionsSeen, (std::vector<juce::int64> { 0, 512 }));
    // Exact equality expects the sample count divided by the rate. Multiplying by a rounded
    // reciprocal could differ in the last bit.
    EXPECT_EQ (*player.clock.getPosition()->getTimeInSeconds(), 1024.0 / 44100.0);

    player.audioDeviceStopped();
    player.attachProcessor (nullptr);
}

//==============================================================================
TEST (StereoPlayer, AMonoInstrumentIsCopiedToTheRightChannel)
{
    ProbeProcessor mono (1);
    StereoPlayer player;
    TestDevice device (48000.0, 256, 2);
    player.attachProcessor (&mono);
    player.audioDeviceAboutToStart (&device);
    // Precondition of the test: had the probe been widened to stereo, the loop would no longer
    // exercise the copy.
    ASSERT_EQ (mono.getTotalNumOutputChannels(), 1);

    for (int i = 0; i < 3; ++i)
    {
        Block block (2, 256);
        block.render (player);
        // Rules out two false passes, since channels that both kept the prefill or were both
        // silent would also compare equal.
        EXPECT_NE (block.buffer.getSample (0, 10), 9.0f);
        EXPECT_NE (block.buffer.getSample (0, 10), 0.0f);
        EXPECT_TRUE (channelsEqual (block.buffer, 0, 1)) << "block " << i;
    }

    player.audioDeviceStopped();
    player.attachProcessor (nullptr);
}

TEST (StereoPlayer, NothingIsCopiedForStereoInstrumentsOrWithoutASecondChannel)
{
    {
        SCOPED_TRACE ("a stereo instrument");
        ProbeProcessor stereo (2);
        StereoPlayer player;
        TestDevice device (48000.0, 256, 2);
        player.attachProcessor (&stereo);
        player.audioDeviceAboutToStart (&device);

        Block block (2, 256);
        block.render (player);
        EXPECT_FALSE (channelsEqual (block.buffer, 0, 1));
        // Same factors in the same order as in the probe, so the float result is identical and
        // needs no tolerance.
        EXPECT_EQ (block.buffer.getSample (1, 9), 2.0f * 0.001f * 10.0f);
        player.audioDeviceStopped();
        player.attachProcessor (nullptr);
    }

    {
        SCOPED_TRACE ("a one-channel device, also when a null second buffer is passed");
        ProbeProcessor mono (1);
        StereoPlayer player;
        TestDevice device (48000.0, 256, 1);
        player.attachProcessor (&mono);
        player.audioDeviceAboutToStart (&device);

        Block one (2, 256);
        // The buffer has two channels but the player is told of one, so the second must keep its
        // 9.
        one.render (player, 1);
        EXPECT_EQ (one.buffer.getSample (1, 9), 9.0f);
        EXPECT_EQ (one.buffer.getSample (0, 9), 0.001f * 10.0f);

        Block nullSecond (1, 256);
        float* outputs[] { nullSecond.buffer.getWritePointer (0), nullptr };
        // Here the count says two channels while the second pointer is null. The player has to
        // check the pointer as well as the count before copying.
        player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 256, {});
        // The leading 1.0 is the probe's block number: this is its second block, so the first
        // channel was rendered afresh.
        EXPECT_EQ (nullSecond.buffer.getSample (0, 9), 1.0f + 0.001f * 10.0f);
        EXPECT_EQ (player.clock.samplePosition.load(), 512);

        player.audioDeviceStopped();
        player.attachProcessor (nullptr);
    }
}

//==============================================================================
TEST (StereoPlayer, AttachingSetsTheClockAndDetachingClearsOnlyTheClock)
{
    ProbeProcessor first (2), second (2);
    StereoPlayer player;
    HostClock otherHead;

    player.attachProcessor (&first);
    EXPECT_EQ (first.getPlayHead(), &player.clock);
    EXPECT_EQ (player.getCurrentProcessor(), &first);

    // Replacing a processor also detaches the old one, whose play head must not go on pointing at
    // this player's clock.
    player.attachProcessor (&second);
    EXPECT_EQ (first.getPlayHead(), nullptr);
    EXPECT_EQ (second.getPlayHead(), &player.clock);

    // A play head that is not the clock is left alone.
    second.setPlayHead (&otherHead);
    // Detaching second must compare its play head with the player's own clock before clearing it,
    // otherwise a head set by someone else would be lost.
    player.attachProcessor (&first);
    EXPECT_EQ (second.getPlayHead(), &otherHead);
    EXPECT_EQ (first.getPlayHead(), &player.clock);

    player.attachProcessor (nullptr);
    EXPECT_EQ (first.getPlayHead(), nullptr);
    EXPECT_EQ (player.getCurrentProcessor(), nullptr);
}
