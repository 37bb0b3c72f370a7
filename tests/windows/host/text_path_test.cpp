// The host's text path, in process, in the test prefix's stock-Windows fonts
// (scripts/wine-prefix.sh: the Windows families as renamed free fonts that
// cover what the real ones cover, and no font that stands in for a missing one).
//
// For each of the 25 languages, every character of its 13 texts gets a font
// of the chain that has it in its character map, the script's Windows font
// for the language's own letters; then shaping and order are checked on the
// glyphs the path produces: Arabic joined forms right to left, the Hindi
// vowel sign before its consonant and a conjunct, a Thai mark stacked above
// its base, and Latin inside Arabic in its own order. Then the toolkit glue:
// the typeface's slots, texts fitted into boxes too small for them, faces
// loaded only for letters, memory over many distinct texts; last, output
// devices with a Japanese name and with an Arabic, Hebrew and emoji name in
// the settings dialog's combo box and its menu.

#include "AudioSettingsPanel.h"
#include "HostLookAndFeel.h"
#include "TextShaping.h"
#include "TextSupport.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <iostream>

namespace
{
    // The literals in these tests spell non-ASCII text as UTF-8 bytes in hex escapes. They have to
    // be decoded here, because JUCE's plain String constructor takes a char pointer as ASCII.
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }

    // The family a line asks for unless a test names another. The per-language test accepts it
    // beside the fallback chain's families, since it is asked for directly and need not be in the
    // chain.
    const char* const latinFamily = "Verdana";

    /** The path with a UI language, set back to none afterwards. */
    struct UiLanguage
    {
        // The language is state of the one shared TextPath instance, so it would leak into later
        // tests. Tests keep this object as a named local: its destructor then restores the state
        // at the end of the scope, even when an ASSERT returns early.
        explicit UiLanguage (const juce::String& code)   { TextPath::getInstance().setUiLanguage (code); }
        ~UiLanguage()                                    { TextPath::getInstance().setUiLanguage ({}); }
    };

    /** One unbroken line at a font height of 1, as the typeface's slots have it. */
    text::Line shape (const juce::String& text, const char* family = latinFamily)
    {
        // With a font height of 1, positions and widths come out as fractions of the font height.
        // A line that is 2.5 wide here measures 2.5 * 20 = 50 pixels in a 20 pixel font, which is
        // how the toolkit test below compares the two.
        text::Style style;
        style.family = family;
        style.fontHeight = 1.0f;
        auto layout = TextPath::getInstance().withLayout ([&] (text::LineLayout& l) { return l.shapeLine (test::utf32 (text), style); });
        // A layout without lines becomes a line without glyphs, so callers must check the glyph
        // count before they index into it.
        return layout.lines.empty() ? text::Line() : layout.lines.front();
    }

    // The face comes from the shared path's own font collection, the same one that shape() draws
    // from. That is why familyOf can identify a glyph's face by comparing pointers.
    const text::FontFace* faceOf (const char* family)   { return TextPath::getInstance().getFonts().findFace (family, false, false); }

    /** The family of a face among the Windows families of the chain; empty for another. */
    juce::String familyOf (const text::FontFace* face)
    {
        // The null test is needed because faceOf returns null for a family that is not installed;
        // without it, a glyph with no face would be reported as the first missing family.
        for (auto* family : { "Verdana", "Segoe UI", "Yu Gothic UI", "Microsoft YaHei UI", "Microsoft JhengHei UI",
                              "Malgun Gothic", "Leelawadee UI", "Nirmala UI", "Segoe UI Emoji", "Segoe UI Symbol" })
            if (face != nullptr && face == faceOf (family))
                return family;

        return {};
    }

    /** The face that draws each character of a line: its cluster's. */
    std::vector<const text::FontFace*> facesOfCharacters (const text::Line& line, int length)
    {
        // Clusters are indices into the text's characters, so they can index this array directly.
        // The range test drops the negative cluster of an ellipsis, which stands for no character
        // of the text.
        std::vector<const text::FontFace*> faces ((size_t) length, nullptr);

        for (auto& glyph : line.glyphs)
            if (juce::isPositiveAndBelow (glyph.cluster, length))
                faces[(size_t) glyph.cluster] = glyph.face;

        // A character that shaping merged into an earlier one has no glyph with its own cluster,
        // so it inherits the face before it: { A, null, B } becomes { A, A, B }. The loop starts
        // at 1, so a first character without a face stays null and the caller can report it.
        for (int i = 1; i < length; ++i)
            if (faces[(size_t) i] == nullptr)
                faces[(size_t) i] = faces[(size_t) i - 1];

        return faces;
    }

    /** The 13 texts a language shows: the values of its translation text. */
    juce::StringArray shownTexts (const juce::String& code)
    {
        // The product name is put in before parsing, so the values that get shaped contain its
        // Latin letters and digit rather than the placeholder.
        juce::LocalisedStrings strings (getTranslationText (code).replace ("NUVOMAPRODUCT", "Nuvoma2"), false);
        return strings.getMappings().getAllValues();
    }

    // Short codes are padded to four digits and longer ones are left whole: 0x41 gives "U+0041"
    // and 0x1f3a7 gives "U+1F3A7".
    juce::String hex (juce::juce_wchar c)   { return "U+" + juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4); }

    //==============================================================================
    struct LanguageFonts
    {
        const char* code;
        const char* letterFamily;   // the font of the language's own letters
    };

    // One row per UI language, and each row becomes one instance of the parameterised test. The
    // rows must stay in the order of getLanguageCodes(), because the first test compares the two
    // lists as sequences.
    const LanguageFonts languageFonts[] {
        { "en", "Verdana" }, { "pl", "Verdana" }, { "de", "Verdana" }, { "es", "Verdana" }, { "fr", "Verdana" },
        { "it", "Verdana" }, { "pt", "Verdana" }, { "id", "Verdana" },
        { "ja", "Yu Gothic UI" }, { "ko", "Malgun Gothic" },
        { "zh-Hans", "Microsoft YaHei UI" }, { "zh-Hant", "Microsoft JhengHei UI" },
        { "hi", "Nirmala UI" }, { "ar", "Segoe UI" },
        { "ru", "Verdana" }, { "uk", "Verdana" }, { "tr", "Verdana" }, { "cs", "Verdana" }, { "sk", "Verdana" },
        { "nl", "Verdana" }, { "ro", "Verdana" }, { "hu", "Verdana" }, { "sv", "Verdana" },
        { "th", "Leelawadee UI" }, { "vi", "Verdana" },
    };

    class TextPathInLanguage : public testing::TestWithParam<LanguageFonts> {};
}

TEST (TextPath, TheTableCoversTheTwentyFiveLanguages)
{
    juce::StringArray codes;

    for (auto& l : languageFonts)
        codes.add (l.code);

    // StringArray equality takes order and count into account, so a language that is added,
    // dropped or moved on one side fails here before the per-language tests can miss it.
    EXPECT_EQ (codes, getLanguageCodes());
}

TEST_P (TextPathInLanguage, EveryCharacterOfItsTextsHasAGlyphInTheFontItIsGiven)
{
    const auto& language = GetParam();
    UiLanguage ui (language.code);
    // A second chain, built here from the same code, serves as the reference: the path's choice of
    // font is checked against what this chain allows for the character.
    const text::FallbackChain chain (language.code);

    auto texts = shownTexts (language.code);
    ASSERT_EQ (texts.size(), 13);

    int ownLetters = 0;

    for (auto& text : texts)
    {
        auto line = shape (text);
        auto faces = facesOfCharacters (line, text.length());
        // The flag is taken from the language and not found by scanning the text, so a Japanese
        // text made up of Han characters alone is still looked up as Japanese.
        const auto hasKana = juce::String (language.code) == "ja";

        for (int i = 0; i < text.length(); ++i)
        {
            auto c = text[i];
            auto* face = faces[(size_t) i];
            auto family = familyOf (face);

            // Through the picked font's own character map.
            ASSERT_NE (face, nullptr) << hex (c) << " in \"" << text << "\" has no font";
            // The character map is asked and not the shaped glyph, because joining and conjuncts
            // replace glyphs: an Arabic letter is usually drawn with another glyph than the one
            // its code maps to. Glyph 0 is the font's missing glyph.
            EXPECT_NE (face->nominalGlyph ((char32_t) c), 0u) << hex (c) << " in \"" << text << "\", " << family;

            // The chain answers by character and script, and HarfBuzz's default Unicode functions
            // supply the script. A family passes when it is in that answer or is the Latin family
            // that the style asked for.
            const auto& chained = chain.familiesFor ((char32_t) c, hb_unicode_script (hb_unicode_funcs_get_default(), (hb_codepoint_t) c), hasKana);
            EXPECT_TRUE (family == latinFamily || std::find (chained.begin(), chained.end(), family.toStdString()) != chained.end())
                << hex (c) << " in " << family;

            // Picks letters above U+02FF and leaves out U+0370 to U+052F, the Greek and Cyrillic
            // range. Hindi U+0921 is counted and must be in Nirmala UI, while Russian U+0416 is
            // skipped. Vietnamese U+1EA1 is counted too, and its row expects Verdana.
            if (c > 0x2ff && juce::CharacterFunctions::isLetter (c) && (c < 0x370 || c > 0x52f))
            {
                // The language's own letters, in the script's Windows font.
                ++ownLetters;
                EXPECT_EQ (family, juce::String (language.letterFamily)) << hex (c) << " in \"" << text << "\"";
            }
        }

        // No glyph is the font's missing glyph.
        for (auto& glyph : line.glyphs)
            EXPECT_NE (glyph.glyph, 0u) << "missing glyph in \"" << text << "\" at cluster " << glyph.cluster;
    }

    // Guards against a filter that lets nothing through, in which case the family check above
    // would pass without having run. Languages written in Verdana are exempt, since many of them
    // have no letter that the filter counts.
    if (juce::String (language.letterFamily) != latinFamily)
    {
        EXPECT_GT (ownLetters, 20);
    }
}

// GoogleTest allows letters, digits and underscores in the names of parameterised tests, so the
// hyphen has to go: "zh-Hans" becomes "zhHans".
INSTANTIATE_TEST_SUITE_P (Languages, TextPathInLanguage, testing::ValuesIn (languageFonts),
                          [] (const auto& info) { return juce::String (info.param.code).replace ("-", "").toStdString(); });

//==============================================================================
namespace
{
    /** The glyphs of one face, as the face maps characters. */
    std::uint32_t nominal (const text::PlacedGlyph& of, juce::juce_wchar c)
    {
        // Shaped glyphs are recognised by comparing them with this value: equal means the font
        // draws the character with its plain glyph, different means shaping replaced it. The glyph
        // must have a face, as the pointer is not checked.
        return of.face->nominalGlyph ((char32_t) c);
    }

    juce::Rectangle<float> inkOf (const text::PlacedGlyph& glyph)   { return test::inkOf (glyph); }

    // The glyphs keep the order they have in the line, which is from left to right on screen. The
    // Hindi test relies on this to tell which of two glyphs in a cluster stands first.
    std::vector<text::PlacedGlyph> glyphsOfCluster (const text::Line& line, int cluster)
    {
        std::vector<text::PlacedGlyph> found;

        for (auto& g : line.glyphs)
            if (g.cluster == cluster)
                found.push_back (g);

        return found;
    }

    // Checks that the glyphs are stored in visual order, which holds for right-to-left text as
    // well. Equal positions pass, and the small tolerance absorbs rounding. A line with no glyph
    // or one glyph also passes, so callers that need glyphs check for them separately.
    bool leftToRight (const text::Line& line)
    {
        for (size_t i = 1; i < line.glyphs.size(); ++i)
            if (line.glyphs[i].x + 1.0e-4f < line.glyphs[i - 1].x)
                return false;

        return true;
    }
}

TEST (TextPath, ArabicIsJoinedAndRunsRightToLeft)
{
    UiLanguage ui ("ar");
    // "لم يتم": lam meem, space, yeh teh meem.
    auto line = shape (utf8 ("\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85"));
    // One glyph for each of the six characters. This has to be an ASSERT, because the loop below
    // indexes six glyphs and a ligature of two letters would leave fewer.
    ASSERT_EQ (line.glyphs.size(), 6u);
    EXPECT_TRUE (leftToRight (line));
    EXPECT_EQ (familyOf (line.glyphs[0].face), "Segoe UI");

    // From the left: meem final, teh medial, yeh initial, the space, meem
    // final, lam initial; each the glyph the font maps its presentation form to.
    const int clusters[] { 5, 4, 3, 2, 1, 0 };
    // The text indices fall from 5 to 0 because the first letter is the rightmost. A form of 0
    // marks the space, which does not join and so has no form to compare.
    const juce::juce_wchar forms[] { 0xfee2, 0xfe98, 0xfef3, 0, 0xfee2, 0xfedf };

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (line.glyphs[i].cluster, clusters[i]) << i;

        if (forms[i] != 0)
        {
            EXPECT_EQ (line.glyphs[i].glyph, nominal (line.glyphs[i], forms[i])) << hex (forms[i]);
        }
    }

    EXPECT_TRUE (line.rightToLeft);
}

TEST (TextPath, LatinInsideArabicKeepsItsOwnOrder)
{
    UiLanguage ui ("ar");
    auto text = utf8 ("\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xab\xd9\x88\xd8\xb1 "
                      "\xd8\xb9\xd9\x84\xd9\x89 Nuvoma2 VST3. \xd8\xa3\xd8\xb9\xd8\xaf \xd8\xaa\xd8\xab\xd8\xa8\xd9\x8a\xd8\xaa Nuvoma2.");
    auto line = shape (text);
    ASSERT_TRUE (leftToRight (line));

    // A cluster without a glyph gives -1. In the rising comparisons below, a character missing
    // from within the Latin run then fails the test, since -1 is not greater than the position
    // before it.
    auto xOf = [&] (int cluster)
    {
        auto glyphs = glyphsOfCluster (line, cluster);
        return glyphs.empty() ? -1.0f : glyphs.front().x;
    };

    // "Nuvoma2 VST3" has 12 characters, so the run covers latinStart to latinStart + 11, with the
    // last one rightmost. The check after the loop uses latinStart - 2 to step over the space
    // before the run and reach the last Arabic letter.
    const auto latinStart = text.indexOf ("Nuvoma2 VST3");
    ASSERT_GT (latinStart, 0);

    // "Nuvoma2 VST3" from left to right ...
    for (int i = 1; i < 12; ++i)
        EXPECT_GT (xOf (latinStart + i), xOf (latinStart + i - 1)) << i;

    // ... to the left of the Arabic before it, whose first letter is rightmost.
    EXPECT_LT (xOf (latinStart + 11), xOf (latinStart - 2));
    // The line's last glyph is the rightmost one, and a right-to-left line begins there, with
    // character 0.
    EXPECT_EQ (line.glyphs.back().cluster, 0);

    // The second "Nuvoma2" comes after "أعد تثبيت" in reading order: further left.
    const auto second = text.lastIndexOf ("Nuvoma2");
    // The second name's last character, second + 6, is its rightmost. When that lies left of the
    // first name's first letter, the two names do not overlap and the whole second name is further
    // left.
    EXPECT_LT (xOf (second + 6), xOf (latinStart));
    // The full stop follows Latin text but takes the direction of the line and not that of the
    // name, so it ends up at the far left instead of right after the "2".
    EXPECT_EQ (line.glyphs.front().cluster, text.length() - 1);   // the final full stop, leftmost
}

TEST (TextPath, HindiVowelSignIStandsBeforeItsConsonant)
{
    UiLanguage ui ("hi");
    // "डिवाइस": dda, vowel sign i, va, aa, i, sa.
    auto line = shape (utf8 ("\xe0\xa4\xa1\xe0\xa4\xbf\xe0\xa4\xb5\xe0\xa4\xbe\xe0\xa4\x87\xe0\xa4\xb8"));
    ASSERT_TRUE (leftToRight (line));
    ASSERT_FALSE (line.glyphs.empty());
    EXPECT_EQ (familyOf (line.glyphs[0].face), "Nirmala UI");

    // The sign is character 1 of the text, yet both glyphs carry cluster 0: moving the sign in
    // front of its consonant merges the two clusters, as HarfBuzz does when it reorders. Asking
    // for cluster 1 would find nothing.
    auto first = glyphsOfCluster (line, 0);
    ASSERT_EQ (first.size(), 2u);

    // The vowel sign's glyph comes first, then the consonant's.
    EXPECT_NE (first[0].glyph, nominal (first[0], 0x0921));
    // The consonant is identified by its plain glyph. For the sign it is enough that it differs
    // from the consonant, since a font may replace the sign's glyph with a variant of another
    // width.
    EXPECT_EQ (first[1].glyph, nominal (first[1], 0x0921));
    EXPECT_LT (first[0].x, first[1].x);
    EXPECT_EQ (line.glyphs[0].glyph, first[0].glyph);
}

TEST (TextPath, HindiConjunctsTakeNoVisibleVirama)
{
    UiLanguage ui ("hi");
    // "क्ष" (ka, virama, ssa) in "परीक्षण", and "न्न" in "उन्नत".
    for (auto* text : { "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7", "\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa8" })
    {
        auto line = shape (utf8 (text));
        ASSERT_FALSE (line.glyphs.empty());
        // Each text has three characters, so fewer than three glyphs means that at least two of
        // them were joined. Without a conjunct there would be a glyph each for consonant, virama
        // and consonant.
        EXPECT_LT (line.glyphs.size(), 3u) << text;

        for (auto& glyph : line.glyphs)
        {
            // U+094D is the virama and U+0915 the full ka. Neither may appear as its plain glyph:
            // a visible virama means the conjunct failed, and a full ka means the first consonant
            // kept its separate form. The second text contains no ka, so there the virama check
            // does the work.
            EXPECT_NE (glyph.glyph, nominal (glyph, 0x094d)) << text;
            EXPECT_NE (glyph.glyph, nominal (glyph, 0x0915)) << text;
        }
    }
}

TEST (TextPath, ThaiMarksStackAboveTheirBase)
{
    UiLanguage ui ("th");
    // "ตั้ง": to tao with mai han-akat and mai tho above it, then ngo ngu.
    auto line = shape (utf8 ("\xe0\xb8\x95\xe0\xb8\xb1\xe0\xb9\x89\xe0\xb8\x87"));

    std::vector<text::PlacedGlyph> base, marks;

    for (auto& glyph : line.glyphs)
    {
        // The two marks share the cluster of the consonant they sit on, while ngo ngu is character
        // 3 with a cluster of its own. Within cluster 0, what is not the plain glyph of U+0E15
        // counts as a mark.
        if (glyph.cluster != 0)
            continue;

        (glyph.glyph == nominal (glyph, 0x0e15) ? base : marks).push_back (glyph);
    }

    ASSERT_EQ (base.size(), 1u);
    ASSERT_EQ (marks.size(), 2u);
    EXPECT_EQ (familyOf (base[0].face), "Leelawadee UI");

    auto baseInk = inkOf (base[0]);
    // Y grows downwards, so sorting by falling top edge puts the lower mark first: tops at -0.9
    // and -0.7 are ordered -0.7, -0.9. The shaper's own order of the marks therefore does not
    // matter.
    std::sort (marks.begin(), marks.end(), [] (auto& a, auto& b) { return inkOf (a).getY() > inkOf (b).getY(); });
    auto lower = inkOf (marks[0]), upper = inkOf (marks[1]);

    // Both marks over the base, the tone mark on top of the vowel mark.
    for (auto ink : { lower, upper })
    {
        // The tolerance is 0.01 of the font height, enough for edges that touch.
        EXPECT_LE (ink.getBottom(), baseInk.getY() + 0.01f);
        // The expression is the width that the mark and the base share. For a mark from -0.1 to
        // 0.3 over a base from 0 to 0.5 it is 0.3 - 0 = 0.3, and for a mark set beside the base it
        // would be zero or negative.
        EXPECT_GT (juce::jmin (ink.getRight(), baseInk.getRight()) - juce::jmax (ink.getX(), baseInk.getX()), 0.0f);
    }

    EXPECT_LE (upper.getBottom(), lower.getY() + 0.01f);
    // Stacking alone would also hold with the marks swapped, so the lower one is identified as mai
    // han-akat through the character map.
    EXPECT_EQ (marks[0].glyph, nominal (marks[0], 0x0e31));
    auto after = std::find_if (line.glyphs.begin(), line.glyphs.end(), [] (auto& g) { return g.cluster > 0; });
    ASSERT_NE (after, line.glyphs.end());
    EXPECT_GT (after->x, base[0].x);   // the base has an advance
}

//==============================================================================
TEST (TextPath, TheToolkitGetsOneSlotPerCharacterAndTheShapedWidth)
{
    UiLanguage ui ("hi");
    HostLookAndFeel lookAndFeel ("hi");
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // JUCE caches typefaces that it got from the default look-and-feel. Without clearing the
    // cache, the font below could still use a typeface made under an earlier look.
    juce::Typeface::clearTypefaceCache();

    // "डिवाइस" at 20 pixels: six characters, the width of the shaped line.
    auto text = utf8 ("\xe0\xa4\xa1\xe0\xa4\xbf\xe0\xa4\xb5\xe0\xa4\xbe\xe0\xa4\x87\xe0\xa4\xb8");
    juce::Font font (20.0f);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);

    // The toolkit expects one glyph per character and one offset more than that, the last being
    // the end of the text. The number of shaped glyphs may differ from the number of characters,
    // so the typeface has to present slots instead of the shaper's glyphs.
    EXPECT_EQ (glyphs.size(), 6);
    EXPECT_EQ (offsets.size(), 7);
    auto line = shape (text);
    EXPECT_NEAR (offsets.getLast(), (line.right - line.left) * 20.0f, 0.01f);
    EXPECT_NEAR (font.getStringWidthFloat (text), offsets.getLast(), 0.01f);
    // The toolkit sees one typeface under the Latin family's name, although the Hindi letters are
    // drawn from another font.
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Verdana");

    // Drawn through the toolkit, the line has ink across its width.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 10, 28);
    }

    // Both start outside the possible range, so an image without ink fails both checks below: 200
    // is not less than 14, and -1 is not beyond the text's end.
    int left = 200, right = -1;

    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    // The text starts at x = 10, which leaves 4 pixels for the first glyph's side bearing. The
    // check at the end allows 6 pixels less than the measured width. Pixels with an alpha of 64 or
    // less are not counted, so faint edges do not move the result.
    EXPECT_LT (left, 14);
    EXPECT_GT (right, 10 + (int) offsets.getLast() - 6);

    // The look-and-feel is a local object and JUCE holds a pointer to it as the default, so it is
    // taken out while it still exists. The cache is cleared after that, which drops the typefaces
    // made through it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

TEST (TextPath, AFamilyTheSystemLacksIsNotTakenForAnother)
{
    for (auto* family : { "Verdana", "Segoe UI", "Yu Gothic UI", "Microsoft YaHei UI", "Microsoft JhengHei UI",
                          "Malgun Gothic", "Leelawadee UI", "Nirmala UI", "Segoe UI Emoji", "Segoe UI Symbol" })
        EXPECT_NE (faceOf (family), nullptr) << family;

    // Not installed, or only a substitute of another family: missing, and
    // remembered as missing (no font read again).
    SystemFonts fonts;

    for (auto* family : { "Bitstream Vera Sans", "No Such Family Anywhere", "Consolas", "Arial" })
    {
        EXPECT_EQ (fonts.findFace (family, false, false), nullptr) << family;
        // Counted after the first miss, whatever that lookup had to load, so that the comparison
        // measures the second lookup alone. The collection is a local one, which keeps earlier
        // lookups in the shared path out of the count.
        const auto loaded = fonts.getNumFacesLoaded();
        EXPECT_EQ (fonts.findFace (family, false, false), nullptr) << family;
        EXPECT_EQ (fonts.getNumFacesLoaded(), loaded) << family;
    }

    // Text asked for in a missing family still gets its glyphs from the chain.
    auto line = shape ("Test", "No Such Family Anywhere");
    ASSERT_EQ (line.glyphs.size(), 4u);
    // Segoe UI and not Verdana: the default family is used when the style names it, and this style
    // names another, so the choice falls to the chain.
    EXPECT_EQ (familyOf (line.glyphs[0].face), "Segoe UI");
}

//==============================================================================
namespace
{
    // The name goes into failure messages and screenshot names. The UI language is separate from
    // the text's own script: the Hebrew device name is laid out under English, as a device name
    // can be in a script other than that of the user interface.
    struct FitText
    {
        const char* name;
        const char* utf8;
        const char* uiLanguage;
    };

    const FitText fitTexts[] {
        { "arabic", "\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xab\xd9\x88\xd8\xb1 \xd8\xb9\xd9\x84\xd9\x89 "
                    "Nuvoma2 VST3. \xd8\xa3\xd8\xb9\xd8\xaf \xd8\xaa\xd8\xab\xd8\xa8\xd9\x8a\xd8\xaa Nuvoma2.", "ar" },
        { "arabicLineBreak", "\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xab\xd9\x88\xd8\xb1 \xd8\xb9\xd9\x84\xd9\x89 "
                             "Nuvoma2\n\xd8\xa3\xd8\xb9\xd8\xaf \xd8\xaa\xd8\xab\xd8\xa8\xd9\x8a\xd8\xaa Nuvoma2.", "ar" },
        { "english", "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.", "en" },
        { "hebrewName", "\xd7\x90\xd7\x95\xd7\x96\xd7\xa0\xd7\x99\xd7\x95\xd7\xaa \xd7\xa9\xd7\x9c \xd7\x93\xd7\xa0\xd7\x99 (USB Audio)", "en" },
        { "hindi", "Nuvoma2 VST3 \xe0\xa4\xa8\xe0\xa4\xb9\xe0\xa5\x80\xe0\xa4\x82 \xe0\xa4\xae\xe0\xa4\xbf\xe0\xa4\xb2\xe0\xa4\xbe\xe0\xa5\xa4 "
                   "Nuvoma2 \xe0\xa4\xab\xe0\xa4\xbf\xe0\xa4\xb0 \xe0\xa4\xb8\xe0\xa5\x87 \xe0\xa4\x87\xe0\xa4\x82\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\x9f\xe0\xa5\x89\xe0\xa4\xb2 "
                   "\xe0\xa4\x95\xe0\xa4\xb0\xe0\xa5\x87\xe0\xa4\x82\xe0\xa5\xa4", "hi" },
        { "thai", "\xe0\xb9\x84\xe0\xb8\xa1\xe0\xb9\x88\xe0\xb8\x9e\xe0\xb8\x9a Nuvoma2 VST3 \xe0\xb9\x82\xe0\xb8\x9b\xe0\xb8\xa3\xe0\xb8\x94"
                  "\xe0\xb8\x95\xe0\xb8\xb4\xe0\xb8\x94\xe0\xb8\x95\xe0\xb8\xb1\xe0\xb9\x89\xe0\xb8\x87 Nuvoma2 \xe0\xb9\x83\xe0\xb8\xab\xe0\xb8\xa1\xe0\xb9\x88", "th" },
        { "japanese", "Nuvoma2 VST3\xe3\x81\x8c\xe8\xa6\x8b\xe3\x81\xa4\xe3\x81\x8b\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82"
                      "Nuvoma2\xe3\x82\x92\xe5\x86\x8d\xe3\x82\xa4\xe3\x83\xb3\xe3\x82\xb9\xe3\x83\x88\xe3\x83\xbc\xe3\x83\xab\xe3\x81\x97\xe3\x81\xa6"
                      "\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82", "ja" },
    };

    // The limits given to the layout: the most lines it may use, and how far it may squeeze glyphs
    // horizontally before it has to cut. A scale of 1 forbids squeezing, and 0.5 allows glyphs
    // down to half their width.
    struct FitMode
    {
        const char* name;
        int lines;
        float minimumHorizontalScale;
    };

    const FitMode fitModes[] { { "ellipsis", 1, 1.0f }, { "squash", 1, 0.5f }, { "twoLines", 2, 1.0f }, { "threeLines", 3, 0.7f } };

    // The ellipsis stands for text that was cut away and not for a character, and its negative
    // cluster marks that. This holds for glyphs of fitted lines as well as for those of shaped
    // ones.
    bool isEllipsis (const text::PlacedGlyph& glyph)   { return glyph.cluster < 0; }
}

TEST (TextPath, FittedTextStaysInsideItsBoxInEveryMode)
{
    const auto background = juce::Colours::black;

    for (auto& t : fitTexts)
    {
        UiLanguage ui (t.uiLanguage);
        const auto text = utf8 (t.utf8);
        const juce::Font font (15.0f);
        // The text's width on one line, with a line break counted as a space, is what the
        // fractions below are taken of. It is measured once for each text, under that text's UI
        // language.
        const auto whole = test::widthOnOneLine (text.replace ("\n", " "), t.uiLanguage);

        for (auto& mode : fitModes)
        {
            for (auto fraction : { 1.0f, 0.6f, 0.3f })
            {
                const auto what = juce::String (t.name) + ", " + mode.name + ", " + juce::String (fraction);
                // For a width of 250.5, a fraction of 0.3 and two lines, the box is ceil (75.15) +
                // 2 = 78 wide and 15 * 2 + 4 = 34 high. It starts at (20, 20) and the image
                // reaches 20 pixels past its far edges, so ink that leaves the box on any side
                // lands in the image and is found.
                const juce::Rectangle<float> box (20.0f, 20.0f, std::ceil (whole * fraction) + 2.0f, 15.0f * (float) mode.lines + 4.0f);
                auto layout = layoutShapedText (text, font, box, juce::Justification::centred, mode.lines, mode.minimumHorizontalScale);

                juce::Image image (juce::Image::RGB, (int) box.getRight() + 20, (int) box.getBottom() + 20, true);
                {
                    juce::Graphics g (image);
                    g.fillAll (background);
                    g.setColour (juce::Colours::white);
                    // Drawn with exactly the arguments that the layout above was computed with.
                    // The pixel checks below compare the two results, so a change to one call has
                    // to be made to the other as well.
                    drawShapedText (g, text, font, box, juce::Justification::centred, mode.lines, mode.minimumHorizontalScale);
                }

                // Of the four modes, one has a single line and no squeezing, and of the three
                // fractions 0.3 alone is below 0.5, so this saves one picture for each text.
                if (fraction < 0.5f && mode.lines == 1 && mode.minimumHorizontalScale >= 1.0f)
                    std::wcout << L"screenshot: " << test::saveScreenshot (image, L"fitted-" + test::widen (t.name)) << std::endl;

                // Every glyph inside the box, drawn where the layout puts it.
                ASSERT_FALSE (layout.lines.empty()) << what;
                const auto hardBreak = text.containsChar ('\n');
                // A line break in the text may give a second line even where the mode allows one:
                // the limit is then jmax (1, 2) = 2.
                EXPECT_LE ((int) layout.lines.size(), juce::jmax (mode.lines, hardBreak ? 2 : 1)) << what;
                // The box is widened by one pixel for antialiased edges.
                EXPECT_EQ (test::inkOutside (image, box.getSmallestIntegerContainer().expanded (1), background), 0) << what;

                for (size_t i = 0; i < layout.lines.size(); ++i)
                {
                    auto& line = layout.lines[i];
                    auto ink = test::inkOf (line, box.getPosition());
                    ASSERT_FALSE (ink.isEmpty()) << what << ", line " << (int) i;
                    EXPECT_TRUE (box.expanded (0.5f).contains (ink)) << what << ", line " << (int) i << ": " << ink.toString();

                    // A cut line ends in the ellipsis at its logical end.
                    if (line.ellipsised)
                    {
                        ASSERT_FALSE (line.glyphs.empty());
                        // Glyphs are stored from left to right, so the logical end of a
                        // right-to-left line is its first glyph.
                        EXPECT_TRUE (isEllipsis (line.rightToLeft ? line.glyphs.front() : line.glyphs.back())) << what;
                    }
                }

                // Each line's ink drawn where the layout puts it.
                auto expected = test::outlinesOf (layout, box.getPosition(), image.getWidth(), image.getHeight());

                for (auto& rows : test::lineBands (layout, box.getPosition(), image.getBounds()))
                {
                    // The outlines are rendered from the layout alone and serve as the reference
                    // picture. Comparing band by band keeps a misplaced short line from hiding
                    // behind a longer one, which the bounds of the whole image would allow.
                    auto drawn = test::inkBounds (image, rows, background);
                    auto laidOut = test::inkBounds (expected, rows, background);
                    EXPECT_FALSE (laidOut.isEmpty()) << what << ", rows " << rows.toString();
                    EXPECT_NEAR (drawn.getX(), laidOut.getX(), 1) << what << ", rows " << rows.toString();
                    EXPECT_NEAR (drawn.getRight(), laidOut.getRight(), 1) << what << ", rows " << rows.toString();
                }

                // All of the text when it fits; a line break always breaks.
                if (fraction == 1.0f && ! hardBreak)
                {
                    EXPECT_FALSE (layout.lines.back().ellipsised) << what;
                }

                if (hardBreak && mode.lines > 1)
                {
                    ASSERT_GE (layout.lines.size(), 2u) << what;

                    // With the break at index n, no line may start at or before n and end after
                    // it. For n = 32, a line from 0 to 32 passes and one from 0 to 33 fails, so
                    // the break character itself belongs to no line.
                    for (auto& line : layout.lines)
                        EXPECT_FALSE (line.begin <= text.indexOfChar ('\n') && line.end > text.indexOfChar ('\n')) << what;
                }
            }
        }
    }
}

TEST (TextPath, LineBreaksTabsAndControlsLoadNoFaceBeyondTheLetters)
{
    // A text and the number of font faces that may be loaded for it.
    struct Case { const char* utf8; int faces; };
    // The mark's literal is split before the "b" because a hex escape takes every hex digit that
    // follows: "\x88b" would be read as one larger number instead of a byte and a letter.
    const Case cases[] {
        { "Line one\nLine two", 1 },
        { "Line\tone\r\nLine two\x01", 1 },
        { "a \xcc\x88" "b", 1 },                       // a mark after a space: Verdana has it
        { "\xf0\x9f\x8e\xa7 AirPods", 2 },              // the emoji's own face, and nothing else
    };

    for (auto& c : cases)
    {
        // A fresh collection for each case, so the count starts at zero and is not affected by
        // faces that another case or the shared path has loaded.
        SystemFonts fonts;
        text::FallbackChain chain ("en");
        text::LineLayout layout (fonts, chain);
        text::Style style;
        style.family = latinFamily;
        text::FitOptions options;
        options.width = 60;
        options.height = 60;
        options.maximumLines = 3;

        auto line = layout.shapeLine (test::utf32 (utf8 (c.utf8)), style);
        // The result is not needed. The call is there so that breaking into lines is included in
        // the count of loaded faces, along with plain shaping.
        layout.fit (test::utf32 (utf8 (c.utf8)), style, options);
        EXPECT_EQ (fonts.getNumFacesLoaded(), c.faces) << c.utf8;

        // A tab, a line break or a control character must not be drawn as a missing glyph either.
        // Together with the face count this shows that such characters neither search the chain
        // nor fall through it.
        for (auto& g : line.lines.front().glyphs)
            EXPECT_NE (g.glyph, 0u) << c.utf8 << " at " << g.cluster;
    }

    // The emoji in the emoji font, with its own glyph.
    auto line = shape (utf8 ("\xf0\x9f\x8e\xa7 AirPods"));
    ASSERT_FALSE (line.glyphs.empty());
    // Shaped again through the shared path, because familyOf compares with that path's faces and
    // not with those of the local collections above. The emoji is one character in UTF-32, so its
    // cluster is 0 and the space after it is 1.
    auto emoji = std::find_if (line.glyphs.begin(), line.glyphs.end(), [] (auto& g) { return g.cluster == 0; });
    ASSERT_NE (emoji, line.glyphs.end());
    EXPECT_EQ (familyOf (emoji->face), "Segoe UI Emoji");
    EXPECT_EQ (emoji->glyph, nominal (*emoji, 0x1f3a7));
}

TEST (TextPath, ManyDistinctRightToLeftTextsKeepMemoryWithinItsBound)
{
    HostLookAndFeel lookAndFeel ("ar");
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    {
        // Each text distinct: the base and a word that spells its number in Arabic letters.
        const auto base = utf8 ("\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xab\xd9\x88\xd8\xb1 Nuvoma2");
        juce::Label label;
        label.setBounds (0, 0, 120, 24);
        juce::Image image (juce::Image::ARGB, 160, 24, true);

        // Sends each text down two routes: the label painted through the look-and-feel, and a
        // single line drawn directly by the toolkit. A cache that grew without limit on either
        // route would show in the measurement.
        auto draw = [&] (int i)
        {
            auto text = base + " ";

            // Writes the number's decimal digits, lowest first, as letters from U+0628 upwards:
            // 2045 gives the digits 5, 4, 0, 2 and so U+062D, U+062C, U+0628, U+062A. Different
            // numbers give different words, so no text repeats and no cache can answer from an
            // earlier one.
            for (auto n = i; n > 0; n /= 10)
                text << juce::String::charToString ((juce::juce_wchar) (0x628 + n % 10));

            juce::Graphics g (image);
            label.setText (text, juce::dontSendNotification);
            label.paintEntireComponent (g, false);
            g.setFont (15.0f);
            g.drawSingleLineText (text, 0, 18);
        };

        // A warm-up of 1999 texts before the first reading, so that fonts and caches that fill up
        // to a fixed size are already counted in it.
        for (int i = 1; i < 2000; ++i)
            draw (i);

        const auto before = test::privateMegabytes();
        // A reading close to zero could not be a real one, and the difference below would then say
        // nothing about growth.
        ASSERT_GT (before, 1.0);

        for (int i = 2000; i < 22000; ++i)
            draw (i);

        const auto after = test::privateMegabytes();
        std::cout << "private bytes: " << before << " MB before, " << after << " MB after 20000 texts" << std::endl;
        // Over 20000 texts, 6 MB comes to about 300 bytes a text.
        EXPECT_LT (after - before, 6.0);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

//==============================================================================
// A device with a Japanese name, as a Japanese Windows names its outputs: an
// output type of this test's own, since Wine lists no audio device.
namespace
{
    // Does no audio work: it starts no thread and never asks its callback for samples. It keeps
    // just the state the device manager needs to regard it as open and playing.
    class SilentOutput final : public juce::AudioIODevice
    {
    public:
        explicit SilentOutput (const juce::String& name) : AudioIODevice (name, "Named outputs") {}

        juce::StringArray getOutputChannelNames() override      { return { "1", "2" }; }
        juce::StringArray getInputChannelNames() override       { return {}; }
        juce::Array<double> getAvailableSampleRates() override  { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override     { return { 512 }; }
        int getDefaultBufferSize() override                     { return 512; }

        // An empty string means success in JUCE, so opening cannot fail. The requested sample rate
        // and buffer size are ignored, and the getters report the fixed 48000 Hz and 512 samples.
        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
        {
            activeOutputs = outputs;
            opened = true;
            return {};
        }

        void close() override                                   { opened = false; }
        bool isOpen() override                                  { return opened; }

        // A null callback is accepted and leaves the device not playing, as isPlaying is derived
        // from this pointer. The callback is told on the calling thread, before start returns.
        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            callback = newCallback;

            if (callback != nullptr)
                callback->audioDeviceAboutToStart (this);
        }

        // The callback is notified before the pointer is cleared. A second stop finds null and
        // notifies nobody.
        void stop() override
        {
            if (callback != nullptr)
                callback->audioDeviceStopped();

            callback = nullptr;
        }

        bool isPlaying() override                               { return callback != nullptr; }
        juce::String getLastError() override                    { return {}; }
        int getCurrentBufferSizeSamples() override              { return 512; }
        double getCurrentSampleRate() override                  { return 48000.0; }
        int getCurrentBitDepth() override                       { return 16; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override  { return {}; }
        int getOutputLatencyInSamples() override                { return 0; }
        int getInputLatencyInSamples() override                 { return 0; }

    private:
        juce::BigInteger activeOutputs;
        bool opened = false;
        // Not owned. It is set by start and cleared by stop, and no other thread reads it here.
        juce::AudioIODeviceCallback* callback = nullptr;
    };

    // A device type whose outputs are the names it was given, so scanning has nothing to do. It
    // shares its type name with the devices it creates.
    class NamedOutputs final : public juce::AudioIODeviceType
    {
    public:
        explicit NamedOutputs (juce::StringArray outputNames) : AudioIODeviceType ("Named outputs"), names (outputNames) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override   { return wantInputNames ? juce::StringArray() : names; }
        // The first name is the default, so it is the one that initialise opens. The tests put the
        // name they look for in the combo box at the front of the list for this reason.
        int getDefaultDeviceIndex (bool) const override                        { return 0; }
        bool hasSeparateInputsAndOutputs() const override                      { return true; }

        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            return device != nullptr && ! asInput ? names.indexOf (device->getName()) : -1;
        }

        // JUCE's contract is that the caller owns the returned device. A name that is not in the
        // list gives null.
        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
        {
            return names.contains (outputName) ? new SilentOutput (outputName) : nullptr;
        }

    private:
        juce::StringArray names;
    };

    /** The bounds of the bright pixels (text on the dark look) of an image. */
    juce::Rectangle<int> brightInk (const juce::Image& image)
    {
        // Coordinates are relative to the image that was passed in, so a caller who passes a
        // clipped image has to add the clip's position back. Without a bright pixel the result is
        // an empty rectangle.
        juce::Rectangle<int> ink;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        return ink;
    }

    /** The horizontal extent of the bright pixels (text on the dark look) of an image. */
    int brightInkWidth (const juce::Image& image)
    {
        int left = -1, right = -1;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                {
                    if (left < 0)
                        left = x;

                    right = x;
                    // One bright pixel is enough for a column. Both ends are inclusive, hence the
                    // + 1 below: columns 12 to 40 give 29. An image without bright pixels gives 0.
                    break;
                }

        return left < 0 ? 0 : right - left + 1;
    }

    // Searches depth first and goes on below a match, so nested components of the type are found
    // as well. The parent itself is not tested. Results are appended, and the pointers hold for as
    // long as the component tree does.
    template <typename ComponentType>
    void collectAll (juce::Component& parent, std::vector<ComponentType*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<ComponentType*> (child))
                found.push_back (c);

            collectAll (*child, found);
        }
    }
}

TEST (TextPath, AJapaneseOutputNameShowsInTheComboBoxAndInItsMenu)
{
    const auto speakers = utf8 ("\xe3\x82\xb9\xe3\x83\x94\xe3\x83\xbc\xe3\x82\xab\xe3\x83\xbc (Realtek(R) Audio)");
    const auto headphones = utf8 ("\xe3\x83\x98\xe3\x83\x83\xe3\x83\x89\xe3\x83\x9b\xe3\x83\xb3 "
                                  "(USB \xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xaa)");

    HostLookAndFeel lookAndFeel ("ja");
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    // JUCE takes ownership of the mappings, and setting null at the end of the test deletes them.
    // They are in place before the dialog is built, so that its texts are looked up in them.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale ("ja-JP"), false));

    {
        juce::AudioDeviceManager devices;
        // The type is added before initialise, which chooses among the types the manager has.
        // Initialise returns an error text, so an empty string is success; it asks for no inputs
        // and two outputs.
        devices.addAudioDeviceType (std::make_unique<NamedOutputs> (juce::StringArray { speakers, headphones }));
        ASSERT_EQ (devices.initialise (0, 2, nullptr, true), juce::String());
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

        // The safe pointer turns null if the dialog is deleted while messages are pumped, and the
        // delete at the end is then harmless. Pumping lets the window handle its pending messages
        // before it is searched.
        juce::Component::SafePointer<juce::DialogWindow> dialog (launchAudioSettingsDialog (devices, 120.0, [] (double) {}, nullptr));
        ASSERT_NE (dialog.getComponent(), nullptr);
        test::pumpMessages (100);

        std::vector<juce::ComboBox*> boxes;
        collectAll (*dialog, boxes);
        // The output's combo box is told apart from others in the dialog by its text, the name of
        // the open device.
        auto found = std::find_if (boxes.begin(), boxes.end(), [&] (auto* b) { return b->getText() == speakers; });
        ASSERT_NE (found, boxes.end());
        auto& box = **found;

        // The box: the whole name drawn in its label's font.
        std::vector<juce::Label*> labels;
        collectAll (box, labels);
        ASSERT_EQ (labels.size(), 1u);
        // The box's bounds are converted to the dialog's coordinates and the picture is taken of
        // the dialog, so that whatever lies behind the box and its label is in it.
        auto boxImage = dialog->createComponentSnapshot (dialog->getLocalArea (&box, box.getLocalBounds()));
        std::wcout << L"screenshot: " << test::saveScreenshot (boxImage, L"device-combo-box-ja") << std::endl;
        auto textImage = dialog->createComponentSnapshot (dialog->getLocalArea (labels[0], labels[0]->getLocalBounds()));
        auto boxTextWidth = labels[0]->getFont().getStringWidthFloat (speakers);
        // Ink is a little narrower than the measured width because of side bearings, hence 90 per
        // cent: for a width of 200 the ink has to span 180 to 203 pixels. A squeezed or cut name
        // would fall short.
        EXPECT_GE (brightInkWidth (textImage), (int) (boxTextWidth * 0.9f));
        EXPECT_LE (brightInkWidth (textImage), (int) (boxTextWidth + 3.0f));

        // Its menu: every device as an item, each drawn as the menu window
        // draws it (the look-and-feel's item at its ideal size), the name whole.
        auto menuFont = lookAndFeel.getPopupMenuFont();
        std::vector<juce::Image> items;
        juce::StringArray itemTexts;

        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            auto& item = it.getItem();
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSize (item.text, item.isSeparator, -1, w, h);
            // The image is 40 pixels wider than the ideal width and no narrower than the box, so
            // the name has room to be drawn whole. The height is at least 1, which keeps the image
            // valid for an item that reports none.
            juce::Image image (juce::Image::RGB, juce::jmax (w + 40, box.getWidth()), juce::jmax (h, 1), true);
            juce::Graphics g (image);
            g.fillAll (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId));
            lookAndFeel.drawPopupMenuItem (g, image.getBounds(), item.isSeparator, item.isEnabled, false, item.isTicked,
                                           false, item.text, item.shortcutKeyDescription, nullptr, nullptr);
            items.push_back (image);
            itemTexts.add (item.text);
        }

        // Required before the lookups below: indexOf gives -1 for a missing name, which would turn
        // into a huge index.
        ASSERT_TRUE (itemTexts.contains (speakers) && itemTexts.contains (headphones)) << itemTexts.joinIntoString (" | ");

        int menuHeight = 0, menuWidth = 0;

        for (auto& image : items)
        {
            menuHeight += image.getHeight();
            menuWidth = juce::jmax (menuWidth, image.getWidth());
        }

        juce::Image menuImage (juce::Image::RGB, menuWidth, menuHeight, true);
        {
            juce::Graphics g (menuImage);
            g.fillAll (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId));
            int y = 0;

            for (auto& image : items)
            {
                g.drawImageAt (image, 0, y);
                y += image.getHeight();
            }
        }

        std::wcout << L"screenshot: " << test::saveScreenshot (menuImage, L"device-menu-ja") << std::endl;

        for (auto* name : { &speakers, &headphones })
        {
            // The item's font: the menu's, no taller than the item allows.
            auto& image = items[(size_t) itemTexts.indexOf (*name)];
            auto font = menuFont;

            // With an item 26 pixels high, the font may be 26 / 1.3 = 20 pixels. A taller menu
            // font is reduced to that, and the expected width is measured at the reduced size.
            if (font.getHeight() > (float) image.getHeight() / 1.3f)
                font.setHeight ((float) image.getHeight() / 1.3f);

            // There is no upper limit here, because the tick of the chosen device can add to the
            // ink.
            EXPECT_GE (brightInkWidth (image), (int) (font.getStringWidthFloat (*name) * 0.9f)) << *name;
        }

        // The dialog works on the device manager, so it is deleted before this block ends and the
        // manager goes with it.
        delete dialog.getComponent();
    }

    juce::LocalisedStrings::setCurrentMappings (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

TEST (TextPath, AnArabicHebrewAndEmojiOutputNameIsCutInsideTheComboBoxAndItsMenu)
{
    // "🎧 سماعات الرأس اللاسلكية אוזניות אלחוטיות": too long for the box and for a narrow menu.
    const auto name = utf8 ("\xf0\x9f\x8e\xa7 \xd8\xb3\xd9\x85\xd8\xa7\xd8\xb9\xd8\xa7\xd8\xaa \xd8\xa7\xd9\x84\xd8\xb1\xd8\xa3\xd8\xb3 "
                            "\xd8\xa7\xd9\x84\xd9\x84\xd8\xa7\xd8\xb3\xd9\x84\xd9\x83\xd9\x8a\xd8\xa9 "
                            "\xd7\x90\xd7\x95\xd7\x96\xd7\xa0\xd7\x99\xd7\x95\xd7\xaa \xd7\x90\xd7\x9c\xd7\x97\xd7\x95\xd7\x98\xd7\x99\xd7\x95\xd7\xaa "
                            "\xd7\x90\xd7\x95\xd7\x96\xd7\xa0\xd7\x99\xd7\x95\xd7\xaa \xd7\x90\xd7\x9c\xd7\x97\xd7\x95\xd7\x98\xd7\x99\xd7\x95\xd7\xaa");

    HostLookAndFeel lookAndFeel ("en");
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    // The glyphs a cut layout keeps: its start, the emoji in the emoji font
    // on the right, the Arabic joined in Segoe UI, the ellipsis on the left.
    auto checkGlyphs = [&] (const text::Layout& layout, juce::Rectangle<float> area, const char* where)
    {
        ASSERT_EQ (layout.lines.size(), 1u) << where;
        auto& line = layout.lines.front();
        // The emoji has no direction of its own and the first letter after it is Arabic, so the
        // line runs right to left although the look was made for English.
        EXPECT_TRUE (line.ellipsised && line.rightToLeft) << where;
        ASSERT_GE (line.glyphs.size(), 4u) << where;
        EXPECT_TRUE (isEllipsis (line.glyphs.front())) << where;
        EXPECT_EQ (line.begin, 0) << where;
        // Character 0 is the emoji, 1 the space, and the Arabic starts at 2. An end above 3 means
        // that at least two Arabic letters survive the cut.
        EXPECT_GT (line.end, 3) << where;

        auto& emoji = line.glyphs.back();
        EXPECT_EQ (emoji.cluster, 0) << where;
        EXPECT_EQ (familyOf (emoji.face), "Segoe UI Emoji") << where;
        EXPECT_EQ (emoji.glyph, nominal (emoji, 0x1f3a7)) << where;

        for (auto& g : line.glyphs)
        {
            EXPECT_NE (g.glyph, 0u) << where;
            auto ink = test::inkOf (g, area.getPosition());
            // A space has no ink, so it has nothing to check. Just the horizontal limits matter
            // here, with half a pixel of tolerance.
            EXPECT_TRUE (ink.isEmpty() || (ink.getX() >= area.getX() - 0.5f && ink.getRight() <= area.getRight() + 0.5f))
                << where << " at " << g.cluster;

            // Clusters 2 to 7 are the six letters of the first Arabic word. The condition leaves
            // out the ellipsis, the emoji and the space, which may come from other faces.
            if (g.cluster > 1 && g.cluster < 8)
            {
                EXPECT_EQ (familyOf (g.face), "Segoe UI") << where << " at " << g.cluster;
            }
        }
    };

    {
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType (std::make_unique<NamedOutputs> (juce::StringArray { name, "Speakers" }));
        ASSERT_EQ (devices.initialise (0, 2, nullptr, true), juce::String());

        juce::Component::SafePointer<juce::DialogWindow> dialog (launchAudioSettingsDialog (devices, 120.0, [] (double) {}, nullptr));
        ASSERT_NE (dialog.getComponent(), nullptr);
        test::pumpMessages (100);

        std::vector<juce::ComboBox*> boxes;
        collectAll (*dialog, boxes);
        auto found = std::find_if (boxes.begin(), boxes.end(), [&] (auto* b) { return b->getText() == name; });
        ASSERT_NE (found, boxes.end());
        auto& box = **found;
        std::vector<juce::Label*> labels;
        collectAll (box, labels);
        ASSERT_EQ (labels.size(), 1u);
        auto& label = *labels[0];

        // The box's label: the layout its look draws, and the ink where the layout says.
        auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
        // The arguments follow what the label's look draws with, including the number of lines: a
        // text area 22 pixels high with a 15 pixel font gives 22 / 15 = 1, and jmax keeps it at
        // one line in a lower box.
        auto layout = layoutShapedText (name, label.getFont(), textArea, label.getJustificationType(),
                                        juce::jmax (1, (int) (textArea.getHeight() / label.getFont().getHeight())),
                                        label.getMinimumHorizontalScale());
        checkGlyphs (layout, textArea, "combo box");

        auto boxImage = dialog->createComponentSnapshot (dialog->getLocalArea (&box, box.getLocalBounds()));
        std::wcout << L"screenshot: " << test::saveScreenshot (boxImage, L"device-combo-box-rtl-emoji") << std::endl;
        auto labelImage = dialog->createComponentSnapshot (dialog->getLocalArea (&label, label.getLocalBounds()));
        // The clip leaves out the box's outline and arrow, but its coordinates start at zero, so
        // the text area's position is added back before comparing with the layout.
        auto drawn = brightInk (labelImage.getClippedImage (textArea.toNearestInt())) + textArea.toNearestInt().getPosition();
        auto ink = test::inkOf (layout.lines.front(), textArea.getPosition());
        EXPECT_NEAR (drawn.getX(), ink.getX(), 3.0f);
        EXPECT_NEAR (drawn.getRight(), ink.getRight(), 3.0f);

        // A menu item narrower than the name, as a small screen makes it.
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            auto& item = it.getItem();

            if (item.text != name)
                continue;

            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSize (item.text, false, -1, w, h);
            // The ideal width is not used: 220 pixels is too narrow for the name, so the item has
            // to cut it.
            juce::Image image (juce::Image::RGB, 220, h, true);
            const auto background = lookAndFeel.findColour (juce::PopupMenu::backgroundColourId);
            {
                juce::Graphics g (image);
                g.fillAll (background);
                lookAndFeel.drawPopupMenuItem (g, image.getBounds(), false, true, false, item.isTicked, false,
                                               item.text, {}, nullptr, nullptr);
            }

            std::wcout << L"screenshot: " << test::saveScreenshot (image, L"device-menu-item-rtl-emoji") << std::endl;

            // The item's text area, as the look lays the item out.
            auto font = lookAndFeel.getPopupMenuFont();
            // These steps have to match those in drawPopupMenuItem. For an item 24 high, reducing
            // gives x 6 to 214 and a height of 22. The largest font is 22 / 1.3 = 16.9, so 17
            // pixels go to the tick on the left and 3 are left free on the right, leaving x 23 to
            // 211.
            auto r = image.getBounds().reduced (1);
            r.reduce (juce::jmin (5, image.getWidth() / 20), 0);
            const auto maxFontHeight = (float) r.getHeight() / 1.3f;

            if (font.getHeight() > maxFontHeight)
                font.setHeight (maxFontHeight);

            r.removeFromLeft (juce::roundToInt (maxFontHeight));
            r.removeFromRight (3);

            auto itemLayout = layoutShapedText (name, font, r.toFloat(), juce::Justification::centredLeft, 1);
            checkGlyphs (itemLayout, r.toFloat(), "menu item");

            // The tick (of the chosen device) lies left of the text area.
            auto textInk = brightInk (image.getClippedImage (r)) + r.getPosition();
            auto itemInk = test::inkOf (itemLayout.lines.front(), r.toFloat().getPosition());
            EXPECT_NEAR (textInk.getX(), itemInk.getX(), 3.0f);
            EXPECT_NEAR (textInk.getRight(), itemInk.getRight(), 3.0f);
            // The permitted area is stretched to the image's left edge to let the tick through,
            // and by 2 pixels up and down. What remains is a check that no ink passes the right
            // edge of the text area.
            EXPECT_EQ (test::inkOutside (image, r.expanded (0, 2).withLeft (0), background), 0);
        }

        delete dialog.getComponent();
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
