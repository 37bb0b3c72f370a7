#pragma once

#include "SystemFonts.h"
#include "text/FallbackChain.h"
#include "text/LineLayout.h"

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    The host's text path, as the toolkit sees it: the process's line layout
    (text/LineLayout.h) over the system's fonts, with the fallback chain of
    the UI language. Everything here runs on the message thread or under the
    path's lock.
*/
class TextPath final
{
public:
    TextPath();
    ~TextPath();

    /** The process's path, used by the host's typefaces and look-and-feel. */
    static TextPath& getInstance();

    /** The UI language code (as chosen for the translations) that orders the
        CJK fonts of the chain; empty for none. */
    void setUiLanguage (const juce::String& languageCode);
    juce::String getUiLanguage() const;

    SystemFonts& getFonts()     { return fonts; }

    /** The layout's style for a toolkit font: its family ("Verdana" for the
        default sans-serif name), weight, slant, height and horizontal scale. */
    static text::Style styleFor (const juce::Font&);

    /** Calls a function with the layout, under the path's lock. */
    template <typename Function>
    auto withLayout (Function&& function)
    {
        const juce::ScopedLock sl (lock);
        return function (layout);
    }

private:
    juce::CriticalSection lock;
    SystemFonts fonts;
    text::FallbackChain chain;
    text::LineLayout layout;
    juce::String uiLanguage;

    JUCE_DECLARE_NON_COPYABLE (TextPath)
};

//==============================================================================
/** The text fitted into an area, as the toolkit's drawFittedText fits it
    (same font shrink for several lines, squash down to the minimum horizontal
    scale, ellipsis at the text's logical end), but on the shaped text: lines
    broken where Unicode allows, each line in its own bidirectional order. */
void drawShapedText (juce::Graphics&, const juce::String& text, const juce::Font&,
                     juce::Rectangle<float> area, juce::Justification,
                     int maximumLines, float minimumHorizontalScale = 0.0f, bool ellipsis = true);

/** The layout that drawShapedText draws, in the area's coordinates less its
    origin (for tests and measuring). The layout keeps the last ones it fitted. */
text::Layout layoutShapedText (const juce::String& text, const juce::Font&,
                               juce::Rectangle<float> area, juce::Justification,
                               int maximumLines, float minimumHorizontalScale = 0.0f, bool ellipsis = true);

/** Adds a placed glyph's outline, moved by an origin, to a path. */
void addGlyphOutline (const text::PlacedGlyph&, juce::Point<float> origin, juce::Path&);

//==============================================================================
/**
    A typeface whose glyphs come from the host's text path, for the toolkit's
    own one-glyph-per-character drawing (Graphics::drawText, text editors).

    A glyph number encodes a face of the path, a glyph of that face and an
    offset from a small table of the offsets marks take, so that numbers stay
    the same for the whole process and nothing grows with the texts drawn.
    Each character's slot holds one glyph of its cluster at the glyph's
    position on the line.
*/
class ShapedTypeface final : public juce::Typeface
{
public:
    ShapedTypeface (const juce::String& family, const juce::String& style);
    ~ShapedTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;

private:
    text::Style style;
    float ascent = 0.8f, emSize = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapedTypeface)
};
