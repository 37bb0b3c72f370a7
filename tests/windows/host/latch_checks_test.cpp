// The latch self-checks against deliberately broken latch engines: each
// engine below differs from the real one in one behaviour that the host
// relies on, and the checks must answer false for it. The self-test, run in
// process on the standard fixture with those checks in place of the real
// ones, must then report FAIL with "latchTests" false and exit with 4.

#include "LatchChecks.h"
#include "SelfTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    bool isNoteOff (const juce::MidiMessage& m)    { return m.isNoteOff(); }
    bool isNoteOn (const juce::MidiMessage& m)     { return m.isNoteOn(); }

    //==============================================================================
    // Engines that differ from LatchState in how they pass messages or panic.

    /** Lets note-offs through while the latch is on. */
    struct PassesNoteOffsWhileLatched : LatchState
    {
        std::optional<juce::MidiMessage> process (const juce::MidiMessage& m)
        {
            if (enabled && isNoteOff (m))
                return m;

            return LatchState::process (m);
        }
    };

    /** Passes a repeated note-on of a latched note on, and keeps it held. */
    struct IgnoresARepeatedNoteOn : LatchState
    {
        std::optional<juce::MidiMessage> process (const juce::MidiMessage& m)
        {
            if (enabled && isNoteOn (m) && isLatched (m.getNoteNumber()))
                return m;

            return LatchState::process (m);
        }
    };

    /** With the latch off, passes note-offs but keeps the note held. */
    struct KeepsNotesReleasedWithTheLatchOff : LatchState
    {
        std::optional<juce::MidiMessage> process (const juce::MidiMessage& m)
        {
            if (! enabled && isNoteOff (m))
                return m;

            return LatchState::process (m);
        }
    };

    /** Swallows the controllers that it does not act on. */
    struct SwallowsControllers : LatchState
    {
        std::optional<juce::MidiMessage> process (const juce::MidiMessage& m)
        {
            if (m.isController() && m.getControllerNumber() != 120 && m.getControllerNumber() != 123)
                return std::nullopt;

            return LatchState::process (m);
        }
    };

    /** Panics with the three controllers per channel only: no note-offs. */
    struct PanicsWithoutNoteOffs : LatchState
    {
        template <typename Sink>
        void panic (Sink&& sink)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                held[(size_t) c].reset();

                for (int controller : { 64, 123, 120 })
                    sink (juce::MidiMessage::controllerEvent (c + 1, controller, 0));
            }
        }
    };

    /** Panics as usual, but the notes stay held afterwards. */
    struct PanicKeepsNotesHeld : LatchState
    {
        template <typename Sink>
        void panic (Sink&& sink)
        {
            std::bitset<numNotes> kept[numChannels];
            std::copy (std::begin (held), std::end (held), std::begin (kept));
            LatchState::panic (sink);
            std::copy (std::begin (kept), std::end (kept), std::begin (held));
        }
    };

    /** Reports notes latched only on the first channel. */
    struct SeesOnlyTheFirstChannel : LatchState
    {
        bool isLatched (int note) const
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            return enabled && held[0].test ((size_t) note);
        }
    };

    //==============================================================================
    // Trackers that differ from LatchResync in how they silence and resend.

    enum class Resend { asLatched, never, byChannel, newestFirst, atOneVelocity, afterClearing };

    /** Silences as LatchResync does (and then, afterClearing, lets go of
        the held notes); resends in its own way. */
    template <Resend how>
    struct FaultyResync
    {
        template <typename Sink>
        void update (int64_t token, LatchState& latch, Sink&& sink)
        {
            if (token != silencing.lastToken)
            {
                silencing.update (token, latch, sink);

                if (how == Resend::afterClearing)
                {
                    const juce::SpinLock::ScopedLockType sl (latch.lock);

                    for (auto& channel : latch.held)
                        channel.reset();
                }

                return;
            }

            if (! silencing.pending || how == Resend::never)
                return;

            silencing.pending = false;
            const juce::SpinLock::ScopedLockType sl (latch.lock);

            if (! latch.enabled)
                return;

            std::vector<HeldNote> notes;

            for (int c = 0; c < LatchState::numChannels; ++c)
                for (int n = 0; n < LatchState::numNotes; ++n)
                    if (latch.held[(size_t) c].test ((size_t) n))
                        notes.push_back ({ c, n, latch.stamp[c][n] });

            if (how != Resend::byChannel)
                std::sort (notes.begin(), notes.end(), [] (auto& a, auto& b)
                           { return how == Resend::newestFirst ? a.stamp > b.stamp : a.stamp < b.stamp; });

            for (auto& h : notes)
            {
                auto velocity = how == Resend::atOneVelocity
                                  ? 100 : juce::roundToInt (latch.velocity[h.channel][h.note] * 127.0f);
                sink (juce::MidiMessage::noteOn (h.channel + 1, h.note, (juce::uint8) velocity));
            }
        }

        LatchResync silencing;
    };

    //==============================================================================
    struct EngineCase
    {
        const char* name;
        bool (*checks)();
        bool expected;
    };

    const std::vector<EngineCase> engineCases {
        // The real engine, and the real engine behind the test's own tracker:
        // the tracker is sound when nothing is broken.
        { "RealEngine",                   runLatchChecksOn<LatchState, LatchResync>, true },
        { "RealEngineWithTestTracker",    runLatchChecksOn<LatchState, FaultyResync<Resend::asLatched>>, true },

        { "PassesNoteOffsWhileLatched",   runLatchChecksOn<PassesNoteOffsWhileLatched, LatchResync>, false },
        { "IgnoresARepeatedNoteOn",       runLatchChecksOn<IgnoresARepeatedNoteOn, LatchResync>, false },
        { "KeepsNotesWithTheLatchOff",    runLatchChecksOn<KeepsNotesReleasedWithTheLatchOff, LatchResync>, false },
        { "SwallowsControllers",          runLatchChecksOn<SwallowsControllers, LatchResync>, false },
        { "PanicsWithoutNoteOffs",        runLatchChecksOn<PanicsWithoutNoteOffs, LatchResync>, false },
        { "PanicKeepsNotesHeld",          runLatchChecksOn<PanicKeepsNotesHeld, LatchResync>, false },
        { "SeesOnlyTheFirstChannel",      runLatchChecksOn<SeesOnlyTheFirstChannel, LatchResync>, false },
        { "NeverResends",                 runLatchChecksOn<LatchState, FaultyResync<Resend::never>>, false },
        { "ResendsByChannel",             runLatchChecksOn<LatchState, FaultyResync<Resend::byChannel>>, false },
        { "ResendsNewestFirst",           runLatchChecksOn<LatchState, FaultyResync<Resend::newestFirst>>, false },
        { "ResendsAtOneVelocity",         runLatchChecksOn<LatchState, FaultyResync<Resend::atOneVelocity>>, false },
        { "SilencingClearsTheHeldNotes",  runLatchChecksOn<LatchState, FaultyResync<Resend::afterClearing>>, false },
    };

    class LatchChecksOnEngine : public testing::TestWithParam<EngineCase> {};

    /** The self-test in process on the standard fixture, with the given latch checks. */
    struct InProcessSelfTest
    {
        explicit InProcessSelfTest (bool (*checks)(), const std::wstring& name)
        {
            auto folder = test::freshScratchDir (name);
            juce::AudioPluginFormatManager formats;
            formats.addFormat (new juce::VST3PluginFormat());
            const juce::File reportFile (juce::String ((folder + L"\\report.json").c_str()));

            exitCode = runSelfTest (formats, { "--self-test", "--plugin",
                                               juce::String (test::instrumentBundle (L"standard").c_str()),
                                               "--report", reportFile.getFullPathName() },
                                    checks);
            report = juce::JSON::parse (reportFile);
        }

        int exitCode = -1;
        juce::var report;
    };
}

TEST_P (LatchChecksOnEngine, AnswerFalseForEveryBrokenEngine)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.checks(), c.expected);

    // The verdict follows the checks, with the rendered sound as good as ever.
    InProcessSelfTest run (c.checks, test::widen (std::string ("latch-checks-") + c.name));
    EXPECT_EQ (run.exitCode, c.expected ? 0 : 4);
    EXPECT_EQ (run.report["status"].toString(), c.expected ? "PASS" : "FAIL");
    EXPECT_TRUE (run.report["latchTests"].isBool());
    EXPECT_EQ ((bool) run.report["latchTests"], c.expected);
    EXPECT_TRUE ((bool) run.report["finite"]);
    EXPECT_GT ((double) run.report["peak"], 0.1);
}

INSTANTIATE_TEST_SUITE_P (LatchChecks, LatchChecksOnEngine, testing::ValuesIn (engineCases),
                          [] (const auto& info) { return std::string (info.param.name); });
