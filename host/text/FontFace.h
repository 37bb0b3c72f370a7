#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace text
{
    /** The bytes of a font file or collection, shared by the faces made from it. */
    using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    /** Receives a glyph's outline; y grows downwards. */
    struct OutlineSink
    {
        virtual ~OutlineSink() = default;
        virtual void moveTo (float x, float y) = 0;
        virtual void lineTo (float x, float y) = 0;
        virtual void quadTo (float cx, float cy, float x, float y) = 0;
        virtual void cubicTo (float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
        virtual void closePath() = 0;
    };

    //==============================================================================
    /**
        One face of a font's bytes, ready for shaping: HarfBuzz's blob, face and
        font, owned here. Its metrics are in font units, as Windows measures them.
    */
    class FontFace final
    {
    public:
        /** Null when the bytes hold no face with glyphs at that index. */
        static std::unique_ptr<FontFace> create (FontBytes, unsigned faceIndex);

        /** The number of faces in the bytes: 1 for a plain font file. */
        static unsigned countFaces (const FontBytes&);

        ~FontFace();

        /** True when the name table gives this family (name ids 1 and 16, any
            language, case-insensitive for ASCII letters). */
        bool namesFamily (const std::string& utf8Family) const;

        /** True when the character map has a glyph for the character. */
        bool hasGlyph (char32_t) const;
        /** The character map's glyph; 0 for none. */
        std::uint32_t nominalGlyph (char32_t) const;

        float unitsPerEm() const    { return upem; }
        /** The Windows (clipping) ascent, else the hhea ascender. */
        float ascent() const        { return ascentUnits; }
        /** Ascent plus descent as Windows measures them: the toolkit's font height. */
        float height() const        { return heightUnits; }

        /** Adds a glyph's outline with its origin at (x, y), scaled by `scale`
            (pixels per font unit) and horizontally by `horizontalScale` too. */
        void addOutline (std::uint32_t glyph, float x, float y, float scale, float horizontalScale, OutlineSink&) const;

        /** The face's HarfBuzz font, scaled to font units (for the layout). */
        hb_font_t* getFont() const  { return font.get(); }

    private:
        struct Deleter
        {
            void operator() (hb_blob_t*) const;
            void operator() (hb_face_t*) const;
            void operator() (hb_font_t*) const;
        };

        FontFace() = default;

        std::unique_ptr<hb_blob_t, Deleter> blob;
        std::unique_ptr<hb_face_t, Deleter> face;
        std::unique_ptr<hb_font_t, Deleter> font;
        float upem = 1000, ascentUnits = 800, heightUnits = 1000;
    };
}
