#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <bitset>
#include <cstdint>
#include <optional>

//==============================================================================
/** One held note, as the resend orders them. */
struct HeldNote
{
    int32_t channel;    /**< channel index 0..15 */
    int32_t note;       /**< note number 0..127 */
    uint64_t stamp;     /**< the latch order: a copy of LatchState::stamp */
};

//==============================================================================
/**
    The hold function: which notes are held on each of the 16 MIDI channels,
    with their velocities and the order in which they were struck.

    A value-initialised LatchState is all zero: nothing held, latch off.

    The operations that make messages hand each one to a sink, any callable
    taking a const juce::MidiMessage&, while the lock is held; a sink must not
    call back into the same LatchState.

    Switching: callers write `enabled` themselves while holding `lock`.
    Switching on sends nothing; switching off calls panic() first when the
    latch was on, all under one hold of the lock.

    Note numbers are checked: one of 128 or more throws std::out_of_range
    before anything has changed.
*/
struct LatchState
{
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    //==============================================================================
    /** Passes a message through the latch: returns the message to pass on, or
        nothing when the latch swallows it. Takes the lock. */
    std::optional<juce::MidiMessage> process (const juce::MidiMessage& message);

    /** True when the latch is on and the note is held on any channel. Takes the lock. */
    bool isLatched (int noteNumber) const;

    /** Sends a note-on for every held note, oldest first, when the latch is on.
        Takes the lock and holds it while the sink runs. */
    template <typename Sink>
    void resendLatched (Sink&& sink)
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        if (! enabled)
            return;

        HeldNote records[numChannels * numNotes] = {};
        auto numRecords = collectHeldInLatchOrder (records);

        for (int i = 0; i < numRecords; ++i)
            sink (juce::MidiMessage::noteOn (records[i].channel + 1, records[i].note,
                                             velocityByte (records[i].channel, records[i].note)));
    }

    /** Releases every held note on every channel: per channel its note-offs,
        then sustain pedal off, all notes off and all sound off. The caller
        must hold the lock. */
    template <typename Sink>
    void panic (Sink&& sink)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            sendNoteOffs (c, sink);
            held[(size_t) c].reset();
            sink (juce::MidiMessage::controllerEvent (c + 1, 64, 0));
            sink (juce::MidiMessage::controllerEvent (c + 1, 123, 0));
            sink (juce::MidiMessage::controllerEvent (c + 1, 120, 0));
        }
    }

    /** A note-off for each note held on channel index c, from note 0 up. */
    template <typename Sink>
    void sendNoteOffs (int c, Sink&& sink) const
    {
        for (int n = 0; n < numNotes; ++n)
            if (held[(size_t) c].test ((size_t) n))
                sink (juce::MidiMessage::noteOff (c + 1, n, (juce::uint8) 0));
    }

    //==============================================================================
    mutable juce::SpinLock lock;
    std::bitset<numNotes> held[numChannels];
    float velocity[numChannels][numNotes] = {};
    uint64_t stamp[numChannels][numNotes] = {};
    uint64_t counter = 0;
    bool enabled = false;

private:
    /** Fills the records with the held notes, sorted oldest first; returns their number. */
    int collectHeldInLatchOrder (HeldNote (&records)[numChannels * numNotes]) const;

    /** The velocity byte a held note was recorded with. */
    juce::uint8 velocityByte (int channel, int note) const;
};

//==============================================================================
/**
    Silences the latched notes when a change token changes, and plays them
    again on the next update with the same token. Not thread-safe: one owner
    calls update() from one thread.
*/
struct LatchResync
{
    template <typename Sink>
    void update (int64_t token, LatchState& latch, Sink&& sink)
    {
        if (token != lastToken)
        {
            lastToken = token;

            {
                const juce::SpinLock::ScopedLockType sl (latch.lock);

                if (latch.enabled)
                {
                    for (int c = 0; c < LatchState::numChannels; ++c)
                    {
                        if (latch.held[(size_t) c].none())
                            continue;

                        latch.sendNoteOffs (c, sink);
                        sink (juce::MidiMessage::controllerEvent (c + 1, 123, 0));
                        sink (juce::MidiMessage::controllerEvent (c + 1, 120, 0));
                    }
                }
            }

            pending = true;
        }
        else if (pending)
        {
            pending = false;
            latch.resendLatched (sink);
        }
    }

    int64_t lastToken = 0;
    bool pending = false;
};
