#pragma once

#include "LatchKeyboard.h"
#include "LatchState.h"
#include "Player.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

//==============================================================================
/**
    The part of the main window's content that the instrument's editor may
    cover. The editor is drawn, takes the mouse and, when it is a plug-in's
    own native window, shows only inside this area.
*/
class EditorArea final : public juce::Component,
                         private juce::ComponentListener
{
public:
    EditorArea();
    ~EditorArea() override;

    /** Shows an editor at the area's top left (null: none). The editor is not owned. */
    void setEditor (juce::Component*);

    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component&) override;

    /** Cuts the native windows inside the editor to this area. */
    void clipNativeWindows();

    juce::Component::SafePointer<juce::Component> editor;
    juce::Array<juce::Component::SafePointer<juce::Component>> nativeWindows;
    bool clipping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorArea)
};

//==============================================================================
/**
    The main window's content: the instrument with its editor, the audio
    device and player, the MIDI routing through the latch, and the control
    strip with the on-screen keyboard and the three buttons.

    With the instrument found and loaded it restores the saved settings, opens
    the audio device and plays; without it, it only shows the not-found
    message. Either way it saves the settings when it is destroyed.
*/
class MainComponent final : public juce::Component,
                            private juce::MidiKeyboardState::Listener,
                            private juce::MidiInputCallback,
                            private juce::Timer
{
public:
    /** The format manager is used only to load the instrument. */
    explicit MainComponent (juce::AudioPluginFormatManager& formatManager);
    ~MainComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The height of the control strip at the bottom. */
    static constexpr int controlStripHeight = 60;

    /** The content's size at start: the editor's base size scaled down to fit
        the main display's user area, plus the control strip. Without a main
        display a user area of 1280 x 900 is assumed. */
    static juce::Rectangle<int> initialArea (const juce::Displays::Display* mainDisplay,
                                             int editorWidth, int editorHeight);

private:
    //==============================================================================
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;
    void timerCallback() override;

    /** Passes a message through the latch and queues what comes out. */
    void routeMidi (const juce::MidiMessage&);

    /** Stamps a message with the current time in seconds and queues it for the instrument. */
    void enqueueNow (juce::MidiMessage);

    void switchLatch();
    void panic();
    void audioSettings();

    //==============================================================================
    juce::AudioDeviceManager deviceManager;
    StereoPlayer player;
    LatchState latch {};
    juce::MidiKeyboardState keyboardState;
    LatchKeyboard keyboard { keyboardState, &latch };
    std::unique_ptr<juce::AudioPluginInstance> instrument;
    EditorArea editorArea;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::TextButton settingsButton { "Audio / MIDI" },
                     latchButton { "LATCH" },
                     panicButton { "PANIC" };
    juce::Label messageLabel;
    int editorBaseWidth = 1024, editorBaseHeight = 865;
    juce::uint32 timerTicks = 0;
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;

    // Gives the in-process tests a view of the members.
    friend struct MainComponentAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
