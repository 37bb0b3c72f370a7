// The host's text layout (host/text) on the build machine, with the free
// fonts that the test prefix installs under the Windows family names
// (text_fonts.h): line breaks, fitting into boxes, bidirectional order per
// line, font choice by cluster and script, and the cache's bound.

#include "text_fonts.h"

#include "text/LineBreaks.h"

#include <fribidi.h>
#include <hb.h>
#include <hb-subset.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
    /** The bounds of the outlines added to it (control points included: a little more than the ink). */
    struct InkBounds final : text::OutlineSink
    {
        // The limits start inside out, so the first point sets all four: after add (3, 4), left
        // and right are both 3. Until then right < left, which is what empty() tests.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;

        bool empty() const   { return right < left; }
        void add (float x, float y)   { left = std::min (left, x); right = std::max (right, x); top = std::min (top, y); bottom = std::max (bottom, y); }

        void moveTo (float x, float y) override                                   { add (x, y); }
        void lineTo (float x, float y) override                                   { add (x, y); }
        void quadTo (float cx, float cy, float x, float y) override               { add (cx, cy); add (x, y); }
        void cubicTo (float ax, float ay, float bx, float by, float x, float y) override  { add (ax, ay); add (bx, by); add (x, y); }
        void closePath() override {}
    };

    // The outline is added at the glyph's own place and scale, so the bounds are in the
    // coordinates of the box and can be compared with its width and height.
    InkBounds inkOf (const text::PlacedGlyph& g)
    {
        InkBounds ink;
        g.face->addOutline (g.glyph, g.x, g.y, g.scale, g.horizontalScale, ink);
        return ink;
    }

    bool isHardBreak (char32_t c)   { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }
    bool isSpace (char32_t c)       { return c == ' ' || c == '\t' || isHardBreak (c); }
    bool isLatinWordCharacter (char32_t c)   { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

    /** The visual position of each character of a line, by FriBiDi's own
        reordering of that line with the levels of its whole paragraph. */
    std::map<int, int> visualPositions (const std::u32string& text, int lineBegin, int lineEnd)
    {
        // Levels depend on the whole paragraph, not on the line alone, so the paragraph around the
        // line is found first. It reaches from the hard break before lineBegin to the next one, or
        // to the ends of the text.
        auto paraBegin = lineBegin, paraEnd = lineBegin;

        while (paraBegin > 0 && ! isHardBreak (text[(size_t) paraBegin - 1]))
            --paraBegin;

        while (paraEnd < (int) text.size() && ! isHardBreak (text[(size_t) paraEnd]))
            ++paraEnd;

        std::vector<FriBidiChar> chars (text.begin() + paraBegin, text.begin() + paraEnd);
        const auto n = (FriBidiStrIndex) chars.size();
        std::vector<FriBidiCharType> types ((size_t) n);
        std::vector<FriBidiBracketType> brackets ((size_t) n);
        std::vector<FriBidiLevel> levels ((size_t) n);
        std::vector<FriBidiStrIndex> map ((size_t) n);
        fribidi_get_bidi_types (chars.data(), n, types.data());
        fribidi_get_bracket_types (chars.data(), n, types.data(), brackets.data());
        // Neutral on entry, so that the direction comes from the text itself. The call writes the
        // direction it found back here, and the reordering below needs that result.
        FriBidiParType direction = FRIBIDI_PAR_ON;
        EXPECT_NE (fribidi_get_par_embedding_levels_ex (types.data(), brackets.data(), n, &direction, levels.data()), 0);

        // FriBidi permutes whatever the map holds, so it has to start as the identity. Afterwards
        // map[v] is the logical index of the character shown at place v.
        for (FriBidiStrIndex i = 0; i < n; ++i)
            map[(size_t) i] = i;

        // The offset counts from the start of the paragraph, as the arrays do, and only the line's
        // own stretch is reordered.
        EXPECT_NE (fribidi_reorder_line (0, types.data(), lineEnd - lineBegin, lineBegin - paraBegin, direction, levels.data(),
                                         nullptr, map.data()), 0);

        std::map<int, int> positions;

        // Inverts the map, so that a character's index gives its place. For a right-to-left line
        // of three letters at the start of the text, the map is 2, 1, 0 and positions[2] is 0.
        // Both keys and places count from the start of the whole text.
        for (int v = lineBegin; v < lineEnd; ++v)
            positions[paraBegin + map[(size_t) (v - paraBegin)]] = v;

        return positions;
    }

    // Makes the texts readable in the messages of failed tests. The ranges give one to four bytes:
    // U+0308 becomes 0xCC 0x88, from 0xC0 | 0x0C and 0x80 | 0x08.
    std::string utf8 (const std::u32string& s)
    {
        std::string out;

        for (auto c : s)
        {
            if (c < 0x80)          out += (char) c;
            else if (c < 0x800)    { out += (char) (0xc0 | (c >> 6)); out += (char) (0x80 | (c & 0x3f)); }
            else if (c < 0x10000)  { out += (char) (0xe0 | (c >> 12)); out += (char) (0x80 | ((c >> 6) & 0x3f)); out += (char) (0x80 | (c & 0x3f)); }
            else                   { out += (char) (0xf0 | (c >> 18)); out += (char) (0x80 | ((c >> 12) & 0x3f)); out += (char) (0x80 | ((c >> 6) & 0x3f)); out += (char) (0x80 | (c & 0x3f)); }
        }

        return out;
    }

    // GoogleTest makes a new fixture for each test, so the lookup counts, the cache and the
    // chain's language start fresh. The layout is built from the fonts and the chain, hence the
    // order of the members.
    struct TextLayoutTest : ::testing::Test
    {
        TestFonts fonts;
        text::FallbackChain chain { "en" };
        text::LineLayout layout { fonts, chain };
        text::Style style;

        TextLayoutTest()   { style.family = "Verdana"; style.fontHeight = 15; }

        // A cluster is named by the index of a character in the text, so a caller can pass the
        // result of find(). The pointer goes into the given layout and is valid only as long as
        // that is; it is null when no glyph carries the cluster.
        const text::PlacedGlyph* firstGlyphOf (const text::Layout& l, int cluster)
        {
            for (auto& line : l.lines)
                for (auto& g : line.glyphs)
                    if (g.cluster == cluster)
                        return &g;

            return nullptr;
        }
    };
}

//==============================================================================
TEST (LineBreaks, FollowUnicodesOwnTestCases)
{
    // Unicode's test file for the default rules: "×" no break, "÷" a break.
    std::ifstream in ("/usr/share/unicode/auxiliary/LineBreakTest.txt");
    ASSERT_TRUE (in.good()) << "the package unicode-data is needed";
    std::string line;
    int cases = 0;

    while (std::getline (in, line))
    {
        // Cuts off the remark after '#'. A line that is only a remark leaves no characters and is
        // skipped below.
        std::istringstream fields (line.substr (0, line.find ('#')));
        std::vector<std::uint32_t> chars;
        std::vector<bool> expected;

        for (std::string field; fields >> field;)
        {
            // Marks and characters alternate, beginning and ending with a mark, so expected[i]
            // speaks of the place before chars[i]. "× 0023 × 0020 ÷ 0023 ÷" gives three characters
            // and false, false, true, true. The marks are compared as their UTF-8 bytes.
            if (field == "\xc3\x97")        expected.push_back (false);
            else if (field == "\xc3\xb7")   expected.push_back (true);
            else                            chars.push_back ((std::uint32_t) std::stoul (field, nullptr, 16));
        }

        if (chars.empty())
            continue;

        ++cases;
        auto breaks = text::findLineBreaks (chars.data(), chars.size());

        // Begins at 1, since the first mark stands before the text, and stops before the last one,
        // which stands after it. Every kind of break other than none counts as "÷" here.
        for (size_t i = 1; i < chars.size(); ++i)
            ASSERT_EQ (breaks[i] != text::LineBreak::none, expected[i]) << "position " << i << " of " << line;
    }

    // Guards against a file that opens but yields few or no cases, where the loop would pass
    // without having tested much.
    EXPECT_GT (cases, 7000);
}

TEST (LineBreaks, KeepLatinWordsOfJapaneseTextWhole)
{
    const std::u32string japanese = U"Nuvoma2 VST3が見つかりませんでした。Nuvoma2を再インストールしてください。";
    std::vector<std::uint32_t> chars (japanese.begin(), japanese.end());
    auto breaks = text::findLineBreaks (chars.data(), chars.size());

    for (size_t i = 1; i < chars.size(); ++i)
    {
        if (isLatinWordCharacter (japanese[i - 1]) && isLatinWordCharacter (japanese[i]))
        {
            EXPECT_EQ (breaks[i], text::LineBreak::none) << i;
        }
    }

    // Between kana and kanji, and before a Latin word after a full stop, a line may break.
    EXPECT_EQ (breaks[japanese.find (U"見")], text::LineBreak::allowed);
    // Searching with the を finds the second Nuvoma2, because the first is followed by a space.
    EXPECT_EQ (breaks[japanese.find (U"Nuvoma2を")], text::LineBreak::allowed);
}

//==============================================================================
TEST_F (TextLayoutTest, FitsEveryTextIntoItsBoxInBidirectionalOrderPerLine)
{
    struct Text { const char* name; std::u32string text; };
    const Text texts[] =
    {
        { "Arabic",                  U"تعذر العثور على البرنامج المساعد. أعد تثبيت البرنامج من جديد." },
        { "Arabic, Latin, digits",   U"لم يتم العثور على Nuvoma2 VST3 (الإصدار 2.49). أعد تثبيت Nuvoma2." },
        { "Hindi",                   U"Nuvoma2 VST3 नहीं मिला। Nuvoma2 को फिर से इंस्टॉल करें।" },
        { "Thai",                    U"ไม่พบ Nuvoma2 VST3 โปรดติดตั้ง Nuvoma2 ใหม่" },
        { "Japanese with Latin",     U"Nuvoma2 VST3が見つかりませんでした。Nuvoma2を再インストールしてください。" },
        { "English",                 U"Nuvoma2 VST3 could not be found. Reinstall Nuvoma2." },
        { "Hebrew name",             U"רמקולים של יוסי (USB Audio 2.0)" },
    };

    enum class Fitting { ellipsis, squash, lineBreak };

    for (auto& t : texts)
    {
        // Measured once at the style's own size and without the line break put in below, as the
        // measure for all the widths tried.
        const auto wholeWidth = layout.widthOf (t.text, style);

        // Three widths, three line limits and three ways of fitting make 27 boxes for each text.
        for (auto share : { 1.0f, 0.6f, 0.3f })
        for (auto lines : { 1, 2, 3 })
        for (auto fitting : { Fitting::ellipsis, Fitting::squash, Fitting::lineBreak })
        {
            auto s = t.text;

            // Takes the space at or before the middle if there is one, otherwise the next one
            // after it: a failed search gives npos, the largest value, so min picks the other. The
            // Japanese text has its only space at index 7, before the middle. Each text needs at
            // least one space. Replacing it one for one keeps all indices and the length.
            if (fitting == Fitting::lineBreak)
                s[std::min (s.find (U' ', s.size() / 2), s.rfind (U' ', s.size() / 2))] = U'\n';   // a line break near the middle

            text::FitOptions options;
            // Rounded up, with one more unit at full width, so that rounding alone cannot make the
            // whole text too wide for its box.
            options.width = std::ceil (wholeWidth * share) + (share == 1.0f ? 1.0f : 0.0f);
            // Room for exactly the permitted number of lines at the full font height.
            options.height = style.fontHeight * (float) lines;
            options.maximumLines = lines;
            options.minimumHorizontalScale = fitting == Fitting::squash ? 0.7f : 1.0f;
            options.horizontal = text::Horizontal::centred;
            options.shrinkForLines = true;

            SCOPED_TRACE (std::string (t.name) + ", width " + std::to_string (share) + ", lines " + std::to_string (lines)
                          + ", fitting " + std::to_string ((int) fitting) + ": " + utf8 (s));
            auto fitted = layout.fit (s, style, options);

            // Fatal, because the checks after the loop read the last line.
            ASSERT_FALSE (fitted.lines.empty());
            EXPECT_LE ((int) fitted.lines.size(), lines);

            // The first character that no line has covered yet. It is carried from line to line,
            // so a word lost or repeated between two lines shows up as a wrong begin.
            int expectedBegin = 0;

            for (size_t l = 0; l < fitted.lines.size(); ++l)
            {
                auto& line = fitted.lines[l];
                SCOPED_TRACE ("line " + std::to_string (l));

                // Every word present: the lines hold the text in order, with only white space between them.
                while (expectedBegin < (int) s.size() && isSpace (s[(size_t) expectedBegin]))
                    ++expectedBegin;

                EXPECT_EQ (line.begin, expectedBegin);
                // Fatal, because the length end - begin goes to FriBidi below and must not be
                // negative.
                ASSERT_LE (line.begin, line.end);
                expectedBegin = line.end;

                // Every glyph's ink inside the box.
                for (auto& g : line.glyphs)
                {
                    auto ink = inkOf (g);

                    // Glyphs such as a space have no outline, so there is nothing to hold against
                    // the box.
                    if (ink.empty())
                        continue;

                    // One unit of tolerance on each side, since the bounds include control points
                    // that may lie outside the ink.
                    EXPECT_GE (ink.left, -1.0f);
                    EXPECT_LE (ink.right, options.width + 1.0f);
                    EXPECT_GE (ink.top, -1.0f);
                    EXPECT_LE (ink.bottom, options.height + 1.0f);
                }

                // The glyphs in the order the bidirectional algorithm gives for this line alone.
                auto positions = visualPositions (s, line.begin, line.end);
                int lastPosition = -1;

                for (auto& g : line.glyphs)
                {
                    // The glyphs of the ellipsis stand for no character and carry a negative
                    // cluster; their place is checked separately below.
                    if (g.cluster < 0)
                        continue;

                    // Fatal, because positions[] would insert a place of 0 for an unknown cluster
                    // and hide the mistake.
                    ASSERT_TRUE (positions.count (g.cluster)) << "cluster " << g.cluster << " is not on the line";
                    // Equal places are allowed: a base letter and its mark can be two glyphs of
                    // one cluster.
                    EXPECT_GE (positions[g.cluster], lastPosition) << "cluster " << g.cluster;
                    // Keeps the highest place so far, so one glyph out of order does not lower the
                    // bar for those after it.
                    lastPosition = std::max (lastPosition, positions[g.cluster]);
                }

                // The ellipsis only where text was left out, at the logical end: at the left for right-to-left.
                std::vector<float> textX, ellipsisX;

                for (auto& g : line.glyphs)
                    (g.cluster < 0 ? ellipsisX : textX).push_back (g.x);

                EXPECT_EQ (line.ellipsised, ! ellipsisX.empty());

                if (line.ellipsised)
                {
                    EXPECT_EQ (l + 1, fitted.lines.size());
                    // The ellipsis is three separate glyphs, not one.
                    EXPECT_EQ (ellipsisX.size(), 3u);

                    // A line may hold nothing but the ellipsis, and an empty range has no smallest
                    // or largest element to read.
                    if (! textX.empty())
                    {
                        auto [textLeft, textRight] = std::minmax_element (textX.begin(), textX.end());
                        auto [dotsLeft, dotsRight] = std::minmax_element (ellipsisX.begin(), ellipsisX.end());

                        if (line.rightToLeft)
                            EXPECT_LT (*dotsRight, *textLeft);
                        else
                            EXPECT_GT (*dotsLeft, *textRight);
                    }
                }

                // Lines break where Unicode allows: never inside a Latin word.
                if (l + 1 < fitted.lines.size())
                {
                    // If the next line begins right where this one ends, no white space was
                    // dropped between them, and only then can a word have been split. The test of
                    // line.end > 0 keeps the index from going below zero after an empty line.
                    auto next = fitted.lines[l + 1].begin;
                    EXPECT_FALSE (next == line.end && line.end > 0 && isLatinWordCharacter (s[(size_t) line.end - 1])
                                  && isLatinWordCharacter (s[(size_t) next]));
                }
            }

            // All of the text, unless the last line says that some was left out.
            if (! fitted.lines.back().ellipsised)
            {
                // White space at the end belongs to no line, so it is passed over before the
                // comparison with the size of the text.
                while (expectedBegin < (int) s.size() && isSpace (s[(size_t) expectedBegin]))
                    ++expectedBegin;

                EXPECT_EQ (expectedBegin, (int) s.size());
            }
            else
            {
                EXPECT_LT (fitted.lines.back().end, (int) s.size());
            }
        }
    }
}

// Checks which way of fitting is chosen, and with what numbers, for one box after another; then
// checks the exact places of glyphs in a text that simply fits.
TEST_F (TextLayoutTest, DecidesAsTheToolkitsFittedTextDoes)
{
    const std::u32string english = U"Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.";
    const auto whole = layout.widthOf (english, style);
    const auto ascent = layout.ascentOf (style);

    struct Case
    {
        const char* name;
        std::u32string text;
        // share is a part of the text's width at the fixture's font height of 15, not at the
        // fontHeight of the case. At 20 the text is about a third wider, so a share of 0.6 holds
        // only about 0.45 of it.
        float share, height, minimumScale, fontHeight;
        int maximumLines;
        bool shrink;
        text::Horizontal horizontal;
        int lines;                 // expected
        float expectedFontHeight, expectedScale;
        bool ellipsised;
    };

    // A share of 0.8 is above the minimum scale of 0.7, so squashing to 0.8 is enough; 0.5 is
    // below it, so the scale stops at 0.7 and the rest is cut. Two lines in a height of 30 get 15
    // each, so the font goes from 20 to 15; without shrinking, only one line of 20 fits. The last
    // case expects a single cut line although two are allowed and would fit in height.
    const Case cases[] =
    {
        { "fits: one line at its own size",       english, 1.2f, 30, 1.0f, 15, 1, true, text::Horizontal::centred, 1, 15, 1.0f, false },
        { "a little too wide: squashed",          english, 0.8f, 15, 0.7f, 15, 1, true, text::Horizontal::left, 1, 15, 0.8f, false },
        { "too wide to squash: squashed and cut", english, 0.5f, 15, 0.7f, 15, 1, true, text::Horizontal::left, 1, 15, 0.7f, true },
        { "two lines: the font shrinks to them",  english, 0.6f, 30, 1.0f, 20, 2, true, text::Horizontal::left, 2, 15, 1.0f, false },
        { "no shrinking: one line that fits",     english, 0.6f, 30, 1.0f, 20, 2, false, text::Horizontal::left, 1, 20, 1.0f, true },
        { "short text without spaces: one line",  U"インストールしてください", 0.5f, 30, 1.0f, 15, 2, true, text::Horizontal::left, 1, 15, 1.0f, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = style;
        s.fontHeight = c.fontHeight;
        text::FitOptions options;
        // Measured with the fixture's style and not with s, whose font height may differ.
        options.width = std::round (layout.widthOf (c.text, style) * c.share);
        options.height = c.height;
        options.maximumLines = c.maximumLines;
        options.minimumHorizontalScale = c.minimumScale;
        options.horizontal = c.horizontal;
        options.shrinkForLines = c.shrink;
        auto fitted = layout.fit (c.text, s, options);

        ASSERT_EQ ((int) fitted.lines.size(), c.lines);
        EXPECT_FLOAT_EQ (fitted.fontHeight, c.expectedFontHeight);
        // The width was rounded to a whole unit, so the scale can differ a little from the share.
        EXPECT_NEAR (fitted.horizontalScale, c.expectedScale, 0.02f);
        EXPECT_EQ (fitted.lines.back().ellipsised, c.ellipsised);

        // A line as wide as the box, when it was squashed.
        if (c.expectedScale < 1.0f && ! c.ellipsised)
        {
            EXPECT_NEAR (fitted.lines[0].right - fitted.lines[0].left, options.width, 0.5f);
        }
    }

    // Text that fits: where the unbroken line has it, centred, on the toolkit's baseline.
    text::FitOptions options;
    // A fifth wider than the text, so nothing has to be squashed, broken or cut, and a tenth of
    // the text's width is left free on each side.
    options.width = std::round (whole * 1.2f);
    options.height = 30;
    options.horizontal = text::Horizontal::centred;
    auto fitted = layout.fit (english, style, options);
    auto unbroken = layout.shapeLine (english, style);
    ASSERT_EQ (fitted.lines.size(), 1u);
    // Fatal, because the loop below walks both lists with one index.
    ASSERT_EQ (fitted.lines[0].glyphs.size(), unbroken.lines[0].glyphs.size());
    // A line of height 15 centred in 30 starts at 7.5, and the baseline lies the ascent below
    // that.
    EXPECT_FLOAT_EQ (fitted.lines[0].baseline, (30.0f - 15.0f) / 2 + ascent);

    // Centring may only shift the glyphs, all by half of the free width; the distances between
    // them have to stay those of the unbroken line.
    for (size_t i = 0; i < unbroken.lines[0].glyphs.size(); ++i)
        EXPECT_NEAR (fitted.lines[0].glyphs[i].x, unbroken.lines[0].glyphs[i].x + (options.width - whole) / 2, 1.0e-3f);
}

TEST_F (TextLayoutTest, JustifiesEveryLineButTheLast)
{
    text::FitOptions options;
    const std::u32string english = U"Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.";
    // Too narrow for one line but enough for two, so there is one line to stretch and a last one
    // to leave alone.
    options.width = std::round (layout.widthOf (english, style) * 0.6f);
    options.height = 30;
    options.maximumLines = 2;
    options.horizontal = text::Horizontal::justified;
    auto fitted = layout.fit (english, style, options);

    ASSERT_EQ (fitted.lines.size(), 2u);
    EXPECT_NEAR (fitted.lines[0].right, options.width, 0.01f);
    // More than 5 units short of the right edge, so the last line has plainly not been stretched;
    // it starts at the left edge instead.
    EXPECT_LT (fitted.lines[1].right, options.width - 5);
    EXPECT_FLOAT_EQ (fitted.lines[1].left, 0);
}

TEST_F (TextLayoutTest, StartsALineAtEachLineBreakAsFarAsTheBoxHolds)
{
    // The pairs are begin and end, with the end not included. In "Line one\nLine two" the break at
    // index 8 belongs to no line, so the second begins at 9.
    struct Case { std::u32string text; float height; std::vector<std::pair<int, int>> lines; bool ellipsised; };
    // "\r\n" counts as one break, so the next line begins at 10, and a break at the very end adds
    // no empty line. A break at the start does give an empty first line. A height of 30 holds two
    // lines of 15; where the second would be blank with more text beyond it, only the first is
    // kept, with an ellipsis.
    const Case cases[] =
    {
        { U"Line one\nLine two", 30, { { 0, 8 }, { 9, 17 } }, false },
        { U"Line one\r\nLine two\r\n", 30, { { 0, 8 }, { 10, 18 } }, false },
        { U"Line one\nLine two", 15, { { 0, 8 } }, true },
        { U"Line one\n\n\nLine four", 30, { { 0, 8 } }, true },
        { U"\nLine two", 30, { { 0, 0 }, { 1, 9 } }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (utf8 (c.text));
        // The third option is the same 1 in all the cases, so the different numbers of lines come
        // from the breaks and the height alone.
        auto fitted = layout.fit (c.text, style, { 300, c.height, 1 });
        std::vector<std::pair<int, int>> lines;

        for (auto& line : fitted.lines)
            lines.push_back ({ line.begin, line.end });

        EXPECT_EQ (lines, c.lines);
        ASSERT_FALSE (fitted.lines.empty());
        EXPECT_EQ (fitted.lines.back().ellipsised, c.ellipsised);
    }
}

//==============================================================================
TEST_F (TextLayoutTest, DrawsCombiningMarksWithTheirClusters)
{
    // A mark after a space is drawn on the space (between its neighbours), also
    // where the space begins or ends the text; a mark that begins the text is
    // drawn on a dotted circle. All inside the box.
    struct Case { const char* name; std::u32string text; int mark; };
    // mark is the index of the combining character. An index of 0 means that it has no base at
    // all, the one case that expects a dotted circle.
    const Case cases[] =
    {
        { "between words",    U"a \u0308b", 2 },
        { "at the start",     U" \u0308ab", 1 },
        { "at the end",       U"ab \u0308", 3 },
        { "alone at the start", U"\u0308ab", 0 },
    };

    text::FitOptions options;
    options.width = 100;
    options.height = 20;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto fitted = layout.fit (c.text, style, options);
        ASSERT_EQ (fitted.lines.size(), 1u);
        bool markDrawn = false, dottedCircle = false;

        for (auto& g : fitted.lines[0].glyphs)
        {
            auto ink = inkOf (g);

            if (! ink.empty())
            {
                EXPECT_GE (ink.left, -1.0f);
                EXPECT_LE (ink.right, options.width + 1.0f);
            }

            // Glyph numbers mean something only within their own face, so each glyph is compared
            // with the number its own face gives the mark. Asking for ink as well tells a drawn
            // mark from an empty glyph.
            markDrawn = markDrawn || (g.glyph == g.face->nominalGlyph (0x308) && ! ink.empty());
            dottedCircle = dottedCircle || g.glyph == g.face->nominalGlyph (0x25cc);
        }

        EXPECT_TRUE (markDrawn);
        EXPECT_EQ (dottedCircle, c.mark == 0);
    }
}

// The a alone could stay in "Verdana", but its mark could then not be placed on it, so the cluster
// has to change font as a unit while the b stays.
TEST_F (TextLayoutTest, MovesAClusterWholeToAFontThatHasAllOfIt)
{
    // "Verdana" has the a but not the enclosing circle; "Segoe UI Symbol" has both.
    const std::u32string text = U"a\u20ddb";
    // The test means something only if the first font really lacks the mark, so that is made sure
    // of before anything is laid out.
    ASSERT_FALSE (fonts.face ("Verdana")->hasGlyph (0x20dd));
    auto fitted = layout.fit (text, style, { 100, 20 });
    ASSERT_EQ (fitted.lines.size(), 1u);
    int inCluster = 0;

    for (auto& g : fitted.lines[0].glyphs)
    {
        // Glyph 0 is the one a font shows for a missing character.
        EXPECT_NE (g.glyph, 0u);
        // The a and the circle, at 0 and 1, form cluster 0; the b is cluster 2 and returns to the
        // style's own family.
        EXPECT_EQ (g.face, g.cluster == 0 ? fonts.face ("Segoe UI Symbol") : fonts.face ("Verdana")) << g.cluster;
        inCluster += g.cluster == 0 ? 1 : 0;
    }

    // The letter and the circle, each as a glyph of its own.
    EXPECT_EQ (inCluster, 2);
}

//==============================================================================
TEST_F (TextLayoutTest, LooksUpOnlyTheFontsThatLettersNeedAndEachOnce)
{
    // Breaks, tabs, controls and invisible formatting characters, some of which a font may lack.
    // None of them may set off a search through the fallback fonts.
    const std::u32string texts[] = { U"Line one\nLine two", U"Line one\r\nLine two", U"Tab\there", U"  spaced  ",
                                     U"zero\u200bwidth", U"control\u0001character", U"\u202bembedded\u202c", U"\t\n " };

    // The second pass shows that nothing is looked up again, and the narrow box makes the texts
    // break or be cut. That is 8 texts, 2 widths and 2 passes, 32 layouts in all, for one lookup.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& t : texts)
            for (auto width : { 400.0f, 30.0f })
                layout.fit (t, style, { width, 40, 2 });

    // Compares the whole map, so a lookup of any other family fails too. It has to come before any
    // call of fonts.face(), which goes through findFace and is counted as well.
    EXPECT_EQ (fonts.lookups, (std::map<std::string, int> { { "Verdana", 1 } }));

    // A family that is not installed is asked for once; the metrics come from the first Latin fallback.
    auto missing = style;
    missing.family = "Tahoma";
    // Two different texts, so that the second has to be laid out itself. The single lookup then
    // shows that the failed answer was remembered.
    layout.fit (U"one", missing, { 100, 20 });
    auto fitted = layout.fit (U"two", missing, { 100, 20 });
    EXPECT_EQ (fonts.lookups["Tahoma"], 1);
    EXPECT_EQ (fitted.lines.at (0).glyphs.at (0).face, fonts.face ("Segoe UI"));
}

// The same 漢 gets a different face depending on the interface language, and kana elsewhere in the
// text outweighs that language, even a Chinese one.
TEST_F (TextLayoutTest, ChoosesFontsByScriptWithEmojiAndJapaneseHan)
{
    struct Case { const char* name; const char* uiLanguage; std::u32string text; char32_t character; const char* family; };
    const Case cases[] =
    {
        { "emoji",                          "en",      U"🎧 AirPods", U'🎧', "Segoe UI Emoji" },
        { "Han alone in an English UI",     "en",      U"漢字", U'漢', "Microsoft YaHei UI" },
        { "Han with kana in an English UI", "en",      U"ひらがなと漢字", U'漢', "Yu Gothic UI" },
        { "Han alone in a Korean UI",       "ko",      U"漢字", U'漢', "Malgun Gothic" },
        { "Han with kana in a Chinese UI",  "zh-Hant", U"漢字のカタカナ", U'漢', "Yu Gothic UI" },
        { "Thai",                           "en",      U"ไม่พบ", U'ไ', "Leelawadee UI" },
        { "Devanagari",                     "en",      U"नहीं मिला", U'न', "Nirmala UI" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        chain.setUiLanguage (c.uiLanguage);
        // The English and the Korean case fit the same 漢字, so a layout kept from the first could
        // otherwise be returned for the second.
        layout.clearCache();
        auto fitted = layout.fit (c.text, style, { 400, 20 });
        // The index of the character serves as its cluster: 漢 in ひらがなと漢字 is at 5.
        auto* glyph = firstGlyphOf (fitted, (int) c.text.find (c.character));
        ASSERT_NE (glyph, nullptr);
        EXPECT_EQ (glyph->face, fonts.face (c.family));
        EXPECT_NE (glyph->glyph, 0u);
    }
}

// Builds an emoji font without a space using HarfBuzz's subsetter and puts it in place of the
// installed one, then looks at which face supplies the space.
TEST_F (TextLayoutTest, WhiteSpaceBesideAFallbackTakesAFaceThatHasIt)
{
    // The emoji font without its space: the space after the emoji is drawn
    // from the face after it, and one between two emoji from the metrics face.
    auto* blob = hb_blob_create_from_file_or_fail ("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf");
    ASSERT_NE (blob, nullptr);
    auto* face = hb_face_create (blob, 0);
    auto* input = hb_subset_input_create_or_fail();
    // The set names the characters to keep. It is filled with all that the font has, and then only
    // the space is taken out.
    hb_face_collect_unicodes (face, hb_subset_input_unicode_set (input));
    hb_set_del (hb_subset_input_unicode_set (input), ' ');
    auto* subset = hb_subset_or_fail (face, input);
    ASSERT_NE (subset, nullptr);
    auto* bytes = hb_face_reference_blob (subset);
    unsigned size = 0;
    auto* data = reinterpret_cast<const std::uint8_t*> (hb_blob_get_data (bytes, &size));
    // The bytes are copied into the vector here, because data points into the blob released next.
    // It also has to happen before the family is first used, as it replaces the face held for that
    // name.
    fonts.use ("Segoe UI Emoji", std::make_shared<const std::vector<std::uint8_t>> (data, data + size));
    hb_blob_destroy (bytes);
    hb_face_destroy (subset);
    hb_subset_input_destroy (input);
    hb_face_destroy (face);
    hb_blob_destroy (blob);
    // Makes sure that the subset did lose its space; otherwise the emoji face could rightly supply
    // it and the test would show nothing.
    ASSERT_FALSE (fonts.face ("Segoe UI Emoji")->hasGlyph (' '));

    for (const std::u32string text : { U"🎧 AirPods", U"🎧 🎧" })
    {
        SCOPED_TRACE (utf8 (text));
        auto fitted = layout.fit (text, style, { 400, 20 });
        // The emoji is a single char32_t, so the space is at index 1 in both texts.
        auto* space = firstGlyphOf (fitted, 1);
        ASSERT_NE (space, nullptr);
        EXPECT_EQ (space->face, fonts.face ("Verdana"));
        EXPECT_NE (space->glyph, 0u);
        EXPECT_EQ (firstGlyphOf (fitted, 0)->face, fonts.face ("Segoe UI Emoji"));
    }
}

TEST_F (TextLayoutTest, KeepsABoundedCacheOfFittedTexts)
{
    const std::u32string arabic = U"لم يتم العثور على الجهاز رقم ";

    // Three times as many distinct texts as the cache may hold, so it has to drop entries for most
    // of the run.
    for (int i = 0; i < (int) text::LineLayout::cacheEntries * 3; ++i)
    {
        std::u32string number;

        for (auto digit : std::to_string (i))
            number += (char32_t) (U'٠' + (digit - '0'));

        layout.fit (arabic + number, style, { 120, 30, 2 });
    }

    // Equal and not merely at most: the cache must stay full as well as bounded.
    EXPECT_EQ (layout.cachedTexts(), text::LineLayout::cacheEntries);

    // A text laid out again comes out the same.
    auto first = layout.fit (arabic, style, { 120, 30, 2 });
    auto again = layout.fit (arabic, style, { 120, 30, 2 });
    ASSERT_EQ (first.lines.size(), again.lines.size());
    EXPECT_EQ (first.lines[0].glyphs.size(), again.lines[0].glyphs.size());
    EXPECT_EQ (layout.cachedTexts(), text::LineLayout::cacheEntries);
}

// Asks the chain directly, without fonts or layout: first for the order of the leading families,
// then for the completeness of the whole list.
TEST (FallbackChain, TriesTheFamiliesOfTheScriptThenEveryOther)
{
    // first holds only the beginning of the expected list; what follows it may come in any order.
    struct Case { const char* uiLanguage; char32_t character; std::uint32_t script; bool kana; std::vector<std::string> first; };
    // The headphones are passed with the Latin script and still get the emoji font first, so the
    // character counts as well as the script; ⌘ tries the emoji font only third. For 漢 the
    // language decides, unless kana is true.
    const Case cases[] =
    {
        { "en",      U'a',  HB_SCRIPT_LATIN,    false, { "Segoe UI", "Microsoft YaHei UI" } },
        { "en",      U'🎧', HB_SCRIPT_LATIN,    false, { "Segoe UI Emoji", "Segoe UI Symbol" } },
        { "en",      U'⌘',  HB_SCRIPT_LATIN,    false, { "Segoe UI", "Segoe UI Symbol", "Segoe UI Emoji" } },
        { "en",      U'漢', HB_SCRIPT_HAN,      false, { "Microsoft YaHei UI", "Microsoft JhengHei UI" } },
        { "en",      U'漢', HB_SCRIPT_HAN,      true,  { "Yu Gothic UI", "Microsoft YaHei UI" } },
        { "ja",      U'漢', HB_SCRIPT_HAN,      false, { "Yu Gothic UI" } },
        { "zh-Hant", U'漢', HB_SCRIPT_HAN,      false, { "Microsoft JhengHei UI" } },
        { "ko",      U'漢', HB_SCRIPT_HAN,      false, { "Malgun Gothic" } },
        { "en",      U'ก',  HB_SCRIPT_THAI,     false, { "Leelawadee UI" } },
        { "en",      U'क',  HB_SCRIPT_DEVANAGARI, false, { "Nirmala UI" } },
    };
    // Kept in sorted order, because it is compared with a sorted list. A family that is missing,
    // added or listed twice makes the two differ.
    const std::vector<std::string> everyFamily = { "Leelawadee UI", "Malgun Gothic", "Microsoft JhengHei UI", "Microsoft YaHei UI",
                                                   "Nirmala UI", "Segoe UI", "Segoe UI Emoji", "Segoe UI Symbol", "Yu Gothic UI" };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.uiLanguage) + " " + utf8 (std::u32string (1, c.character)));
        text::FallbackChain chain (c.uiLanguage);
        auto families = chain.familiesFor (c.character, c.script, c.kana);
        // Fatal, because the next line takes that many elements from the front of the list.
        ASSERT_GE (families.size(), c.first.size());
        EXPECT_EQ (std::vector<std::string> (families.begin(), families.begin() + (std::ptrdiff_t) c.first.size()), c.first);

        // Sorted only after the order of the first families has been checked, since sorting
        // destroys it.
        std::sort (families.begin(), families.end());
        EXPECT_EQ (families, everyFamily);
    }
}
