/*
 * Filters MIDI through a latch: while it is on, a struck note stays held past its note-off, and
 * striking it again releases it. Each strike records a velocity and a stamp from a rising counter,
 * from which the held notes can be listed in order. process and isLatched take the lock
 * themselves; the last two methods leave locking to their caller.
 */
#include "LatchState.h"

#include <algorithm>

namespace
{
    /** Data byte i of a message, 0 when the message is shorter. */
    int dataByte (const juce::MidiMessage& message, int i)
    {
        return i < message.getRawDataSize() ? (int) message.getRawData()[i] : 0;
    }

    bool compareByStamp (const HeldNote& a, const HeldNote& b)
    {
        return a.stamp < b.stamp;
    }
}

//==============================================================================
std::optional<juce::MidiMessage> LatchState::process (const juce::MidiMessage& message)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (message.getRawDataSize() < 1)
        return message;

    const auto status = dataByte (message, 0);
    const auto kind = status & 0xf0;
    const auto c = (size_t) (status & 0x0f);
    const auto n = (size_t) dataByte (message, 1);

    // System messages carry no channel, so c means nothing for them.
    if (status >= 0xf0)
        return message;

    if (kind == 0xb0)
    {
        // All notes off and all sound off: the message passes on and silences the channel, so its
        // notes are only forgotten here.
        if (n == 123 || n == 120)
            held[c].reset();

        return message;
    }

    // In MIDI a note-on with velocity 0 is a note-off.
    const auto isNoteOn = kind == 0x90 && dataByte (message, 2) != 0;
    const auto isNoteOff = kind == 0x80 || (kind == 0x90 && ! isNoteOn);

    if (isNoteOn)
    {
        if (enabled && held[c].test (n))
        {
            held[c].reset (n);
            return juce::MidiMessage::noteOff ((int) c + 1, (int) n, (juce::uint8) 0)
                       .withTimeStamp (message.getTimeStamp());
        }

        // Notes are tracked with the latch off too, so a key that is down when it is switched on
        // stays latched.
        held[c].set (n);   // throws for a note number out of range, before anything changed
        velocity[c][n] = message.getFloatVelocity();
        stamp[c][n] = ++counter;
        return message;
    }

    if (isNoteOff)
    {
        if (enabled)
            return std::nullopt;

        held[c].reset (n);
        return message;
    }

    return message;
}

bool LatchState::isLatched (int noteNumber) const
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (! enabled)
        return false;

    for (auto& channel : held)
        if (channel.test ((size_t) noteNumber))
            return true;

    return false;
}

int LatchState::collectHeldInLatchOrder (HeldNote (&records)[numChannels * numNotes]) const
{
    int numRecords = 0;

    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < numNotes; ++n)
            if (held[(size_t) c].test ((size_t) n))
                records[numRecords++] = { c, n, stamp[c][n] };

    // A later strike has a higher stamp, so the earliest struck note comes first.
    std::sort (records, records + numRecords, compareByStamp);
    return numRecords;
}

juce::uint8 LatchState::velocityByte (int channel, int note) const
{
    // Undoes the scaling to 0..1: 0.6 gives 76.2, hence 76.
    return (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity[channel][note] * 127.0f));
}
