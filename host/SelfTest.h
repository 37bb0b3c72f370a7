#pragma once

#include "LatchChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The "--self-test" report mode; returns the process exit code. The latch
    checks whose result enters the verdict are runLatchChecks unless others
    are given. */
int runSelfTest (juce::AudioPluginFormatManager& formatManager, const juce::StringArray& arguments,
                 bool (*latchChecks)() = runLatchChecks);

//==============================================================================
/** What the offline render measured, over every sample pair of every block. */
struct SelfTestMeasurements
{
    bool finite = true;                 /**< no sample was infinite or NaN */
    double peak = 0.0;                  /**< the largest magnitude of the left channel */
    double leftSum = 0.0;               /**< sum of squares of the left channel */
    double rightSum = 0.0;              /**< sum of squares of the right channel */
    double largestDifference = 0.0;     /**< the largest magnitude of left minus right */
};

/** Watches the offline render; every hook does nothing unless overridden. */
class SelfTestRenderListener
{
public:
    virtual ~SelfTestRenderListener() = default;

    /** After the pause, before the first block. */
    virtual void renderStarting() {}
    /** Just before and just after the player's audio callback for a block. */
    virtual void callbackStarting (int /*block*/) {}
    virtual void callbackFinished (int /*block*/) {}
    /** After the last block has been measured. */
    virtual void renderFinished() {}
};

/** Plays the test note through a StereoPlayer prepared against the offline
    stereo device, 400 blocks of 256 samples at 48000 Hz after a 200 ms pause,
    and measures the output. The instrument is detached again at the end. */
SelfTestMeasurements renderTestNote (juce::AudioProcessor& instrument, SelfTestRenderListener* listener = nullptr);
