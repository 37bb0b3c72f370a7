/*
 * Builds the settings panel, wraps it in a modal dialog window and returns that window already
 * shown. Height flows outwards: the selector fits itself to its controls, the panel adds the space
 * of the tempo row, and the window follows its content. A flag keeps the panel's own layout from
 * setting this chain off again. Tempo edits bypass the layout and go straight from the slider to
 * the callback.
 */
#include "AudioSettingsPanel.h"

namespace
{
    // "Nuvoma2 · Audio / MIDI", with the middle dot U+00B7.
    const char* const dialogTitle = "Nuvoma2 \xc2\xb7 Audio / MIDI";

    // rowSpace is 8 + 28 + 8 = 44, so a selector 300 high gives a panel 344 high.
    constexpr int panelWidth = 560, rowGap = 8, rowHeight = 28, rowSpace = rowGap + rowHeight + rowGap;

    //==============================================================================
    /** The dialog's content: the device selector, and below it the tempo row.
        The panel's height follows the selector's, which fits itself to its
        controls. */
    class AudioSettingsPanel final : public juce::Component
    {
    public:
        // The selector's arguments ask for no audio inputs, exactly two outputs shown as a stereo
        // pair, and MIDI inputs but no MIDI output.
        AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, double tempo,
                            std::function<void (double)> onTempoChange)
            : selector (deviceManager, 0, 0, 2, 2, true, false, true, false)
        {
            addAndMakeVisible (selector);
            addAndMakeVisible (tempoSlider);
            addAndMakeVisible (tempoLabel);

            tempoLabel.setText ("Tempo:", juce::dontSendNotification);
            tempoSlider.setSliderStyle (juce::Slider::IncDecButtons);
            tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 90, 26);
            tempoSlider.setRange (30.0, 300.0, 0.1);
            // The range must be set first, because the slider clamps its value to it: a tempo of
            // 20 shows as 30. Nothing is sent, so opening the dialog does not report a tempo
            // change.
            tempoSlider.setValue (tempo, juce::dontSendNotification);
            tempoSlider.onValueChange = [this, onTempoChange = std::move (onTempoChange)]
            {
                onTempoChange (tempoSlider.getValue());
            };
            tempoLabel.setJustificationType (juce::Justification::centredRight);

            // 300 is only a starting height. The selector may change it at once, so the panel's
            // size is taken from what the selector ended with.
            selector.setSize (panelWidth, 300);
            setSize (panelWidth, selector.getHeight() + rowSpace);
        }

        void resized() override
        {
            // The setSize at the end of this method calls resized again; that nested call has
            // nothing left to place.
            if (inLayout)
                return;

            const juce::ScopedValueSetter<bool> laying (inLayout, true);

            // The selector may refuse the height offered here, so the row is placed from its real
            // bottom edge. In a panel 344 high it is offered 300; if it settles on 250, the row
            // starts at 258 and the panel shrinks to 294.
            selector.setBounds (0, 0, getWidth(), juce::jmax (getHeight() - rowSpace, 1));

            auto y = selector.getBottom() + rowGap;
            tempoLabel.setBounds (20, y, 148, rowHeight);
            tempoSlider.setBounds (176, y, 220, rowHeight);

            if (getHeight() != selector.getHeight() + rowSpace)
                setSize (getWidth(), selector.getHeight() + rowSpace);
        }

        void childBoundsChanged (juce::Component* child) override
        {
            // Catches the selector changing its height by itself. During a layout the same call
            // arrives, but resized corrects the height there.
            if (child == &selector && ! inLayout)
                setSize (getWidth(), selector.getHeight() + rowSpace);
        }

    private:
        juce::AudioDeviceSelectorComponent selector;
        juce::Slider tempoSlider;
        juce::Label tempoLabel;
        bool inLayout = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
    };
}

//==============================================================================
juce::DialogWindow* launchAudioSettingsDialog (juce::AudioDeviceManager& deviceManager,
                                               double tempo,
                                               std::function<void (double)> onTempoChange,
                                               juce::Component* componentToCentreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = juce::String::fromUTF8 (dialogTitle);
    options.dialogBackgroundColour = juce::Colour (0xff1a1b1b);
    options.content.setOwned (new AudioSettingsPanel (deviceManager, tempo, std::move (onTempoChange)));
    options.componentToCentreAround = componentToCentreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    // Taken now because create() hands the content over to the window.
    auto* panel = options.content.get();

    // What launchAsync does, with one step between: the toolkit sizes and
    // centres the window before it switches to the native title bar, so the
    // window is fitted to the panel and centred again before it is shown.
    auto* dialog = options.create();
    dialog->setContentComponentSize (panelWidth, panel->getHeight());
    dialog->centreAroundComponent (componentToCentreAround, dialog->getWidth(), dialog->getHeight());
    // The last argument has the dialog deleted when it is dismissed, so the returned pointer is
    // valid only until then.
    dialog->enterModalState (true, nullptr, true);

    return dialog;
}
