#pragma once

#include "LatchState.h"

#include <cmath>
#include <vector>

/** Exercises a private LatchState: pass-through, hold and release, switching
    off, PANIC and the resend in latch order. True when every check holds. */
bool runLatchChecks();

//==============================================================================
namespace latch_checks
{
    /** The result of passing a message through the latch matches, and is present. */
    template <typename Latch, typename Predicate>
    bool passesAs (Latch& latch, const juce::MidiMessage& message, Predicate&& matches)
    {
        auto result = latch.process (message);
        return result.has_value() && matches (*result);
    }

    inline bool isNoteOn (const juce::MidiMessage& m)     { return m.isNoteOn(); }
    inline bool isNoteOff (const juce::MidiMessage& m)    { return m.isNoteOff(); }
    inline bool isController (const juce::MidiMessage& m) { return m.isController(); }

    inline bool closeTo (float value, float expected)
    {
        return std::abs (value - expected) <= 0.008f;
    }

    inline juce::MidiMessage bytes (juce::uint8 status, juce::uint8 data1, juce::uint8 data2)
    {
        return juce::MidiMessage (status, data1, data2);
    }
}

/** The checks of runLatchChecks, on any engine with LatchState's fields and
    operations and a resync tracker that drives it; each starts all zero. */
template <typename Latch, typename Resync>
bool runLatchChecksOn()
{
    using namespace latch_checks;

    Latch latch {};
    int releases = 0;
    auto countReleases = [&releases] (const juce::MidiMessage& m) { if (m.isNoteOff()) ++releases; };
    auto setEnabled = [&latch] (bool shouldBeOn)
    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.enabled = shouldBeOn;
    };

    const auto a = bytes (0x90, 0x3c, 0x59);
    const auto b = bytes (0x80, 0x3c, 0x00);

    // Latch off: everything passes.
    if (! passesAs (latch, a, isNoteOn) || ! passesAs (latch, b, isNoteOff))
        return false;

    // Latch on: note-offs are swallowed, the note stays latched.
    setEnabled (true);

    if (! passesAs (latch, a, isNoteOn) || latch.process (b).has_value() || ! latch.isLatched (60))
        return false;

    // Striking a latched note again releases it.
    if (! passesAs (latch, a, isNoteOff) || latch.isLatched (60))
        return false;

    // Switching off releases what is latched.
    latch.process (a);
    latch.process (bytes (0x91, 0x40, 0x66));

    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);

        if (latch.enabled)
            latch.panic (countReleases);

        latch.enabled = false;
    }

    if (releases != 2 || latch.isLatched (60) || latch.isLatched (64))
        return false;

    // PANIC leaves the latch on; ordinary controllers pass.
    setEnabled (true);
    latch.process (a);

    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.panic (countReleases);
    }

    if (releases != 3 || latch.isLatched (60) || ! passesAs (latch, bytes (0xb0, 0x01, 0x40), isController))
        return false;

    // A token change silences the latched notes; the next update plays them
    // again in latch order, with their velocities.
    std::vector<juce::MidiMessage> sent;
    auto collect = [&sent] (const juce::MidiMessage& m) { sent.push_back (m); };
    Resync resync;

    latch.process (juce::MidiMessage::noteOn (2, 72, 0.6f));
    latch.process (juce::MidiMessage::noteOn (1, 48, 0.8f));
    resync.update (1, latch, collect);

    if (! latch.isLatched (72) || ! latch.isLatched (48))
        return false;

    sent.clear();
    resync.update (1, latch, collect);

    if (sent.size() != 2
        || sent[0].getNoteNumber() != 72 || sent[0].getChannel() != 2
        || sent[1].getNoteNumber() != 48
        || ! closeTo (sent[0].getFloatVelocity(), 0.6f) || ! closeTo (sent[1].getFloatVelocity(), 0.8f))
        return false;

    // After PANIC nothing is left to resend.
    resync.update (2, latch, collect);

    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.panic (collect);
    }

    sent.clear();
    resync.update (2, latch, collect);
    return sent.empty();
}
