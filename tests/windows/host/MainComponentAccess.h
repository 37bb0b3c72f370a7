#pragma once

// The in-process tests' view of a MainComponent's members and callback faces,
// and a tap on the player's MIDI collector that reads back what was queued,
// in order, with the time stamps it was queued with.

#include "MainComponent.h"

#include <vector>

struct MainComponentAccess
{
    static juce::AudioDeviceManager& deviceManager (MainComponent& c)        { return c.deviceManager; }
    static StereoPlayer& player (MainComponent& c)                           { return c.player; }
    static LatchState& latch (MainComponent& c)                              { return c.latch; }
    static juce::MidiKeyboardState& keyboardState (MainComponent& c)         { return c.keyboardState; }
    static LatchKeyboard& keyboard (MainComponent& c)                        { return c.keyboard; }
    static juce::AudioPluginInstance* instrument (MainComponent& c)          { return c.instrument.get(); }
    static juce::AudioProcessorEditor* editor (MainComponent& c)             { return c.editor.get(); }
    static juce::Component& editorArea (MainComponent& c)                    { return c.editorArea; }
    static juce::TextButton& settingsButton (MainComponent& c)               { return c.settingsButton; }
    static juce::TextButton& latchButton (MainComponent& c)                  { return c.latchButton; }
    static juce::TextButton& panicButton (MainComponent& c)                  { return c.panicButton; }
    static juce::Label& messageLabel (MainComponent& c)                      { return c.messageLabel; }
    static juce::Point<int> editorBaseSize (MainComponent& c)                { return { c.editorBaseWidth, c.editorBaseHeight }; }
    static juce::uint32 timerTicks (MainComponent& c)                        { return c.timerTicks; }
    static bool isTimerRunning (MainComponent& c)                            { return c.isTimerRunning(); }
    static int timerInterval (MainComponent& c)                              { return c.getTimerInterval(); }

    /** The faces through which the toolkit calls the component. */
    static juce::MidiKeyboardState::Listener& keyboardListener (MainComponent& c) { return c; }
    static juce::MidiInputCallback& midiInput (MainComponent& c)                  { return c; }
};

namespace test
{
    /** One message read back from the collector. */
    struct QueuedMessage
    {
        std::vector<juce::uint8> bytes;
        double seconds;         // the time stamp it was queued with, within `tolerance`
        double tolerance;
    };

    /** Resets a collector to a fine clock and reads back, in queue order, what
        was queued since. The collector drops messages stamped more than a
        second after the reset, so take() must follow within a second. */
    class CollectorTap
    {
    public:
        explicit CollectorTap (juce::MidiMessageCollector& c) : collector (c)   { reset(); }

        void reset()    { collector.reset (rate); }

        std::vector<QueuedMessage> take()
        {
            juce::MidiBuffer buffer;
            auto before = juce::Time::getMillisecondCounterHiRes();
            collector.removeNextBlockOfMessages (buffer, blockLength);
            auto after = juce::Time::getMillisecondCounterHiRes();

            // A message queued at t seconds lands at blockLength + (t - now) * rate.
            std::vector<QueuedMessage> messages;

            for (const auto metadata : buffer)
            {
                auto* data = metadata.data;
                messages.push_back ({ { data, data + metadata.numBytes },
                                      before / 1000.0 + (metadata.samplePosition - blockLength) / rate,
                                      (after - before) / 1000.0 + 2.0 / rate });
            }

            reset();
            return messages;
        }

    private:
        static constexpr double rate = 1000000.0;
        static constexpr int blockLength = 20000000;
        juce::MidiMessageCollector& collector;
    };

    inline std::vector<juce::uint8> bytesOf (std::initializer_list<int> values)
    {
        std::vector<juce::uint8> bytes;

        for (auto v : values)
            bytes.push_back ((juce::uint8) v);

        return bytes;
    }

    /** The panic sequence for notes held per channel index: per channel its
        note-offs, then controllers 64, 123 and 120. */
    inline std::vector<std::vector<juce::uint8>> panicSequence (const std::vector<std::pair<int, int>>& heldChannelNotes)
    {
        std::vector<std::vector<juce::uint8>> sequence;

        for (int c = 0; c < 16; ++c)
        {
            for (int n = 0; n < 128; ++n)
                for (auto& held : heldChannelNotes)
                    if (held.first == c && held.second == n)
                        sequence.push_back (bytesOf ({ 0x80 + c, n, 0 }));

            for (int controller : { 64, 123, 120 })
                sequence.push_back (bytesOf ({ 0xb0 + c, controller, 0 }));
        }

        return sequence;
    }

    inline std::vector<std::vector<juce::uint8>> bytesOf (const std::vector<QueuedMessage>& messages)
    {
        std::vector<std::vector<juce::uint8>> all;

        for (auto& m : messages)
            all.push_back (m.bytes);

        return all;
    }
}
