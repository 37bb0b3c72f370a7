// MIDI routing in process: the host's Window with the standard fixture
// installed, its audio callback taken off the device so that the player's
// MIDI collector is read back only by the test. Clicks on the on-screen
// keyboard are posted to the window as mouse messages; MIDI-input messages
// are handed to the component's MIDI-input face from threads of their own,
// as the toolkit's MIDI threads would (there are no MIDI devices under Wine).
// Checked: what the collector receives, in order, and its time stamps; and
// when the keyboard is repainted, counted in the timer's ticks.
//
// The latch keyboard's drawing is checked on a keyboard of its own.

#include "MainComponentAccess.h"
#include "MainWindow.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

using Access = MainComponentAccess;
using Bytes = std::vector<juce::uint8>;
using test::bytesOf;

namespace
{
    /** The window with the standard fixture; its collector is tapped. */
    class InstalledRouting : public testing::Test
    {
    protected:
        void SetUp() override
        {
            test::clearSettings();
            formats.addFormat (new juce::VST3PluginFormat());
            window = std::make_unique<Window> (formats);
            content = dynamic_cast<MainComponent*> (window->getContentComponent());
            ASSERT_NE (Access::instrument (*content), nullptr);

            Access::deviceManager (*content).removeAudioCallback (&Access::player (*content));
            test::moveToBottomRight (nativeWindow());
            ASSERT_TRUE (test::pumpPostedMessages());
            tap = std::make_unique<test::CollectorTap> (Access::player (*content).getMidiMessageCollector());
        }

        void TearDown() override
        {
            if (repaints != nullptr)
                Access::keyboard (*content).setCachedComponentImage (nullptr);

            tap = nullptr;
            window = nullptr;
            test::clearSettings();
        }

        /** Runs an action, pumps the message loop until what the action posted
            has been handled, and reads back what was queued; every message
            must carry a time stamp from within that span. */
        template <typename Action>
        std::vector<test::QueuedMessage> queuedBy (Action&& action)
        {
            tap->reset();
            auto start = juce::Time::getMillisecondCounterHiRes() / 1000.0;
            action();
            EXPECT_TRUE (test::pumpPostedMessages());
            auto end = juce::Time::getMillisecondCounterHiRes() / 1000.0;
            auto messages = tap->take();

            for (auto& m : messages)
            {
                EXPECT_GE (m.seconds + m.tolerance, start);
                EXPECT_LE (m.seconds - m.tolerance, end);
            }

            return messages;
        }

        HWND nativeWindow()     { return (HWND) window->getPeer()->getNativeHandle(); }

        /** A point low on a white key (or in the middle of a black one), in the window's client area. */
        POINT keyPoint (int note)
        {
            auto& keyboard = Access::keyboard (*content);
            auto key = keyboard.getRectangleForKey (note);
            auto inKeyboard = juce::MidiMessage::isMidiNoteBlack (note) ? key.getCentre()
                                                                       : juce::Point<float> (key.getCentreX(), key.getBottom() - 6.0f);
            auto inWindow = window->getLocalPoint (&keyboard, inKeyboard.roundToInt());
            return { inWindow.x, inWindow.y };
        }

        void mouse (UINT message, POINT p)
        {
            test::placeCursor (nativeWindow(), p);
            PostMessageW (nativeWindow(), WM_MOUSEMOVE, 0, MAKELPARAM (p.x, p.y));
            PostMessageW (nativeWindow(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM (p.x, p.y));
        }

        int expectedClickVelocity (int note)
        {
            auto& keyboard = Access::keyboard (*content);
            auto p = keyPoint (note);
            auto inKeyboard = keyboard.getLocalPoint (window.get(), juce::Point<int> (p.x, p.y)).toFloat();
            auto info = keyboard.getNoteAndVelocityAtPosition (inKeyboard);
            EXPECT_EQ (info.note, note);
            return juce::jlimit (0, 127, juce::roundToInt (info.velocity * 127.0f));
        }

        /** A message from a MIDI input, delivered on a thread of its own. */
        void fromMidiInput (const juce::MidiMessage& message)
        {
            std::thread ([this, message] { Access::midiInput (*content).handleIncomingMidiMessage (nullptr, message); }).join();
        }

        void clickButton (juce::TextButton& button)
        {
            button.triggerClick();
        }

        /** A click handled at once, with no timer tick before it: a toggling
            button's click is its toggle with notification. */
        void clickNow (juce::TextButton& button)
        {
            if (button.getClickingTogglesState())
                button.setToggleState (! button.getToggleState(), juce::sendNotification);
            else
                button.onClick();
        }

        juce::uint32 ticks()    { return Access::timerTicks (*content); }

        /** Pumps the message loop until the component's timer has ticked n times more. */
        bool pumpTicks (juce::uint32 n)
        {
            auto until = ticks() + n;
            return test::pumpUntil ([&] { return ticks() >= until; });
        }

        /** Records every repaint of the whole keyboard with the timer tick that
            it came at (on a tick: the tick's count), and paints the keyboard
            as it is painted without it. */
        struct WholeRepaints final : public juce::CachedComponentImage
        {
            explicit WholeRepaints (MainComponent& c) : content (c) {}

            void paint (juce::Graphics& g) override                 { Access::keyboard (content).paintEntireComponent (g, false); }
            bool invalidateAll() override                           { ticks.push_back (Access::timerTicks (content)); return true; }
            bool invalidate (const juce::Rectangle<int>&) override  { return true; }
            void releaseResources() override                        {}

            MainComponent& content;
            std::vector<juce::uint32> ticks;
        };

        WholeRepaints& watchRepaints()
        {
            repaints = new WholeRepaints (*content);
            Access::keyboard (*content).setCachedComponentImage (repaints);
            repaints->ticks.clear();    // the repaint that installing it asks for
            return *repaints;
        }

        /** Paints now what the window has been asked to repaint. */
        void paintNow()     { window->getPeer()->performAnyPendingRepaintsNow(); }

        juce::AudioPluginFormatManager formats;
        test::InstalledInstrument installed { L"standard" };
        std::unique_ptr<Window> window;
        MainComponent* content = nullptr;
        std::unique_ptr<test::CollectorTap> tap;
        WholeRepaints* repaints = nullptr;     // owned by the keyboard
    };
}

//==============================================================================
TEST_F (InstalledRouting, KeyboardClickQueuesNoteOnAndReleaseQueuesNoteOff)
{
    auto velocity = expectedClickVelocity (60);
    ASSERT_GT (velocity, 0);

    auto pressed = queuedBy ([&] { mouse (WM_LBUTTONDOWN, keyPoint (60)); });
    EXPECT_EQ (bytesOf (pressed), (std::vector<Bytes> { bytesOf ({ 0x90, 60, velocity }) }));
    EXPECT_TRUE (Access::keyboardState (*content).isNoteOn (1, 60));

    auto released = queuedBy ([&] { mouse (WM_LBUTTONUP, keyPoint (60)); });
    EXPECT_EQ (bytesOf (released), (std::vector<Bytes> { bytesOf ({ 0x80, 60, 0 }) }));
    EXPECT_FALSE (Access::keyboardState (*content).isNoteOn (1, 60));

    auto black = queuedBy ([&] { mouse (WM_LBUTTONDOWN, keyPoint (61)); mouse (WM_LBUTTONUP, keyPoint (61)); });
    ASSERT_EQ (black.size(), 2u);
    EXPECT_EQ (black[0].bytes[0], 0x90);
    EXPECT_EQ (black[0].bytes[1], 61);
    EXPECT_EQ (black[1].bytes, bytesOf ({ 0x80, 61, 0 }));
}

TEST_F (InstalledRouting, LatchKeepsAClickedKeyUntilItIsClickedAgain)
{
    auto velocity = expectedClickVelocity (64);

    // Switching on queues nothing.
    EXPECT_TRUE (queuedBy ([&] { clickButton (Access::latchButton (*content)); }).empty());
    ASSERT_TRUE (Access::latch (*content).enabled);

    auto first = queuedBy ([&] { mouse (WM_LBUTTONDOWN, keyPoint (64)); mouse (WM_LBUTTONUP, keyPoint (64)); });
    EXPECT_EQ (bytesOf (first), (std::vector<Bytes> { bytesOf ({ 0x90, 64, velocity }) }));
    EXPECT_TRUE (Access::latch (*content).isLatched (64));

    auto second = queuedBy ([&] { mouse (WM_LBUTTONDOWN, keyPoint (64)); mouse (WM_LBUTTONUP, keyPoint (64)); });
    EXPECT_EQ (bytesOf (second), (std::vector<Bytes> { bytesOf ({ 0x80, 64, 0 }) }));
    EXPECT_FALSE (Access::latch (*content).isLatched (64));
}

TEST_F (InstalledRouting, SwitchingLatchOffReleasesNotesOnEveryChannelThenHeldKeys)
{
    auto velocity = expectedClickVelocity (60);
    queuedBy ([&] { clickButton (Access::latchButton (*content)); });

    // Held on two channels: a clicked key (channel 1) and a MIDI input's note (channel 5).
    auto clicked = queuedBy ([&] { mouse (WM_LBUTTONDOWN, keyPoint (60)); mouse (WM_LBUTTONUP, keyPoint (60)); });
    EXPECT_EQ (bytesOf (clicked), (std::vector<Bytes> { bytesOf ({ 0x90, 60, velocity }) }));

    auto played = queuedBy ([&]
    {
        fromMidiInput (juce::MidiMessage::noteOn (5, 67, (juce::uint8) 100));
        fromMidiInput (juce::MidiMessage::noteOff (5, 67));
    });
    EXPECT_EQ (bytesOf (played), (std::vector<Bytes> { bytesOf ({ 0x94, 67, 100 }) }));

    // A key still held down in the keyboard state when the latch goes off.
    auto& keyboardState = Access::keyboardState (*content);
    queuedBy ([&] { keyboardState.noteOn (1, 72, 0.5f); });

    auto off = queuedBy ([&] { clickButton (Access::latchButton (*content)); });
    auto expected = test::panicSequence ({ { 0, 60 }, { 0, 72 }, { 4, 67 } });
    expected.push_back (bytesOf ({ 0x80, 72, 0 }));
    EXPECT_EQ (bytesOf (off), expected);

    EXPECT_FALSE (Access::latchButton (*content).getToggleState());
    EXPECT_FALSE (Access::latch (*content).enabled);
    EXPECT_FALSE (keyboardState.isNoteOn (1, 72));

    for (int c = 0; c < 16; ++c)
        EXPECT_TRUE (Access::latch (*content).held[c].none());
}

TEST_F (InstalledRouting, PanicWithNothingHeldQueuesTheControllersOfEveryChannel)
{
    auto queued = queuedBy ([&] { clickButton (Access::panicButton (*content)); });
    EXPECT_EQ (bytesOf (queued), test::panicSequence ({}));
    EXPECT_EQ (queued.size(), 48u);
}

TEST_F (InstalledRouting, PanicWithLatchOnReleasesEverythingAndKeepsTheLatchOn)
{
    queuedBy ([&] { clickButton (Access::latchButton (*content)); });
    queuedBy ([&]
    {
        fromMidiInput (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 90));
        fromMidiInput (juce::MidiMessage::noteOn (16, 80, (juce::uint8) 1));
        Access::keyboardState (*content).noteOn (1, 55, 1.0f);
    });

    // The keyboard's note-off after the panic is swallowed by the latch, still on.
    auto queued = queuedBy ([&] { clickButton (Access::panicButton (*content)); });
    EXPECT_EQ (bytesOf (queued), test::panicSequence ({ { 0, 55 }, { 1, 50 }, { 15, 80 } }));

    EXPECT_TRUE (Access::latchButton (*content).getToggleState());
    EXPECT_TRUE (Access::latch (*content).enabled);
    EXPECT_FALSE (Access::keyboardState (*content).isNoteOn (1, 55));

    for (auto note : { 50, 55, 80 })
        EXPECT_FALSE (Access::latch (*content).isLatched (note));
}

TEST_F (InstalledRouting, PanicWithLatchOffAlsoPassesTheHeldKeysNoteOffs)
{
    queuedBy ([&] { Access::keyboardState (*content).noteOn (3, 62, 1.0f); });

    auto queued = queuedBy ([&] { clickButton (Access::panicButton (*content)); });
    auto expected = test::panicSequence ({ { 2, 62 } });
    expected.push_back (bytesOf ({ 0x82, 62, 0 }));
    EXPECT_EQ (bytesOf (queued), expected);
    EXPECT_FALSE (Access::latch (*content).enabled);
}

namespace
{
    struct KeyboardEventCase
    {
        const char* name;
        bool noteOn;
        int channel, note;
        float velocity;
        Bytes expected;
    };

    const std::vector<KeyboardEventCase> keyboardEventCases {
        { "FullVelocity",          true,  1, 60, 1.0f,  bytesOf ({ 0x90, 60, 127 }) },
        { "HalfVelocityRoundsUp",  true,  1, 60, 0.5f,  bytesOf ({ 0x90, 60, 64 }) },
        { "QuarterVelocity",       true,  1, 61, 0.25f, bytesOf ({ 0x90, 61, 32 }) },
        { "SmallVelocity",         true,  1, 62, 0.003f, bytesOf ({ 0x90, 62, 0 }) },
        // (x / 127) x 127 is exactly x in single precision; in double, 4.5's lies above 4.5.
        { "TieRoundsDownToEven",   true,  1, 60, 2.5f / 127.0f, bytesOf ({ 0x90, 60, 2 }) },
        { "TieNearTheTopToEven",   true,  1, 60, 126.5f / 127.0f, bytesOf ({ 0x90, 60, 126 }) },
        { "ProductInSinglePrecision", true, 1, 60, 4.5f / 127.0f, bytesOf ({ 0x90, 60, 4 }) },
        { "VelocityAboveOne",      true,  1, 63, 1.5f,  bytesOf ({ 0x90, 63, 127 }) },
        { "NegativeVelocity",      true,  1, 64, -0.2f, bytesOf ({ 0x90, 64, 0 }) },
        { "Channel16",             true,  16, 65, 1.0f, bytesOf ({ 0x9f, 65, 127 }) },
        { "ChannelBelowOne",       true,  0, 66, 1.0f,  bytesOf ({ 0x90, 66, 127 }) },
        { "ChannelAbove16",        true,  17, 67, 1.0f, bytesOf ({ 0x9f, 67, 127 }) },
        { "NoteMaskedTo7Bits",     true,  1, 200, 1.0f, bytesOf ({ 0x90, 72, 127 }) },
        { "NoteOffVelocityIgnored",false, 1, 60, 0.8f,  bytesOf ({ 0x80, 60, 0 }) },
        { "NoteOffChannelBelowOne",false, 0, 61, 0.0f,  bytesOf ({ 0x80, 61, 0 }) },
        { "NoteOffChannelAbove16", false, 20, 62, 0.0f, bytesOf ({ 0x8f, 62, 0 }) },
    };

    class InstalledRoutingOfKeyboardEvents : public InstalledRouting,
                                             public testing::WithParamInterface<KeyboardEventCase> {};
}

TEST_P (InstalledRoutingOfKeyboardEvents, MakeThreeByteMessages)
{
    const auto& c = GetParam();
    auto& listener = Access::keyboardListener (*content);
    auto* state = &Access::keyboardState (*content);

    auto queued = queuedBy ([&]
    {
        if (c.noteOn)
            listener.handleNoteOn (state, c.channel, c.note, c.velocity);
        else
            listener.handleNoteOff (state, c.channel, c.note, c.velocity);
    });

    EXPECT_EQ (bytesOf (queued), (std::vector<Bytes> { c.expected }));
}

INSTANTIATE_TEST_SUITE_P (MainComponent, InstalledRoutingOfKeyboardEvents, testing::ValuesIn (keyboardEventCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledRouting, MidiInputMessagesPassUnchangedFromSeveralThreads)
{
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    std::vector<juce::MidiMessage> messages {
        juce::MidiMessage::midiClock(),
        juce::MidiMessage (0xfe),                                   // active sensing
        juce::MidiMessage (sysex, (int) sizeof (sysex)),
        juce::MidiMessage::controllerEvent (3, 64, 127),
        juce::MidiMessage::pitchWheel (4, 9000),
        juce::MidiMessage::programChange (7, 5),
        juce::MidiMessage::channelPressureChange (8, 33),
    };

    auto queued = queuedBy ([&]
    {
        std::vector<std::thread> inputs;

        for (auto& m : messages)
            inputs.emplace_back ([this, m] { Access::midiInput (*content).handleIncomingMidiMessage (nullptr, m); });

        for (auto& t : inputs)
            t.join();
    });

    // All of them, unchanged (the order between threads is theirs).
    std::multiset<Bytes> expected, got;

    for (auto& m : messages)
        expected.insert (Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()));

    for (auto& m : queued)
        got.insert (m.bytes);

    EXPECT_EQ (got, expected);
}

TEST_F (InstalledRouting, AllNotesOffFromAnInputClearsItsChannelOfTheLatch)
{
    queuedBy ([&] { clickButton (Access::latchButton (*content)); });
    queuedBy ([&]
    {
        fromMidiInput (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 70));
        fromMidiInput (juce::MidiMessage::noteOn (2, 49, (juce::uint8) 70));
    });

    auto queued = queuedBy ([&] { fromMidiInput (juce::MidiMessage::allNotesOff (1)); });
    EXPECT_EQ (bytesOf (queued), (std::vector<Bytes> { bytesOf ({ 0xb0, 123, 0 }) }));
    EXPECT_FALSE (Access::latch (*content).isLatched (48));
    EXPECT_TRUE (Access::latch (*content).isLatched (49));
}

//==============================================================================
// What the keyboard shows in its window.

namespace
{
    /** Where a key shows its colour: for a white key, below the black keys and above a C's name. */
    juce::Point<int> colourPoint (LatchKeyboard& keyboard, int note)
    {
        auto key = keyboard.getRectangleForKey (note);
        auto y = juce::MidiMessage::isMidiNoteBlack (note) ? key.getCentreY() : key.getY() + key.getHeight() * 0.74f;
        return juce::Point<float> (key.getCentreX(), y).roundToInt();
    }

    /** The colour that the window shows at a key's colour point. */
    juce::Colour shownKeyColour (Window& window, LatchKeyboard& keyboard, int note)
    {
        auto image = test::captureClientArea ((HWND) window.getPeer()->getNativeHandle());
        auto point = window.getLocalPoint (&keyboard, colourPoint (keyboard, note));
        return image.getPixelAt (point.x, point.y);
    }
}

TEST_F (InstalledRouting, WithLatchOnANoteFromAnInputIsShownPressedWithinFiveTimerTicks)
{
    auto& keyboard = Access::keyboard (*content);
    auto shown = [&] (int note) { return shownKeyColour (*window, keyboard, note); };

    ASSERT_TRUE (test::pumpUntil ([&] { return ticks() > 0; }));
    const auto released = shown (67);

    // Latch off: an input's note is not drawn, for as long as the timer
    // would take to repaint twice.
    fromMidiInput (juce::MidiMessage::noteOn (5, 67, (juce::uint8) 100));
    ASSERT_TRUE (pumpTicks (12));
    paintNow();
    EXPECT_EQ (shown (67), released);
    fromMidiInput (juce::MidiMessage::noteOff (5, 67));

    // Latch on: within five ticks of the timer (50 ms) each note shows
    // pressed, although it never reached the keyboard state; counted in
    // ticks, however late they come.
    clickButton (Access::latchButton (*content));
    ASSERT_TRUE (test::pumpUntil ([&] { return Access::latch (*content).enabled; }));
    const std::vector<std::pair<int, int>> channelNotes { { 5, 67 }, { 5, 69 }, { 12, 71 }, { 5, 72 }, { 16, 74 }, { 1, 76 } };
    std::map<int, juce::Colour> up;

    for (auto [channel, note] : channelNotes)
    {
        up[note] = shown (note);
        fromMidiInput (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100));
        const auto latchedAt = ticks();
        ASSERT_TRUE (pumpTicks (5));
        paintNow();
        EXPECT_NE (shown (note), up[note]) << "note " << note << " not shown after " << (ticks() - latchedAt) << " ticks";
    }

    const auto pressed = shown (67);
    EXPECT_FALSE (Access::keyboardState (*content).isNoteOnForChannels (0xffff, 67));

    // The same colour as a key held down on the keyboard.
    Access::keyboardState (*content).noteOn (1, 65, 1.0f);
    EXPECT_TRUE (test::pumpUntil ([&] { return shown (65) == pressed; }));
    Access::keyboardState (*content).noteOff (1, 65, 0.0f);

    // Switching the latch off draws them released at once: the timer no longer repaints.
    clickButton (Access::latchButton (*content));
    ASSERT_TRUE (test::pumpPostedMessages());
    paintNow();

    for (auto [channel, note] : channelNotes)
        EXPECT_EQ (shown (note), up[note]) << "note " << note;
}

TEST_F (InstalledRouting, TheTimerRepaintsTheKeyboardOnEveryFifthTickOnlyWhileLatchIsOn)
{
    auto& repaints = watchRepaints();

    // Counted by the ticks the repaints came at, so that a loaded machine,
    // which only delays the ticks, changes nothing.
    auto repaintsOver = [&] (juce::uint32 n)
    {
        repaints.ticks.clear();
        const auto from = ticks();
        EXPECT_TRUE (pumpTicks (n));
        std::vector<juce::uint32> everyFifth;

        for (auto t = from + 1; t <= ticks(); ++t)
            if (t % 5 == 0)
                everyFifth.push_back (t);

        return std::pair { repaints.ticks, everyFifth };
    };

    EXPECT_TRUE (repaintsOver (50).first.empty()) << "repainted with the latch off";

    clickNow (Access::latchButton (*content));
    ASSERT_TRUE (Access::latch (*content).enabled);
    auto [on, everyFifth] = repaintsOver (50);
    EXPECT_EQ (on, everyFifth);

    clickNow (Access::latchButton (*content));
    ASSERT_FALSE (Access::latch (*content).enabled);
    EXPECT_TRUE (repaintsOver (50).first.empty()) << "repainted after the latch went off";
}

namespace
{
    struct ActionRepaintCase
    {
        const char* name;
        bool latchOn;
        bool panic;     // else LATCH
    };

    const std::vector<ActionRepaintCase> actionRepaintCases {
        { "LatchOn",       false, false },
        { "LatchOff",      true,  false },
        { "PanicLatchOn",  true,  true },
        { "PanicLatchOff", false, true },
    };

    class InstalledRoutingActionRepaints : public InstalledRouting,
                                           public testing::WithParamInterface<ActionRepaintCase> {};
}

TEST_P (InstalledRoutingActionRepaints, RepaintTheWholeKeyboardAtOnce)
{
    const auto& c = GetParam();

    if (c.latchOn)
        clickNow (Access::latchButton (*content));

    ASSERT_EQ (Access::latch (*content).enabled, c.latchOn);
    auto& repaints = watchRepaints();
    const auto tick = ticks();

    clickNow (c.panic ? Access::panicButton (*content) : Access::latchButton (*content));
    EXPECT_EQ (repaints.ticks, std::vector<juce::uint32> { tick });
    EXPECT_EQ (Access::latch (*content).enabled, c.panic == c.latchOn);
}

INSTANTIATE_TEST_SUITE_P (MainComponent, InstalledRoutingActionRepaints, testing::ValuesIn (actionRepaintCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    /** A keyboard of its own, drawn into an image. */
    struct DrawnKeyboard
    {
        DrawnKeyboard()
        {
            keyboard.setAvailableRange (24, 108);
            keyboard.setLowestVisibleKey (48);
            keyboard.setSize (600, 60);
        }

        juce::Colour colourOf (int note)
        {
            auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds());
            auto p = colourPoint (keyboard, note);
            return image.getPixelAt (p.x, p.y);
        }

        void latchNote (int channel, int note)
        {
            latch.process (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100));
        }

        LatchState latch {};
        juce::MidiKeyboardState state;
        LatchKeyboard keyboard { state, &latch };
    };
}

TEST (LatchKeyboardDrawing, LatchedNotesOnAnyChannelAreDrawnAsPressed)
{
    DrawnKeyboard drawn;
    auto whiteUp = drawn.colourOf (60), blackUp = drawn.colourOf (61);
    ASSERT_EQ (whiteUp, juce::Colours::white);

    drawn.state.noteOn (1, 62, 1.0f);
    drawn.state.noteOn (1, 63, 1.0f);
    auto whiteDown = drawn.colourOf (62), blackDown = drawn.colourOf (63);
    ASSERT_NE (whiteDown, whiteUp);
    ASSERT_NE (blackDown, blackUp);

    // Held in the latch while it is off: not drawn.
    drawn.latchNote (9, 64);
    drawn.latchNote (9, 66);
    EXPECT_EQ (drawn.colourOf (64), whiteUp);
    EXPECT_EQ (drawn.colourOf (66), blackUp);

    // Latch on: drawn pressed, whatever the channel.
    drawn.latch.enabled = true;
    drawn.latchNote (1, 65);
    EXPECT_EQ (drawn.colourOf (64), whiteDown);
    EXPECT_EQ (drawn.colourOf (66), blackDown);
    EXPECT_EQ (drawn.colourOf (65), whiteDown);
    EXPECT_EQ (drawn.colourOf (60), whiteUp);
    EXPECT_EQ (drawn.colourOf (62), whiteDown);

    // Released by a second note-on: drawn up again.
    drawn.latchNote (9, 64);
    EXPECT_EQ (drawn.colourOf (64), whiteUp);
}
