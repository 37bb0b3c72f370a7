// The latch engine in process: message sequences through LatchState::process
// with the bytes, time stamps and held notes they must give; switching off and
// PANIC sequences; the resend in latch order; LatchResync's token behaviour;
// and the self-checks that the self-test runs, against the real engine.

#include "LatchChecks.h"
#include "LatchState.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
    using Bytes = std::vector<int>;
    using HeldSet = std::set<std::pair<int, int>>;   // (channel index, note)

    // Builds a message from the ints of a case, each narrowed to one byte. Nothing is checked
    // here, so a test can also pass data bytes above 127, which the range tests rely on.
    // MidiMessage copies the bytes, so the local buffer may end with the call.
    juce::MidiMessage message (const Bytes& bytes, double timeStamp = 0.0)
    {
        std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
        return juce::MidiMessage (raw.data(), (int) raw.size(), timeStamp);
    }

    // The inverse of message(): the raw bytes widened to ints, so that results compare directly
    // with the literals in the tables.
    Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    // Reads the 16 x 128 bits without taking the lock. That is enough here because each test works
    // on its own LatchState from a single thread.
    HeldSet heldNotes (const LatchState& latch)
    {
        HeldSet held;

        for (int c = 0; c < 16; ++c)
            for (int n = 0; n < 128; ++n)
                if (latch.held[c].test ((size_t) n))
                    held.insert ({ c, n });

        return held;
    }

    // Changes only the flag, under the lock; it sends no note-offs and leaves the held notes as
    // they are. The lock is given up on return, which matters because a SpinLock is not re-entrant
    // and the test goes on to call the latch again.
    void setEnabled (LatchState& latch, bool on)
    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.enabled = on;
    }

    /** Collects what a latch operation sends. */
    struct Sent
    {
        // Makes the object usable as the latch's output callback. The tests read the messages
        // after the call, so the latch must work on this very object and not on a copy of it.
        void operator() (const juce::MidiMessage& m) { messages.push_back (m); }

        std::vector<Bytes> bytes() const
        {
            std::vector<Bytes> result;
            for (auto& m : messages)
                result.push_back (bytesOf (m));
            return result;
        }

        // Also true when nothing was sent, so the tests pair it with a check of the bytes.
        bool allStampedZero() const
        {
            for (auto& m : messages)
                if (m.getTimeStamp() != 0.0)
                    return false;
            return true;
        }

        std::vector<juce::MidiMessage> messages;
    };

    /** The messages of a panic, for the notes held per channel (ascending). */
    std::vector<Bytes> panicSequence (const HeldSet& held)
    {
        std::vector<Bytes> expected;

        for (int c = 0; c < 16; ++c)
        {
            // The set is ordered by channel and then note, so picking out one channel gives its
            // notes in ascending order. Held { 3, 72 } and { 3, 48 } give 0x83 48 0, then 0x83 72
            // 0.
            for (auto& [channel, note] : held)
                if (channel == c)
                    expected.push_back ({ 0x80 + c, note, 0 });

            // Every channel gets sustain off (64), all notes off (123) and all sound off (120),
            // whether or not it holds notes. That is 16 x 3 = 48 messages plus one note-off per
            // held note.
            expected.push_back ({ 0xb0 + c, 64, 0 });
            expected.push_back ({ 0xb0 + c, 123, 0 });
            expected.push_back ({ 0xb0 + c, 120, 0 });
        }

        return expected;
    }

    //==============================================================================
    // A step feeds one message (or switches the latch on) and says what must come out.
    struct Step
    {
        // When set, the test loop switches the latch on and skips the other fields.
        bool switchOn = false;
        Bytes in;
        bool passes = true;     // false: swallowed
        Bytes out;              // empty with passes: the message unchanged
    };

    // These four build the steps of the table. pass() leaves the output empty, which the test
    // reads as "same bytes as the input"; only replace() names different bytes.
    Step pass (Bytes in)                  { return { false, std::move (in), true, {} }; }
    Step swallow (Bytes in)               { return { false, std::move (in), false, {} }; }
    Step replace (Bytes in, Bytes out)    { return { false, std::move (in), true, std::move (out) }; }
    Step switchOn()                       { return { true, {}, true, {} }; }

    struct SequenceCase
    {
        // Becomes the last part of the test's name, so it must be unique in the table and hold
        // only characters that GoogleTest accepts in names.
        const char* name;
        bool latchOn;
        std::vector<Step> steps;
        // The complete set of held notes after the last step; a note missing from it must not be
        // held on any channel.
        HeldSet heldAfter;
    };

    // Must stay above sequenceCases: the table copies it during static initialisation, which runs
    // in order of definition within a file.
    const Bytes sysEx { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xf7 };

    // With the latch on, a strike of a held note comes out as a note-off with velocity 0, whatever
    // its own velocity: 0x90 60 40 becomes 0x80 60 0. The note is then free, so a third strike
    // passes and holds it again. Channels are kept apart: releasing note 60 on channel index 15
    // (0x9f gives 0x8f) leaves note 60 on channel index 0 held.
    const std::vector<SequenceCase> sequenceCases {
        { "OffNoteOnPassesAndHolds",        false, { pass ({ 0x90, 60, 89 }) }, { { 0, 60 } } },
        { "OffNoteOffPassesAndReleases",    false, { pass ({ 0x90, 60, 89 }), pass ({ 0x80, 60, 64 }) }, {} },
        { "OffVelocityZeroReleases",        false, { pass ({ 0x93, 60, 89 }), pass ({ 0x93, 60, 0 }) }, {} },
        { "OffNoteOffForUnheldNotePasses",  false, { pass ({ 0x80, 61, 0 }) }, {} },
        { "OffRepeatedNoteOnPasses",        false, { pass ({ 0x90, 60, 89 }), pass ({ 0x90, 60, 30 }) }, { { 0, 60 } } },
        { "OnNoteOffIsSwallowed",           true,  { pass ({ 0x90, 60, 89 }), swallow ({ 0x80, 60, 0 }) }, { { 0, 60 } } },
        { "OnVelocityZeroIsSwallowed",      true,  { pass ({ 0x90, 60, 89 }), swallow ({ 0x90, 60, 0 }) }, { { 0, 60 } } },
        { "OnNoteOffForUnheldIsSwallowed",  true,  { swallow ({ 0x85, 61, 0 }) }, {} },
        { "OnStrikingAgainReleases",        true,  { pass ({ 0x90, 60, 89 }), replace ({ 0x90, 60, 40 }, { 0x80, 60, 0 }) }, {} },
        { "OnThirdStrikeLatchesAgain",      true,  { pass ({ 0x90, 60, 89 }), replace ({ 0x90, 60, 40 }, { 0x80, 60, 0 }),
                                                     pass ({ 0x90, 60, 20 }) }, { { 0, 60 } } },
        { "OnReleaseIsPerChannel",          true,  { pass ({ 0x90, 60, 89 }), pass ({ 0x9f, 60, 89 }),
                                                     replace ({ 0x9f, 60, 1 }, { 0x8f, 60, 0 }) }, { { 0, 60 } } },
        { "KeyHeldWhenSwitchedOnStaysOn",   false, { pass ({ 0x90, 60, 89 }), switchOn(), swallow ({ 0x80, 60, 0 }) }, { { 0, 60 } } },
        { "AllNotesOffClearsItsChannel",    true,  { pass ({ 0x90, 60, 89 }), pass ({ 0x91, 64, 102 }), pass ({ 0xb0, 123, 5 }) }, { { 1, 64 } } },
        { "AllSoundOffClearsItsChannel",    false, { pass ({ 0x91, 64, 102 }), pass ({ 0x90, 60, 89 }), pass ({ 0xb1, 120, 0 }) }, { { 0, 60 } } },
        { "SustainPedalHasNoEffect",        true,  { pass ({ 0x90, 60, 89 }), pass ({ 0xb0, 64, 127 }), pass ({ 0xb0, 64, 0 }) }, { { 0, 60 } } },
        { "OtherChannelMessagesPass",       true,  { pass ({ 0x90, 60, 89 }), pass ({ 0xa0, 60, 10 }), pass ({ 0xd0, 10 }),
                                                     pass ({ 0xc0, 5 }), pass ({ 0xe0, 0, 64 }), pass ({ 0xb0, 1, 64 }) }, { { 0, 60 } } },
        { "SystemMessagesPass",             true,  { pass ({ 0x90, 60, 89 }), pass ({ 0xf8 }), pass ({ 0xfe }), pass (sysEx),
                                                     pass ({ 0xf2, 0x10, 0x20 }) }, { { 0, 60 } } },
    };

    class LatchSequence : public testing::TestWithParam<SequenceCase> {};
}

TEST_P (LatchSequence, GivesTheBytesTimeStampsAndHeldNotes)
{
    const auto& c = GetParam();
    LatchState latch {};
    setEnabled (latch, c.latchOn);
    // The start and the step of 0.5 are exact in binary, so the stamps 10.75, 11.25 and so on can
    // be compared for equality.
    double time = 10.25;

    for (auto& step : c.steps)
    {
        if (step.switchOn)
        {
            setEnabled (latch, true);
            continue;
        }

        time += 0.5;
        auto result = latch.process (message (step.in, time));
        // Stops the case at the first wrong pass or swallow, since the held notes that later steps
        // depend on would then be in doubt.
        ASSERT_EQ (result.has_value(), step.passes) << testing::PrintToString (step.in);

        if (result)
        {
            EXPECT_EQ (bytesOf (*result), step.out.empty() ? step.in : step.out);
            // Holds for replaced messages as well: the note-off made from a strike carries the
            // strike's time stamp.
            EXPECT_EQ (result->getTimeStamp(), time);
        }
    }

    EXPECT_EQ (heldNotes (latch), c.heldAfter);
}

INSTANTIATE_TEST_SUITE_P (Latch, LatchSequence, testing::ValuesIn (sequenceCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (LatchState, StartsAllZero)
{
    LatchState latch {};
    EXPECT_FALSE (latch.enabled);
    EXPECT_EQ (latch.counter, 0u);
    EXPECT_TRUE (heldNotes (latch).empty());
    // The last channel and the last note stand for the whole arrays.
    EXPECT_EQ (latch.velocity[15][127], 0.0f);
    EXPECT_EQ (latch.stamp[15][127], 0u);
}

TEST (LatchState, RecordingTakesANewStampAndVelocityAndReleaseKeepsThem)
{
    LatchState latch {};
    latch.process (message ({ 0x90, 60, 89 }));
    latch.process (message ({ 0x92, 61, 127 }));
    // The first recorded note gets stamp 1, so 0 is left for notes that were never struck.
    EXPECT_EQ (latch.stamp[0][60], 1u);
    EXPECT_EQ (latch.stamp[2][61], 2u);
    EXPECT_FLOAT_EQ (latch.velocity[0][60], 89.0f / 127.0f);

    // Latch off: a repeated note-on records the note again.
    latch.process (message ({ 0x90, 60, 30 }));
    EXPECT_EQ (latch.stamp[0][60], 3u);
    EXPECT_FLOAT_EQ (latch.velocity[0][60], 30.0f / 127.0f);
    EXPECT_EQ (latch.counter, 3u);

    latch.process (message ({ 0x80, 60, 0 }));
    EXPECT_FALSE (latch.held[0].test (60));
    // Releasing clears only the held bit. The old stamp and velocity stay behind, so they mean
    // something only while the note is held.
    EXPECT_EQ (latch.stamp[0][60], 3u);
    EXPECT_FLOAT_EQ (latch.velocity[0][60], 30.0f / 127.0f);

    // Latch on: the release by a repeated strike takes no stamp.
    setEnabled (latch, true);
    latch.process (message ({ 0x92, 61, 5 }));
    EXPECT_EQ (latch.counter, 3u);
    // Still 127 / 127 from the first strike; the velocity 5 of the releasing strike is not stored.
    EXPECT_FLOAT_EQ (latch.velocity[2][61], 1.0f);
}

TEST (LatchState, IsLatchedOnlyWhileTheLatchIsOnAndOnAnyChannel)
{
    LatchState latch {};
    latch.process (message ({ 0x9a, 60, 89 }));
    EXPECT_FALSE (latch.isLatched (60));
    EXPECT_FALSE (latch.isLatched (500));   // not examined while off

    setEnabled (latch, true);
    // The note was struck with the latch off. Switching on is enough to make it count as latched,
    // because held notes are tracked in both states.
    EXPECT_TRUE (latch.isLatched (60));
    EXPECT_FALSE (latch.isLatched (61));
}

TEST (LatchState, NoteNumbersOutOfRangeAreRefusedWithNothingChanged)
{
    LatchState latch {};
    // Data byte 0x80 is note 128, one past the last valid note. The exception has to come before
    // the counter or a held bit changes, as the checks below show.
    EXPECT_THROW (latch.process (message ({ 0x90, 0x80, 0x40 })), std::out_of_range);
    EXPECT_THROW (latch.process (message ({ 0x80, 0xff, 0x00 })), std::out_of_range);
    EXPECT_EQ (latch.counter, 0u);
    EXPECT_TRUE (heldNotes (latch).empty());

    setEnabled (latch, true);
    EXPECT_THROW (latch.process (message ({ 0x90, 0x80, 0x40 })), std::out_of_range);
    EXPECT_THROW (latch.isLatched (128), std::out_of_range);
    EXPECT_THROW (latch.isLatched (-1), std::out_of_range);
    EXPECT_EQ (latch.counter, 0u);

    // The lock was released by every refusal.
    EXPECT_TRUE (latch.lock.tryEnter());
    // A successful tryEnter() takes the lock, so it is handed back here.
    latch.lock.exit();
}

//==============================================================================
TEST (LatchPanic, WithNothingHeldSendsTheFortyEightControllers)
{
    LatchState latch {};
    Sent sent;
    {
        // panic() is called with the lock already held by the caller, unlike process() and
        // resendLatched(), which the tests call without it.
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.panic (sent);
    }

    EXPECT_EQ (sent.bytes(), panicSequence ({}));
    EXPECT_EQ (sent.messages.size(), 48u);
    EXPECT_TRUE (sent.allStampedZero());
}

TEST (LatchPanic, SendsNoteOffsFirstPerChannelAndKeepsTheLatchOn)
{
    LatchState latch {};
    setEnabled (latch, true);

    for (auto& bytes : std::vector<Bytes> { { 0x93, 72, 100 }, { 0x90, 60, 89 }, { 0x93, 48, 10 }, { 0x9f, 127, 1 } })
        latch.process (message (bytes));

    const auto counter = latch.counter;
    Sent sent;
    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.panic (sent);
    }

    // Within a channel the order is by note, not by strike: 72 was struck before 48 on channel
    // index 3, yet 48 is released first.
    EXPECT_EQ (sent.bytes(), panicSequence ({ { 0, 60 }, { 3, 48 }, { 3, 72 }, { 15, 127 } }));
    EXPECT_TRUE (sent.allStampedZero());
    EXPECT_TRUE (heldNotes (latch).empty());
    EXPECT_TRUE (latch.enabled);
    EXPECT_EQ (latch.counter, counter);
    // Note 72 was the first strike, and its stamp outlives the panic although the note is no
    // longer held.
    EXPECT_EQ (latch.stamp[3][72], 1u);
}

TEST (LatchPanic, SwitchingOffReleasesNotesOnTwoChannels)
{
    LatchState latch {};
    setEnabled (latch, true);
    latch.process (message ({ 0x90, 60, 89 }));
    latch.process (message ({ 0x91, 64, 102 }));
    latch.process (message ({ 0x80, 60, 0 }));   // swallowed: still latched

    Sent sent;
    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);

        // The flag is tested, the notes are released and the flag is cleared under one lock.
        // Clearing it first would skip the panic and leave the latched notes sounding.
        if (latch.enabled)
            latch.panic (sent);

        latch.enabled = false;
    }

    EXPECT_EQ (sent.bytes(), panicSequence ({ { 0, 60 }, { 1, 64 } }));
    // The 48 controllers and two note-offs.
    EXPECT_EQ (sent.messages.size(), 50u);
    EXPECT_TRUE (heldNotes (latch).empty());
    EXPECT_FALSE (latch.isLatched (60));
}

//==============================================================================
TEST (LatchResend, PlaysLatchedNotesInLatchOrderWithTheirVelocities)
{
    LatchState latch {};
    setEnabled (latch, true);
    latch.process (message ({ 0x91, 72, 89 }));
    latch.process (message ({ 0x90, 48, 1 }));
    latch.process (message ({ 0x9f, 0, 127 }));
    latch.process (message ({ 0x90, 20, 50 }));
    // The fifth strike releases note 20, which leaves stamps 1, 2 and 3 to be sent again.
    latch.process (message ({ 0x90, 20, 50 }));   // released again: not re-sent

    Sent sent;
    latch.resendLatched (sent);

    // Strike order, which here is neither channel nor note order. Velocities are stored as
    // fractions of 127 and must come back as the same integers, at both ends of the range (1 and
    // 127) as well as between.
    EXPECT_EQ (sent.bytes(), (std::vector<Bytes> { { 0x91, 72, 89 }, { 0x90, 48, 1 }, { 0x9f, 0, 127 } }));
    EXPECT_TRUE (sent.allStampedZero());
    EXPECT_EQ (heldNotes (latch), (HeldSet { { 1, 72 }, { 0, 48 }, { 15, 0 } }));
}

TEST (LatchResend, FollowsTheLatestStrikeOfANoteRecordedAgain)
{
    LatchState latch {};
    latch.process (message ({ 0x90, 60, 10 }));
    latch.process (message ({ 0x90, 62, 20 }));
    latch.process (message ({ 0x90, 60, 30 }));   // latch off: recorded again, newest now
    setEnabled (latch, true);

    Sent sent;
    latch.resendLatched (sent);
    // Note 60 moved from stamp 1 to stamp 3, so it now follows note 62 (stamp 2) and sounds with
    // its newer velocity, 30.
    EXPECT_EQ (sent.bytes(), (std::vector<Bytes> { { 0x90, 62, 20 }, { 0x90, 60, 30 } }));
}

TEST (LatchResend, SendsNothingWithTheLatchOff)
{
    LatchState latch {};
    latch.process (message ({ 0x90, 60, 89 }));

    Sent sent;
    latch.resendLatched (sent);
    EXPECT_TRUE (sent.messages.empty());
    EXPECT_EQ (heldNotes (latch), (HeldSet { { 0, 60 } }));
}

//==============================================================================
TEST (LatchResync, SilencesOnATokenChangeAndResendsOnceOnTheNextUpdate)
{
    LatchState latch {};
    setEnabled (latch, true);
    latch.process (message ({ 0x93, 70, 100 }));
    latch.process (message ({ 0x90, 62, 40 }));
    latch.process (message ({ 0x90, 60, 89 }));

    LatchResync resync;
    EXPECT_EQ (resync.lastToken, 0);
    EXPECT_FALSE (resync.pending);

    Sent same;
    resync.update (0, latch, same);   // no change, nothing pending
    EXPECT_TRUE (same.messages.empty());

    Sent silenced;
    resync.update (1, latch, silenced);
    // Only the channels with held notes, 0 and 3, are silenced, with notes ascending and without
    // the sustain controller that a panic sends.
    EXPECT_EQ (silenced.bytes(), (std::vector<Bytes> { { 0x80, 60, 0 }, { 0x80, 62, 0 }, { 0xb0, 123, 0 }, { 0xb0, 120, 0 },
                                                      { 0x83, 70, 0 }, { 0xb3, 123, 0 }, { 0xb3, 120, 0 } }));
    EXPECT_TRUE (silenced.allStampedZero());
    // The notes stay held through the silencing; the next update needs them to know what to play
    // again.
    EXPECT_EQ (heldNotes (latch), (HeldSet { { 3, 70 }, { 0, 62 }, { 0, 60 } }));
    EXPECT_EQ (resync.lastToken, 1);
    EXPECT_TRUE (resync.pending);

    Sent resent;
    // The token is the same as before, so it is the pending flag alone that triggers the resend,
    // in strike order 70, 62, 60.
    resync.update (1, latch, resent);
    EXPECT_EQ (resent.bytes(), (std::vector<Bytes> { { 0x93, 70, 100 }, { 0x90, 62, 40 }, { 0x90, 60, 89 } }));
    EXPECT_FALSE (resync.pending);

    Sent nothing;
    resync.update (1, latch, nothing);
    EXPECT_TRUE (nothing.messages.empty());
}

TEST (LatchResync, ATokenChangeWithTheLatchOffSendsNothingButArmsTheResend)
{
    LatchState latch {};
    latch.process (message ({ 0x90, 60, 89 }));

    LatchResync resync;
    Sent silenced;
    resync.update (-7, latch, silenced);
    EXPECT_TRUE (silenced.messages.empty());
    EXPECT_TRUE (resync.pending);

    setEnabled (latch, true);
    Sent resent;
    // Whether to resend is decided by the latch's state at this update, not by its state when the
    // token changed.
    resync.update (-7, latch, resent);
    EXPECT_EQ (resent.bytes(), (std::vector<Bytes> { { 0x90, 60, 89 } }));
}

TEST (LatchResync, NothingIsResentAfterPanic)
{
    LatchState latch {};
    setEnabled (latch, true);
    latch.process (message ({ 0x90, 60, 89 }));

    LatchResync resync;
    Sent sent;
    // Silences the note and arms the resend. The panic that follows empties the held notes, so the
    // next update finds nothing to play but still clears the pending flag.
    resync.update (2, latch, sent);
    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.panic (sent);
    }

    Sent resent;
    resync.update (2, latch, resent);
    EXPECT_TRUE (resent.messages.empty());
    EXPECT_FALSE (resync.pending);
}

//==============================================================================
TEST (LatchChecks, PassWithTheRealEngine)
{
    EXPECT_TRUE (runLatchChecks());
}
