#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The host's look: the toolkit's own, with every text drawn through the
    host's text path (fallback fonts, shaping and right-to-left order, see
    TextShaping.h). The default sans-serif family is "Verdana", as the toolkit
    has it on Windows.
*/
class HostLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The UI language orders the CJK fonts of the fallback chain. */
    explicit HostLookAndFeel (const juce::String& uiLanguage);
    ~HostLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** The family a font's name stands for: the default sans-serif name is "Verdana". */
    static juce::String familyFor (const juce::Font&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostLookAndFeel)
};
