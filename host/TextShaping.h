#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

//==============================================================================
/**
    The host's text path: every text the toolkit draws is laid out here.

    A line of text is given, character by character, to the first font of a
    chain that has the character in its character map: the font asked for,
    then the fonts that Windows ships for the character's script (the UI
    language decides which CJK font comes first). The characters are put in
    the order of the Unicode bidirectional algorithm (FriBiDi) and each run is
    shaped (HarfBuzz) from the font's own bytes, read from the system.

    Lengths are in units of the font height of the font asked for: a text
    drawn at height h is the layout scaled by h.
*/
class TextShaper final
{
public:
    TextShaper();
    ~TextShaper();

    /** The process's shaper, used by the host's typefaces. */
    static TextShaper& getInstance();

    /** The UI language code (as chosen for the translations) that orders the
        CJK fonts; empty for none. */
    void setUiLanguage (const juce::String& languageCode);
    juce::String getUiLanguage() const;

    /** One glyph of a shaped line, in visual order. */
    struct Glyph
    {
        int face = -1;              // the face it comes from
        juce::uint32 glyph = 0;     // the glyph in that face
        float x = 0, y = 0;         // its origin on the line (y downwards)
        float advance = 0;
        int cluster = 0;            // index of the first character it belongs to
    };

    /** A shaped line of text. */
    struct Line
    {
        std::vector<juce::juce_wchar> characters;   // the text's code points
        std::vector<int> faceOfCharacter;           // the face each character was given to; -1 for none
        std::vector<juce::uint8> levels;            // the bidirectional level of each character
        std::vector<Glyph> glyphs;                  // in visual order, from left to right
        float width = 0;
    };

    /** Shapes one line of text in a font family and style ("Regular",
        "Bold", "Italic", "Bold Italic"). */
    Line shape (const juce::String& text, const juce::String& family, const juce::String& style);

    /** The metrics of a family and style, as fractions of its font height:
        the ascent, and the em size (the height-to-points factor). */
    float getAscent (const juce::String& family, const juce::String& style);
    float getEmSize (const juce::String& family, const juce::String& style);

    /** The family a face was loaded for; empty for a face index out of range. */
    juce::String getFaceFamily (int face) const;

    /** The face's glyph for a character through its character map; 0 when it has none. */
    juce::uint32 getNominalGlyph (int face, juce::juce_wchar character) const;

    /** True when a family of that name is installed (and not only substituted by another). */
    bool isFamilyInstalled (const juce::String& family);

    /** Adds a glyph's outline, placed at (x, y) and scaled to the font height
        of the family asked for, to a path. */
    void addGlyphOutline (const Glyph&, const juce::String& family, const juce::String& style, juce::Path&);

    /** A number for a group of glyphs laid out for a family and style, the
        same for the same group for the whole process; 0 for none. */
    int internGlyphGroup (const juce::String& family, const juce::String& style, std::vector<Glyph>&&);

    /** Adds the outlines of a group of glyphs to a path; false for an unknown number. */
    bool addGlyphGroupOutline (int group, juce::Path&);

    /** The fonts tried for a character of each script, after the one asked for. */
    juce::StringArray getFallbackFamilies (juce::juce_wchar character) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextShaper)
};

//==============================================================================
/**
    A typeface whose glyphs come from the host's text path. The toolkit asks
    for one glyph per character: each character's slot holds the glyphs of the
    cluster it begins (a glyph group of the shaper), drawn where the shaped
    line puts them.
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
    float ascent = 0.8f, emSize = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapedTypeface)
};
