/*
 * Gives the instrument a transport that moves on with the audio callbacks. Each callback first
 * lets the base class render and only then advances the clock, so a position read while rendering
 * is that of the block's first sample. A device start sets the rate and position before the base
 * class prepares the instrument.
 */
#include "Player.h"

#include <cmath>

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> HostClock::getPosition() const
{
    const auto position = samplePosition.load();
    const auto rate = sampleRate.load();
    const auto tempo = bpm.load();
    const auto seconds = (double) position / rate;

    PositionInfo info;
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    // Counted from sample 0 at the current tempo: sample 96000 at 48000 Hz is 2 s, which is 4
    // quarter notes at 120 bpm.
    info.setPpqPosition ((tempo * seconds) / 60.0);
    info.setBpm (tempo);
    info.setIsPlaying (true);
    return info;
}

void HostClock::setBpm (double newBpm) noexcept
{
    // A NaN would pass through jlimit() unchanged, as it fails both comparisons.
    if (! std::isfinite (newBpm))
        return;

    bpm.store (juce::jlimit (minimumBpm, maximumBpm, newBpm));
}

//==============================================================================
void StereoPlayer::attachProcessor (juce::AudioProcessor* processorToPlay)
{
    if (auto* current = getCurrentProcessor())
        if (current->getPlayHead() == &clock)
            current->setPlayHead (nullptr);

    setProcessor (processorToPlay);

    if (processorToPlay != nullptr)
        processorToPlay->setPlayHead (&clock);
}

void StereoPlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                     int numInputChannels,
                                                     float* const* outputChannelData,
                                                     int numOutputChannels,
                                                     int numSamples,
                                                     const juce::AudioIODeviceCallbackContext& context)
{
    AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                                            outputChannelData, numOutputChannels,
                                                            numSamples, context);

    auto* processor = getCurrentProcessor();

    // Must follow the rendering, as it copies the finished first channel. A device may pass null
    // for a channel that is not active.
    if (processor != nullptr && processor->getTotalNumOutputChannels() == 1
        && numOutputChannels >= 2 && outputChannelData[0] != nullptr && outputChannelData[1] != nullptr)
        juce::FloatVectorOperations::copy (outputChannelData[1], outputChannelData[0], numSamples);

    clock.samplePosition.fetch_add (numSamples);
}

void StereoPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    clock.sampleRate.store (device->getCurrentSampleRate());
    clock.samplePosition.store (0);
    AudioProcessorPlayer::audioDeviceAboutToStart (device);
}
