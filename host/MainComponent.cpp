/*
 * Hosts one instrument: loads it, shows its editor above a strip with a keyboard and buttons, and
 * feeds it MIDI. Notes from the on-screen keyboard and messages from the MIDI inputs meet in
 * routeMidi, pass through the latch, and are stamped and queued for the player by enqueueNow.
 * Releases made by the latch itself go straight to enqueueNow, while the latch's lock is held.
 * Construction sets up state before the audio and MIDI callbacks are registered, and the
 * destructor unregisters them before it frees the editor and then the instrument.
 */
#include "MainComponent.h"

#include "AudioSettingsPanel.h"
#include "InstrumentLoader.h"
#include "SettingsFiles.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace
{
    const juce::Colour backgroundColour { 0xff1a1b1b };

    constexpr int settingsColumnWidth = 176;

    /** A toolkit channel 1..16 as the low nibble of a status byte. */
    int channelNibble (int midiChannel)
    {
        // Clamping keeps the sum with 0x90 or 0x80 inside its message type: channel 17 gives 15,
        // where a plain subtraction would give 16 and turn 0x90 into 0xa0.
        return juce::jlimit (0, 15, midiChannel - 1);
    }

    juce::uint8 velocityByte (float velocity)
    {
        // A velocity of 0.6 becomes 76 (76.2 rounded); values outside 0 to 1 are clamped so that
        // the byte stays a valid data byte.
        return (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
    }
}

//==============================================================================
EditorArea::EditorArea()
{
    // The area itself lets clicks through; its children still receive them.
    setInterceptsMouseClicks (false, true);
}

EditorArea::~EditorArea()
{
    // The editor is not owned here, so this only detaches it and takes this listener off the
    // components that may live on.
    setEditor (nullptr);
}

void EditorArea::setEditor (juce::Component* newEditor)
{
    // The listeners come off before the list is cleared, since the list is the only record of
    // where they were added. Entries are tested because one can be null by now.
    for (auto& native : nativeWindows)
        if (native != nullptr)
            native->removeComponentListener (this);

    nativeWindows.clear();

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        removeChildComponent (editor);
    }

    editor = newEditor;

    if (editor != nullptr)
    {
        // Placed and shown before the listener is added, so these changes cause no callbacks; the
        // explicit clip afterwards covers them all at once.
        editor->setTopLeftPosition (0, 0);
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        clipNativeWindows();
    }
}

void EditorArea::resized()
{
    clipNativeWindows();
}

void EditorArea::componentMovedOrResized (juce::Component&, bool, bool)
{
    clipNativeWindows();
}

void EditorArea::componentChildrenChanged (juce::Component&)
{
    // An editor may create its native window only after it is shown, so new children are looked
    // for again here.
    clipNativeWindows();
}

void EditorArea::clipNativeWindows()
{
    // The setBounds below calls componentMovedOrResized on this same object, which would start
    // another pass from inside this one; the flag ends that at once.
    if (editor == nullptr || clipping)
        return;

    const juce::ScopedValueSetter<bool> guard (clipping, true);

    // A native window embedded in the editor is drawn over everything else
    // and is cut only by its parent window; the component that holds it sets
    // its rectangle, so that component is kept inside this area. One that
    // fills the editor is cut from the editor's own size, so that it grows
    // back when the area does.
    std::function<void (juce::Component&)> clip = [&] (juce::Component& c)
    {
        if (auto* native = dynamic_cast<juce::HWNDComponent*> (&c); native != nullptr && native->getParentComponent() != nullptr)
        {
            if (! nativeWindows.contains (native))
            {
                // Remembered once each, so that setEditor can later remove the listener from
                // exactly these components.
                nativeWindows.add (native);
                native->addComponentListener (this);
            }

            auto* parent = native->getParentComponent();
            // With an 800 by 600 editor in a 500 by 400 area, a native component at 0, 0 directly
            // in the editor becomes 500 by 400, and returns to 800 by 600 once the area allows it.
            // One nested deeper starts from its present bounds, so this step can shrink it but not
            // enlarge it.
            auto full = parent == editor ? editor->getLocalBounds().withPosition (native->getPosition()) : native->getBounds();
            auto allowed = parent->getLocalArea (this, getLocalBounds());
            // Only the right and bottom edges are cut. The inner maximum stops an edge from
            // passing the component's own origin: one starting at x 520 with 500 allowed gets
            // width 0, not a negative width.
            native->setBounds (full.withRight (juce::jmax (full.getX(), juce::jmin (full.getRight(), allowed.getRight())))
                                   .withBottom (juce::jmax (full.getY(), juce::jmin (full.getBottom(), allowed.getBottom()))));
        }

        for (auto* child : c.getChildren())
            clip (*child);
    };

    clip (*editor);
}

//==============================================================================
MainComponent::MainComponent (juce::AudioPluginFormatManager& formatManager)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (false);

    addAndMakeVisible (settingsButton);
    settingsButton.onClick = [this] { audioSettings(); };

    addAndMakeVisible (latchButton);
    addAndMakeVisible (panicButton);

    latchButton.setClickingTogglesState (true);
    latchButton.onClick = [this] { switchLatch(); };
    panicButton.onClick = [this] { panic(); };

    latchButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff57626c));
    latchButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    settingsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff282a29));
    settingsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcbd0d4));

    juce::String loadError;
    instrument = loadInstrument (formatManager, findInstrumentBundle(), loadError);

    if (instrument == nullptr)
    {
        messageLabel.setText (juce::translate (juce::String (instrumentNotFoundText)), juce::dontSendNotification);
        messageLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (messageLabel);

        // Leaving here means no timer, audio or MIDI callback is started, and the editor stays
        // null, which resized() checks for.
        setSize (720, 440);
        return;
    }

    // The saved state goes in before the editor is created and before audio runs.
    restoreInstrumentState (*instrument);
    instrument->enableAllBuses();

    editor.reset (instrument->createEditorIfNeeded());

    if (editor != nullptr)
    {
        // An editor without a size leaves the base size as it was, so that
        // scaling never divides by zero.
        if (editor->getWidth() > 0 && editor->getHeight() > 0)
        {
            editorBaseWidth = editor->getWidth();
            editorBaseHeight = editor->getHeight();
        }

        addAndMakeVisible (editorArea);
        editorArea.setEditor (editor.get());
    }

    // Every 10 ms; timerCallback divides this down for repainting.
    startTimer (10);
    keyboardState.addListener (this);

    keyboard.setAvailableRange (24, 108);
    keyboard.setLowestVisibleKey (36);
    keyboard.setWantsKeyboardFocus (true);
    addAndMakeVisible (keyboard);

    auto savedSetup = readDeviceSetup();
    // No inputs, two outputs. The saved setup may be null, and the last argument lets the manager
    // fall back to a default device. An error is shown but does not stop the set-up, so another
    // device can still be chosen in the settings.
    auto deviceError = deviceManager.initialise (0, 2, savedSetup.get(), true);

    if (deviceError.isNotEmpty())
    {
        messageLabel.setText (deviceError, juce::dontSendNotification);
        addAndMakeVisible (messageLabel);
    }

    restoreTempo (player.clock);

    // The tempo and the instrument are in place before the player is registered, so the first
    // audio callback already finds both.
    player.attachProcessor (instrument.get());
    deviceManager.addAudioCallback (&player);
    // The empty identifier subscribes to every enabled input. Which inputs are enabled comes from
    // the saved setup; without one, all those available now are switched on below.
    deviceManager.addMidiInputDeviceCallback ({}, this);

    if (savedSetup == nullptr)
        for (auto& input : juce::MidiInput::getAvailableDevices())
            deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    auto area = initialArea (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(),
                             editorBaseWidth, editorBaseHeight);
    // Comes last because it runs resized(), which needs the editor, its base size and the keyboard
    // set up.
    setSize (area.getWidth(), area.getHeight());
}

MainComponent::~MainComponent()
{
    // An open settings dialog works on the device manager, so it goes first
    // (the run can end while it is open, as when Windows ends the session).
    delete settingsDialog.getComponent();

    stopTimer();
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    deviceManager.removeAudioCallback (&player);
    player.attachProcessor (nullptr);
    keyboardState.removeListener (this);

    // The callbacks are gone by now but the instrument still exists, so its state can be read
    // without audio running. After a failed load the pointer passed is null.
    saveSettings (player.clock, deviceManager, instrument.get());

    // The area lets go of the editor before it is deleted, and the editor goes before the
    // instrument because it refers to its processor.
    editorArea.setEditor (nullptr);
    editor = nullptr;
    instrument = nullptr;
}

juce::Rectangle<int> MainComponent::initialArea (const juce::Displays::Display* mainDisplay,
                                                 int editorWidth, int editorHeight)
{
    auto userArea = mainDisplay != nullptr ? mainDisplay->userArea : juce::Rectangle<int> (1280, 900);

    // Never enlarges. On the 1280 by 900 fallback, a 2480 by 1000 editor is limited by its width,
    // 1240 / 2480 = 0.5, giving 1240 by 500 plus the strip, which is not scaled.
    auto scale = juce::jmin (1.0,
                             (userArea.getWidth() - 40) / (double) editorWidth,
                             (userArea.getHeight() - 100) / (double) (editorHeight + controlStripHeight));

    return { (int) (editorWidth * scale), (int) (editorHeight * scale) + controlStripHeight };
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainComponent::resized()
{
    auto w = getWidth();
    auto h = getHeight();

    if (editor != nullptr)
    {
        // The smaller ratio keeps the proportions. The height is held at 1 or more, so only a
        // width of zero brings the scale to 0.
        auto scale = juce::jmin (juce::jmax (h - controlStripHeight, 1) / (double) editorBaseHeight,
                                 w / (double) editorBaseWidth);

        // The area is where a transform of the editor by the scale would
        // show it. That transform alone would not reach a plug-in's native
        // window, so the editor gets the scale through the toolkit's scale
        // factor, which a plug-in that can scale itself draws at, and is cut
        // to the area otherwise. A content of no width leaves no scale.
        if (scale > 0.0)
        {
            auto x = (w - (int) (editorBaseWidth * scale)) / 2;
            // For a 1000 by 500 base, a width of 1200 and 250 left above the strip, the scale is
            // 0.5, x is 350 and the area starts at 175, 500 wide and 250 high.
            editorArea.setBounds (juce::Rectangle<int> (juce::roundToInt (x * scale), 0,
                                                        (int) (editorBaseWidth * scale), (int) (editorBaseHeight * scale))
                                      .getIntersection ({ 0, 0, w, juce::jmax (h - controlStripHeight, 0) }));
            editor->setScaleFactor ((float) scale);
        }
        else
        {
            editorArea.setBounds ({});
        }
    }

    keyboard.setBounds (0, h - controlStripHeight, juce::jmax (w - settingsColumnWidth, 1), controlStripHeight);
    // A keyboard 824 wide gets keys of 16.48; below 500 the width stays at 10.
    keyboard.setKeyWidth (juce::jmax ((float) keyboard.getWidth() / 50.0f, 10.0f));

    settingsButton.setBounds (w - 168, h - 56, 160, 25);
    latchButton.setBounds (w - 168, h - 27, 76, 23);
    panicButton.setBounds (w - 84, h - 27, 76, 23);
    messageLabel.setBounds (10, 10, w - 20, 44);
}

void MainComponent::timerCallback()
{
    // Every fifth tick, about 50 ms. Notes from MIDI inputs change the latch without passing
    // through keyboardState, so the keyboard gets no notice of them.
    if (++timerTicks % 5 == 0 && latchButton.getToggleState())
        keyboard.repaint();
}

//==============================================================================
void MainComponent::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // The mask keeps the note below 128, the limit above which the latch throws.
    routeMidi (juce::MidiMessage (0x90 + channelNibble (midiChannel), midiNoteNumber & 0x7f, velocityByte (velocity)));
}

void MainComponent::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    routeMidi (juce::MidiMessage (0x80 + channelNibble (midiChannel), midiNoteNumber & 0x7f, 0));
}

void MainComponent::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    routeMidi (message);
}

void MainComponent::routeMidi (const juce::MidiMessage& message)
{
    if (auto passed = latch.process (message))
        enqueueNow (*passed);
}

void MainComponent::enqueueNow (juce::MidiMessage message)
{
    // The collector places messages by time in seconds on this clock, so each is stamped as it is
    // queued. The message is taken by value because the stamp changes it.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() / 1000.0);
    player.getMidiMessageCollector().addMessageToQueue (message);
}

//==============================================================================
void MainComponent::switchLatch()
{
    // The click has already toggled the button, so this is the wanted new state.
    const auto on = latchButton.getToggleState();

    {
        // One hold covers release and switch: a note arriving between them could otherwise be
        // latched after the release. The lock must be free again before allNotesOff, whose
        // note-offs come back through routeMidi.
        const juce::SpinLock::ScopedLockType sl (latch.lock);

        if (latch.enabled && ! on)
            latch.panic ([this] (const juce::MidiMessage& m) { enqueueNow (m); });

        latch.enabled = on;
    }

    // Keys still held down on the keyboard now pass their note-offs.
    if (! on)
        keyboardState.allNotesOff (0);

    keyboard.repaint();
}

void MainComponent::panic()
{
    {
        const juce::SpinLock::ScopedLockType sl (latch.lock);
        latch.panic ([this] (const juce::MidiMessage& m) { enqueueNow (m); });
    }

    // Channel 0 means all channels. This calls handleNoteOff, and so latch.process, which takes
    // the same non-reentrant lock; inside the block above it would wait forever.
    keyboardState.allNotesOff (0);
    keyboard.repaint();
}

void MainComponent::audioSettings()
{
    // The dialog may outlive this component; tempo changes then go nowhere.
    auto applyTempo = [safeThis = juce::Component::SafePointer<MainComponent> (this)] (double value)
    {
        if (safeThis != nullptr)
            safeThis->player.clock.setBpm (value);
    };

    settingsDialog = launchAudioSettingsDialog (deviceManager, player.clock.bpm.load(), std::move (applyTempo), this);
}
