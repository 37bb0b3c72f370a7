#pragma once

#include "FallbackChain.h"
#include "FontFace.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace text
{
    //==============================================================================
    /** Where the layout gets its faces. */
    class FontProvider
    {
    public:
        virtual ~FontProvider() = default;

        /** The face of an installed family and style; null when the family is
            not installed. The layout asks only for families that it needs for
            characters that draw ink, and only the first time: it keeps what it
            is given (the provider owns the faces and keeps them alive). */
        virtual const FontFace* findFace (const std::string& utf8Family, bool bold, bool italic) = 0;
    };

    enum class Horizontal { left, centred, right, justified };
    enum class Vertical   { top, centred, bottom };

    /** How a text is fitted into a box; the toolkit's drawFittedText decides
        the same way for a text that fits, so that its look stays. */
    struct FitOptions
    {
        float width = 0, height = 0;           // the box, pixels
        int maximumLines = 1;                  // 1: one line
        float minimumHorizontalScale = 1.0f;   // below 1: a wide line is squashed down to it before it is cut
        bool ellipsis = true;                  // a cut line ends in "..." at its logical end
        Horizontal horizontal = Horizontal::left;
        Vertical vertical = Vertical::centred;
        bool shrinkForLines = false;           // drawFittedText's rule: when the text takes several lines, the
                                               // font height goes down to box height / lines, not below 8 px
    };

    struct Style
    {
        std::string family;        // UTF-8
        bool bold = false, italic = false;
        float fontHeight = 15;     // pixels: ascent + descent of the metrics face
        float horizontalScale = 1;
    };

    /** One glyph, placed. */
    struct PlacedGlyph
    {
        const FontFace* face = nullptr;
        std::uint32_t glyph = 0;
        float x = 0, y = 0;            // pen position on the baseline, box pixels (y downwards)
        float scale = 1;               // pixels per font unit
        float horizontalScale = 1;     // 1 unless squashed (Style::horizontalScale included)
        int cluster = 0;               // index into the text of the first character it draws; -1 for the ellipsis
    };

    struct Line
    {
        std::vector<PlacedGlyph> glyphs;   // visual order, left to right
        int begin = 0, end = 0;            // the characters of the text it holds (logical, end exclusive)
        bool ellipsised = false;           // it ends in the ellipsis: the text was cut after `end`
        bool rightToLeft = false;          // its paragraph's direction
        float left = 0, right = 0;         // the pen's extent, box pixels
        float baseline = 0;
    };

    struct Layout
    {
        std::vector<Line> lines;
        float fontHeight = 0;        // after shrinkForLines
        float horizontalScale = 1;   // the smallest of its lines
    };

    //==============================================================================
    /**
        Lays text out from font bytes: each character to a face (the one asked
        for, then the fallback chain; clusters kept whole; whitespace and
        controls take their neighbours' face), bidirectional levels per
        paragraph (FriBiDi), line breaks where Unicode's rules allow them
        (LineBreaks.h), each line reordered on its own (rules L1-L4) and shaped
        per run (HarfBuzz).

        Not thread-safe: one thread at a time. The results of fit() and
        shapeLine() are kept in one cache of a fixed number of entries.
    */
    class LineLayout final
    {
    public:
        LineLayout (FontProvider&, FallbackChain&);
        ~LineLayout();

        /** The text on one unbroken line, unbounded: glyphs from x 0 on the
            baseline y 0 (hard line breaks draw nothing). */
        Layout shapeLine (const std::u32string&, const Style&);

        /** The text fitted into the box (0, 0, width, height). Hard line
            breaks (\n, \r\n, \r, and the other mandatory breaks: U+000B,
            U+000C, U+0085, U+2028, U+2029) start new lines. */
        Layout fit (const std::u32string&, const Style&, const FitOptions&);

        /** The face whose metrics a style's lines take: the family's, or when
            it is not installed, the first installed Latin fallback's; null
            when there is none. */
        const FontFace* metricsFaceOf (const Style&);
        /** Pixels, of the metrics face. */
        float ascentOf (const Style&);
        float widthOf (const std::u32string&, const Style&);

        /** Empties the cache of laid-out texts. */
        void clearCache();
        /** The number of laid-out texts in the cache: at most cacheEntries. */
        size_t cachedTexts() const;

        static constexpr size_t cacheEntries = 256;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
