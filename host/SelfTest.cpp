/*
 * Plays one note through the instrument without audio hardware and judges whether sound came out.
 * runSelfTest() loads the plug-in named in the arguments, renderTestNote() calls the player's
 * audio callback block by block in place of a device, and measure() gathers the figures. These and
 * the caller's latch checks go into a JSON report and decide the exit code: 0 for a pass, 4 for a
 * fail, 2 for missing options, 3 when the plug-in does not load and 6 when a requested editor
 * cannot be made.
 */
#include "SelfTest.h"

#include "CommandLine.h"
#include "InstrumentLoader.h"
#include "Player.h"

#include <cmath>

namespace
{
    constexpr double offlineSampleRate = 48000.0;
    constexpr int offlineBlockSize = 256;
    constexpr int numBlocks = 400;
    // The note is held for 240 * 256 = 61440 samples, or 1.28 s; the other 160 blocks, about 0.85
    // s, catch its release.
    constexpr int releaseBlock = 240;
    constexpr int pauseBeforeRenderMs = 200;
    constexpr double peakThreshold = 1.0e-6;
    constexpr double energyThreshold = 1.0e-8;
    // The number of sample pairs in a render, numBlocks * offlineBlockSize = 400 * 256; it must
    // change when either of them does.
    constexpr double rmsDivisor = 102400.0;

    //==============================================================================
    /** An offline audio device that only describes a fixed stereo output
        format; it is never opened or started. */
    class SelfTestDevice final : public juce::AudioIODevice
    {
    public:
        SelfTestDevice() : AudioIODevice ("Offline stereo fixture", "No hardware") {}
        ~SelfTestDevice() override = default;

        juce::StringArray getOutputChannelNames() override      { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override       { return {}; }
        juce::Array<double> getAvailableSampleRates() override  { return { offlineSampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override     { return { offlineBlockSize }; }
        int getDefaultBufferSize() override                     { return offlineBlockSize; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override  { return {}; }
        void close() override                                   {}
        bool isOpen() override                                  { return true; }
        void start (juce::AudioIODeviceCallback*) override      {}
        void stop() override                                    {}
        bool isPlaying() override                               { return false; }
        juce::String getLastError() override                    { return {}; }

        int getCurrentBufferSizeSamples() override              { return offlineBlockSize; }
        double getCurrentSampleRate() override                  { return offlineSampleRate; }
        int getCurrentBitDepth() override                       { return 32; }

        juce::BigInteger getActiveOutputChannels() const override
        {
            juce::BigInteger channels;
            // Sets bits 0 and 1. The base player counts the set bits to learn how many output
            // channels it has.
            channels.setRange (0, 2, true);
            return channels;
        }

        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override                 { return 0; }
        int getInputLatencyInSamples() override                  { return 0; }

    private:
        JUCE_DECLARE_NON_COPYABLE (SelfTestDevice)
    };

    //==============================================================================
    void queueNow (StereoPlayer& player, juce::MidiMessage message)
    {
        // The collector compares the stamp with this same clock, in seconds.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() / 1000.0);
        player.getMidiMessageCollector().addMessageToQueue (message);
    }

    /** Adds a block's sample pairs to the measurements, in sample order. The
        maxima are kept in single precision within the block: the same values,
        without a conversion per sample. A NaN never becomes a maximum. */
    void measure (SelfTestMeasurements& m, const float* left, const float* right, int numSamples)
    {
        auto finite = true;
        auto peak = 0.0f;
        auto difference = 0.0f;
        auto leftSum = m.leftSum;
        auto rightSum = m.rightSum;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = left[i];
            const auto r = right[i];
            // The single & evaluates both tests without a branch; once false, the flag stays
            // false.
            finite = finite & std::isfinite (l) & std::isfinite (r);

            // Only the left channel feeds the peak; the right one is judged by its sum of squares.
            const auto magnitude = std::abs (l);
            peak = magnitude > peak ? magnitude : peak;

            const auto d = std::abs (l - r);
            difference = d > difference ? d : difference;

            leftSum += (double) l * (double) l;
            rightSum += (double) r * (double) r;
        }

        m.finite = m.finite && finite;
        m.peak = juce::jmax (m.peak, (double) peak);
        m.largestDifference = juce::jmax (m.largestDifference, (double) difference);
        m.leftSum = leftSum;
        m.rightSum = rightSum;
    }

    bool writeReport (const juce::File& reportFile, juce::DynamicObject::Ptr report)
    {
        // The two false arguments choose UTF-8 without a byte order mark.
        return reportFile.replaceWithText (juce::JSON::toString (juce::var (report.get())), false, false, "\r\n");
    }

    juce::DynamicObject::Ptr failureReport (const juce::String& errorText)
    {
        juce::DynamicObject::Ptr report (new juce::DynamicObject());
        report->setProperty ("status", "PLUGIN_OPEN_FAILED");
        report->setProperty ("pluginLoaded", false);
        report->setProperty ("error", errorText);
        return report;
    }
}

//==============================================================================
SelfTestMeasurements renderTestNote (juce::AudioProcessor& instrument, SelfTestRenderListener* listener)
{
    // Stands in for a null listener, so the calls below need no check.
    SelfTestRenderListener silent;
    auto& watcher = listener != nullptr ? *listener : silent;

    SelfTestMeasurements measurements;
    StereoPlayer player;
    SelfTestDevice device;

    // The same order as with a real device: the instrument is attached first, so that the start
    // call prepares it for 48000 Hz and blocks of 256.
    player.attachProcessor (&instrument);
    player.audioDeviceAboutToStart (&device);

    juce::Thread::sleep (pauseBeforeRenderMs);

    juce::AudioBuffer<float> buffer (2, offlineBlockSize);
    const juce::AudioIODeviceCallbackContext context;
    watcher.renderStarting();

    for (int block = 0; block < numBlocks; ++block)
    {
        // A channel the callback leaves untouched then measures as silence, not as the previous
        // block again.
        buffer.clear();

        // Queued before the callback that is to pick it up. The note-off is written as raw bytes:
        // 0x80 is a note-off on channel 1 and 0x30 is 48, the note started in block 0.
        if (block == 0)
            queueNow (player, juce::MidiMessage::noteOn (1, 48, 0.7f));
        else if (block == releaseBlock)
            queueNow (player, juce::MidiMessage (0x80, 0x30, 0x00));

        watcher.callbackStarting (block);
        player.audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(), 2,
                                                 offlineBlockSize, context);
        watcher.callbackFinished (block);

        measure (measurements, buffer.getReadPointer (0), buffer.getReadPointer (1), offlineBlockSize);
    }

    watcher.renderFinished();

    // The instrument outlives this player, so its resources are released and its play head, which
    // points into the local player, is cleared before returning.
    player.AudioProcessorPlayer::audioDeviceStopped();
    player.attachProcessor (nullptr);
    return measurements;
}

//==============================================================================
int runSelfTest (juce::AudioPluginFormatManager& formatManager, const juce::StringArray& arguments,
                 bool (*latchChecks)())
{
    auto plugin = findOption (arguments, "--plugin");
    auto report = findOption (arguments, "--report");

    // Here an option that is the last argument counts as absent.
    if (! plugin.hasValue || ! report.hasValue)
        return 2;

    // An empty report path names no file: nothing is written for it, and no
    // progress file is derived from it.
    const juce::File reportFile (report.value);
    const auto canWriteReport = reportFile != juce::File();

    // A report named out.json gives out.progress.json in the same folder.
    if (canWriteReport)
        progressFile = reportFile.withFileExtension ("progress.json");

    writeProgressMarker ("OPENING_PLUGIN");

    juce::String errorText;
    auto instrument = loadInstrument (formatManager, juce::File (plugin.value), errorText);

    if (instrument == nullptr)
    {
        if (canWriteReport)
            writeReport (reportFile, failureReport (errorText));

        return 3;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    if (arguments.contains ("--editor"))
    {
        // Made before the render and kept until the end, so the note is played with the editor in
        // existence.
        editor.reset (instrument->createEditorIfNeeded());

        if (editor == nullptr)
            return 6;
    }

    const auto measurements = renderTestNote (*instrument);
    // Run whatever the render gave, so the report always has a result of its own for the latch.
    const auto latchTests = latchChecks();

    // Both channels need energy; an instrument with a single output gets its right channel from
    // StereoPlayer's copy. A NaN sum fails its comparison as well as the finite flag.
    const auto passed = measurements.finite
                     && measurements.peak > peakThreshold
                     && measurements.rightSum > energyThreshold
                     && measurements.leftSum > energyThreshold
                     && latchTests;

    juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("status", passed ? "PASS" : "FAIL");
    result->setProperty ("pluginLoaded", true);
    result->setProperty ("finite", measurements.finite);
    result->setProperty ("peak", measurements.peak);
    // The root of the mean square: a constant level of 0.5 sums to 25600, and 25600 / 102400 =
    // 0.25 gives 0.5 again.
    result->setProperty ("leftRMS", std::sqrt (measurements.leftSum / rmsDivisor));
    result->setProperty ("rightRMS", std::sqrt (measurements.rightSum / rmsDivisor));
    result->setProperty ("leftRightMaxDifference", measurements.largestDifference);
    result->setProperty ("latchTests", latchTests);
    result->setProperty ("pluginOutputs", instrument->getTotalNumOutputChannels());
    result->setProperty ("parameters", instrument->getParameters().size());
    result->setProperty ("audioDeviceOpened", false);
    result->setProperty ("nativeCapture", false);
    result->setProperty ("product", "Nuvoma2");
    result->setProperty ("editorCreated", editor != nullptr);

    if (editor != nullptr)
    {
        result->setProperty ("editorWidth", editor->getWidth());
        result->setProperty ("editorHeight", editor->getHeight());
    }

    // The state is read and written back as it was read.
    juce::MemoryBlock state;
    // The verdict is already settled here, so the round trip adds only the state's size to the
    // report.
    instrument->getStateInformation (state);
    instrument->setStateInformation (state.getData(), (int) state.getSize());
    result->setProperty ("stateBytes", (juce::int64) state.getSize());

    if (canWriteReport)
    {
        reportFile.getParentDirectory().createDirectory();
        writeReport (reportFile, result);
    }

    // The editor belongs to the instrument and must be deleted before it.
    editor.reset();
    instrument.reset();
    return passed ? 0 : 4;
}
