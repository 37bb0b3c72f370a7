#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cstdint>

//==============================================================================
/**
    The instrument's play head: a free-running transport that always plays, in
    4/4, at the host's tempo. Its three fields are separate atomics, so every
    thread may read or write them without a lock.
*/
class HostClock final : public juce::AudioPlayHead
{
public:
    HostClock() = default;
    ~HostClock() override = default;

    /** The position at the current sample position; never empty. */
    juce::Optional<PositionInfo> getPosition() const override;

    /** Sets the tempo, limited to 30..300 bpm; a value that is not finite is ignored. */
    void setBpm (double newBpm) noexcept;

    static constexpr double minimumBpm = 30.0;
    static constexpr double maximumBpm = 300.0;

    //==============================================================================
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int64_t> samplePosition { 0 };

private:
    static_assert (std::atomic<double>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (HostClock)
};

//==============================================================================
/**
    The toolkit's processor player, plus a play-head clock for the instrument
    and a copy of a single-channel output onto the second device channel.

    MIDI reaches it only through its message collector.
*/
class StereoPlayer final : public juce::AudioProcessorPlayer
{
public:
    StereoPlayer() = default;
    ~StereoPlayer() override = default;

    /** Plays a processor (or none), with the clock as its play head. The
        previous processor's play head is cleared when it was the clock. */
    void attachProcessor (juce::AudioProcessor* processorToPlay);

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** Restarts the clock at 0 with the device's sample rate, then prepares as the base does. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;

    //==============================================================================
    HostClock clock;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoPlayer)
};
