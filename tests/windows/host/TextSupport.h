#pragma once

// Helpers for the tests of the host's text path: texts as the layout takes
// them, the ink a layout says its glyphs make, the ink an image shows, and the
// process's memory.

#include "TextShaping.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace test
{
    std::u32string utf32 (const juce::String&);

    /** The width of a text on one unbroken line in a family and height, with
        the path's UI language set for the call. */
    float widthOnOneLine (const juce::String& text, const juce::String& uiLanguage,
                          float fontHeight = 15.0f, const char* family = "Verdana");

    /** The bounds of a glyph's outline, placed as the layout places it, offset by origin. */
    juce::Rectangle<float> inkOf (const text::PlacedGlyph&, juce::Point<float> origin = {});

    /** The union of the outline bounds of a line's glyphs; empty for none. */
    juce::Rectangle<float> inkOf (const text::Line&, juce::Point<float> origin = {});

    /** The bounds of the pixels of an area that differ from the background by more than the tolerance. */
    juce::Rectangle<int> inkBounds (const juce::Image&, juce::Rectangle<int> area, juce::Colour background, int tolerance = 40);

    /** The number of such pixels outside an area (and inside the image). */
    int inkOutside (const juce::Image&, juce::Rectangle<int> area, juce::Colour background, int tolerance = 40);

    /** The process's private bytes. */
    double privateMegabytes();
}
