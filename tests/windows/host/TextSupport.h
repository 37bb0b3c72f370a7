#pragma once

// Helpers for the tests of the host's text path: texts as the layout takes
// them, the ink a layout says its glyphs make, the ink an image shows, and the
// process's memory.

#include "TextShaping.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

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

    /** The rows of each line of a layout drawn at an origin: from the middle
        between its baseline and the one above to the middle between its
        baseline and the one below (the first and last line open to the
        image's edges). */
    std::vector<juce::Rectangle<int>> lineBands (const text::Layout&, juce::Point<float> origin, juce::Rectangle<int> image);

    /** The layout's glyph outlines filled in white on black straight from the
        faces, at an origin: what its drawing must look like. */
    juce::Image outlinesOf (const text::Layout&, juce::Point<float> origin, int width, int height);

    /** The bounds of the pixels of an area that differ from the background by more than the tolerance. */
    juce::Rectangle<int> inkBounds (const juce::Image&, juce::Rectangle<int> area, juce::Colour background, int tolerance = 40);

    /** The number of such pixels outside an area (and inside the image). */
    int inkOutside (const juce::Image&, juce::Rectangle<int> area, juce::Colour background, int tolerance = 40);

    /** The process's private bytes. */
    double privateMegabytes();
}
