#include "HostLookAndFeel.h"

#include "TextShaping.h"

HostLookAndFeel::HostLookAndFeel (const juce::String& uiLanguage)
{
    TextShaper::getInstance().setUiLanguage (uiLanguage);
}

HostLookAndFeel::~HostLookAndFeel() = default;

juce::String HostLookAndFeel::familyFor (const juce::Font& font)
{
    auto name = font.getTypefaceName();

    if (name == juce::Font::getDefaultSansSerifFontName())   return "Verdana";
    if (name == juce::Font::getDefaultSerifFontName())       return "Times New Roman";
    if (name == juce::Font::getDefaultMonospacedFontName())  return "Lucida Console";

    return name;
}

juce::Typeface::Ptr HostLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto style = font.getTypefaceStyle();

    if (style == juce::Font::getDefaultStyle())
        style = "Regular";

    return new ShapedTypeface (familyFor (font), style);
}
