#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The host's look: the toolkit's own, with every text drawn through the
    host's text path (TextShaping.h). The texts of labels, buttons, combo
    boxes, menus and alerts are fitted by the path itself (drawShapedText,
    with the toolkit's sizes, colours and places); what the toolkit still
    draws character by character goes through ShapedTypeface. The default
    sans-serif family is "Verdana", as the toolkit has it on Windows.
*/
class HostLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The UI language orders the CJK fonts of the fallback chain. */
    explicit HostLookAndFeel (const juce::String& uiLanguage);
    ~HostLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostLookAndFeel)
};
