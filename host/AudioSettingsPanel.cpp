/*
 * Builds the modal settings dialog and opens it. The launch function wraps a panel in a dialog
 * window; the panel stacks JUCE's device selector over a tempo row and keeps its own height equal
 * to the selector's plus that row. A helper places itself between the selector's MIDI input list
 * and the list's model, so that the names are drawn by drawShapedText while clicks and keys still
 * reach the original model. Device choices go straight to the device manager, tempo changes to the
 * caller's callback.
 */
#include "AudioSettingsPanel.h"

#include "TextShaping.h"

namespace
{
    // "Nuvoma2 · Audio / MIDI", with the middle dot U+00B7.
    const char* const dialogTitle = "Nuvoma2 \xc2\xb7 Audio / MIDI";

    // rowSpace is what the panel adds below the selector: 8 + 28 + 8 = 44, so a selector 300 high
    // makes a panel 344 high.
    constexpr int panelWidth = 560, rowGap = 8, rowHeight = 28, rowSpace = rowGap + rowHeight + rowGap;

    //==============================================================================
    /**
        The texts of the selector's MIDI input list, drawn through the host's
        text path. The list draws each row's name with a TextLayout and its
        "no inputs" message with Graphics::drawText, which no look-and-feel
        method reaches: while this exists, the list's model is one that
        forwards every call to the list's own model and draws the rows itself
        (as the toolkit does, the name fitted by drawShapedText), and a child
        of the list that lets the mouse through draws the message over the
        list's own.
    */
    class MidiInputListText final : private juce::ListBoxModel,
                                    private juce::Component,
                                    private juce::ComponentListener,
                                    private juce::ChangeListener
    {
    public:
        MidiInputListText (juce::AudioDeviceManager& dm, juce::ListBox* listBox)
            : deviceManager (dm), list (listBox), original (listBox != nullptr ? listBox->getModel() : nullptr),
              noItemsMessage ("(" + TRANS ("No MIDI inputs available") + ")")
        {
            // Without a list or a model nothing is registered and the object stays inert. The
            // destructor makes the same test, so it undoes only what was done here.
            if (list == nullptr || original == nullptr)
                return;

            // Filled before setModel, because the list may ask its new model for rows at once.
            items = juce::MidiInput::getAvailableDevices();
            deviceManager.addChangeListener (this);
            setInterceptsMouseClicks (false, false);
            // Added hidden; update() shows it only when the original model has no rows.
            list->addChildComponent (this);
            list->addComponentListener (this);
            list->setModel (this);
            update();
        }

        ~MidiInputListText() override
        {
            if (list == nullptr || original == nullptr)
                return;

            // The list gets its own model back before this object goes, or it would keep a pointer
            // to a destroyed model.
            list->setModel (original);
            list->removeComponentListener (this);
            list->removeChildComponent (this);
            deviceManager.removeChangeListener (this);
        }

    private:
        juce::AudioDeviceManager& deviceManager;
        juce::ListBox* list;
        juce::ListBoxModel* original;
        const juce::String noItemsMessage;
        // Row n of the list is taken to be items[n], so the order must match the original model's.
        juce::Array<juce::MidiDeviceInfo> items;

        void update()
        {
            // Stays inside the list's outline, so the outline remains visible around the message.
            // This moves the child and not the list, so it does not set off
            // componentMovedOrResized again.
            setBounds (list->getLocalBounds().reduced (list->getOutlineThickness()));
            setVisible (original->getNumRows() == 0);
            toFront (false);
            repaint();
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            items = juce::MidiInput::getAvailableDevices();
            update();
        }

        void componentMovedOrResized (juce::Component&, bool, bool) override   { update(); }

        // The message as the list draws it, over the list's own.
        void paint (juce::Graphics& g) override
        {
            // Covers the message the list has painted underneath; without the fill both texts
            // would show.
            g.fillAll (list->findColour (juce::ListBox::backgroundColourId));
            g.setColour (juce::Colours::grey);
            // The upper half of the list, moved into this child's coordinates. With a 400 by 120
            // list and an outline of 1, (0, 0, 400, 60) becomes (-1, -1, 400, 60).
            const auto area = juce::Rectangle<int> (0, 0, list->getWidth(), list->getHeight() / 2) - getPosition();
            drawShapedText (g, noItemsMessage, juce::Font (0.5f * (float) list->getRowHeight()), area.toFloat(),
                            juce::Justification::centred, 1, 1.0f);
        }

        // A row as the list draws it, the name through the path.
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override
        {
            // The list may still paint a row that items no longer holds after a device has gone.
            if (! juce::isPositiveAndBelow (row, items.size()))
                return;

            if (rowIsSelected)
                g.fillAll (list->findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

            // Asked afresh at each paint, so the tick follows the device manager and no copy can
            // go stale.
            const auto enabled = deviceManager.isMidiInputDeviceEnabled (items[row].identifier);
            const auto x = list->getRowHeight();
            // For a row 300 wide and 24 high in a list with row height 24, the box is 18 wide at
            // (6, 3), and the text starts at 29 with a font height of 14.4. A device that is off
            // has an empty box and paler text.
            const auto tickW = (float) height * 0.75f;
            list->getLookAndFeel().drawTickBox (g, *list, (float) x - tickW, ((float) height - tickW) * 0.5f, tickW, tickW,
                                                enabled, true, true, false);

            const juce::Rectangle<int> textBounds (x + 5, 0, width - x - 5, height);
            g.setColour (list->findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
            drawShapedText (g, items[row].name, juce::Font ((float) textBounds.getHeight() * 0.6f), textBounds.toFloat(),
                            juce::Justification::centredLeft, 1, 1.0f);
        }

        int getNumRows() override
        {
            // The original model decides the count. A different size means items is out of date,
            // so it is fetched again before the rows are painted.
            const auto rows = original->getNumRows();

            if (rows != items.size())
                items = juce::MidiInput::getAvailableDevices();

            return rows;
        }

        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override
        {
            // Passing existing on leaves its reuse or deletion to the original model. Where the
            // result is null, the list paints the row through paintListBoxItem.
            return original->refreshComponentForRow (row, selected, existing);
        }

        // The base class versions of these do nothing or return defaults. A callback that is not
        // forwarded would be lost to the original model, which handles the user's clicks and keys.
        juce::String getNameForRow (int row) override                             { return original->getNameForRow (row); }
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override      { original->listBoxItemClicked (row, e); }
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override { original->listBoxItemDoubleClicked (row, e); }
        void backgroundClicked (const juce::MouseEvent& e) override                { original->backgroundClicked (e); }
        void selectedRowsChanged (int lastRowSelected) override                    { original->selectedRowsChanged (lastRowSelected); }
        void deleteKeyPressed (int lastRowSelected) override                       { original->deleteKeyPressed (lastRowSelected); }
        void returnKeyPressed (int lastRowSelected) override                       { original->returnKeyPressed (lastRowSelected); }
        void listWasScrolled() override                                            { original->listWasScrolled(); }
        juce::String getTooltipForRow (int row) override                           { return original->getTooltipForRow (row); }
        juce::MouseCursor getMouseCursorForRow (int row) override                  { return original->getMouseCursorForRow (row); }

        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override
        {
            return original->getDragSourceDescription (rows);
        }

        JUCE_DECLARE_NON_COPYABLE (MidiInputListText)
    };

    //==============================================================================
    /** The dialog's content: the device selector, and below it the tempo row.
        The panel's height follows the selector's, which fits itself to its
        controls. */
    class AudioSettingsPanel final : public juce::Component
    {
    public:
        AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, double tempo,
                            std::function<void (double)> onTempoChange)
            : selector (deviceManager, 0, 0, 2, 2, true, false, true, false),
              midiInputText (deviceManager, selector.getMidiInputSelectorListBox())
        {
            // The selector was built for no audio inputs and exactly two outputs, with MIDI inputs
            // listed, MIDI output left out, channels shown as stereo pairs and the advanced
            // settings in view.
            addAndMakeVisible (selector);
            addAndMakeVisible (tempoSlider);
            addAndMakeVisible (tempoLabel);

            tempoLabel.setText ("Tempo:", juce::dontSendNotification);
            tempoSlider.setSliderStyle (juce::Slider::IncDecButtons);
            tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 90, 26);
            // Must precede setValue, which limits the value to the current range: 120 would become
            // 10 in a new slider's default range of 0 to 10. A tempo of 500 is shown as 300, and
            // the caller is not told.
            tempoSlider.setRange (30.0, 300.0, 0.1);
            tempoSlider.setValue (tempo, juce::dontSendNotification);
            // The callback lives in the slider from here on, so whatever it refers to must last as
            // long as the dialog.
            tempoSlider.onValueChange = [this, onTempoChange = std::move (onTempoChange)]
            {
                onTempoChange (tempoSlider.getValue());
            };
            tempoLabel.setJustificationType (juce::Justification::centredRight);

            // 300 is only a starting height, which the selector may change while it lays itself
            // out. childBoundsChanged answers this call while the panel's width is still 0, so the
            // setSize below must come last to give the panel its real width.
            selector.setSize (panelWidth, 300);
            setSize (panelWidth, selector.getHeight() + rowSpace);
        }

        void resized() override
        {
            // Both the selector's own resizing and the setSize at the end lead back here; the flag
            // stops that second pass.
            if (inLayout)
                return;

            const juce::ScopedValueSetter<bool> laying (inLayout, true);

            selector.setBounds (0, 0, getWidth(), juce::jmax (getHeight() - rowSpace, 1));

            // Placed from the height the selector really took. If a panel of 344 offers it 300 and
            // it settles at 260, the row starts at 268 and the panel shrinks to 304.
            auto y = selector.getBottom() + rowGap;
            tempoLabel.setBounds (20, y, 148, rowHeight);
            tempoSlider.setBounds (176, y, 220, rowHeight);

            if (getHeight() != selector.getHeight() + rowSpace)
                setSize (getWidth(), selector.getHeight() + rowSpace);
        }

        void childBoundsChanged (juce::Component* child) override
        {
            // Catches the selector changing its height by itself. During a layout resized() makes
            // the same comparison at its end, so the call is ignored.
            if (child == &selector && ! inLayout)
                setSize (getWidth(), selector.getHeight() + rowSpace);
        }

    private:
        juce::AudioDeviceSelectorComponent selector;
        juce::Slider tempoSlider;
        juce::Label tempoLabel;
        bool inLayout = false;
        // Declared after the selector, so it is built once the list exists and destroyed while the
        // list is still there to be restored.
        MidiInputListText midiInputText;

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
    // The title holds bytes beyond ASCII, which a plain String constructor does not take as UTF-8.
    options.dialogTitle = juce::String::fromUTF8 (dialogTitle);
    options.dialogBackgroundColour = juce::Colour (0xff1a1b1b);
    options.content.setOwned (new AudioSettingsPanel (deviceManager, tempo, std::move (onTempoChange)));
    options.componentToCentreAround = componentToCentreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    // Fetched before create(), which moves the panel out of the options and into the dialog.
    auto* panel = options.content.get();

    // What launchAsync does, with one step between: the toolkit sizes and
    // centres the window before it switches to the native title bar, so the
    // window is fitted to the panel and centred again before it is shown.
    auto* dialog = options.create();
    dialog->setContentComponentSize (panelWidth, panel->getHeight());
    // Needs the final size from the line above, as it centres by the dialog's current width and
    // height.
    dialog->centreAroundComponent (componentToCentreAround, dialog->getWidth(), dialog->getHeight());
    // The last argument has JUCE delete the dialog when it is dismissed, so the returned pointer
    // is good only until then.
    dialog->enterModalState (true, nullptr, true);

    return dialog;
}
