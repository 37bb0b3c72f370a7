/*
 * Wraps one face of a font in HarfBuzz objects and answers what the layout asks of it: glyphs,
 * vertical metrics, family names and outlines. blobOf turns the shared bytes into a blob, which
 * create hands to the face, and the face to the font. After create has returned, the methods here
 * are const and leave the face as it is. Outlines travel from HarfBuzz's draw callbacks through a
 * DrawTarget, which maps font units to the caller's coordinates, into the caller's OutlineSink.
 */
#include "FontFace.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace text
{
    namespace
    {
        hb_blob_t* blobOf (const FontBytes& bytes)
        {
            // Null or empty bytes give HarfBuzz's empty blob, and a face made from that has no
            // glyphs, so create returns null for them.
            if (bytes == nullptr || bytes->empty())
                return hb_blob_get_empty();

            // The blob keeps its own reference to the bytes.
            return hb_blob_create (reinterpret_cast<const char*> (bytes->data()), (unsigned) bytes->size(),
                                   HB_MEMORY_MODE_READONLY, new FontBytes (bytes),
                                   [] (void* p) { delete static_cast<FontBytes*> (p); });
        }

        char32_t lowerAscii (char32_t c)   { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

        std::u32string decodeUtf8 (const std::string& s)
        {
            // A HarfBuzz buffer that has not been shaped holds the decoded characters in
            // `codepoint`, so it serves as the UTF-8 decoder. The infos belong to the buffer,
            // hence the copy before it is destroyed.
            std::u32string out;
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf8 (buffer, s.data(), (int) s.size(), 0, (int) s.size());
            unsigned n = 0;
            auto* infos = hb_buffer_get_glyph_infos (buffer, &n);

            for (unsigned i = 0; i < n; ++i)
                out += (char32_t) infos[i].codepoint;

            hb_buffer_destroy (buffer);
            return out;
        }

        struct DrawTarget
        {
            OutlineSink& sink;
            float x, y, scaleX, scaleY;

            float px (float fx) const   { return x + fx * scaleX; }
            // Font units grow upwards and the sink's y downwards, so y is subtracted: with y = 20
            // and scaleY = 0.01, a point 700 units up lands at 13.
            float py (float fy) const   { return y - fy * scaleY; }
        };

        hb_draw_funcs_t* drawFuncs()
        {
            // Built on first use and shared by the faces: the callbacks hold no state and find
            // their target and sink through `d`.
            static hb_draw_funcs_t* const funcs = []
            {
                auto* f = hb_draw_funcs_create();

                hb_draw_funcs_set_move_to_func (f, [] (hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*)
                {
                    auto& t = *static_cast<DrawTarget*> (d);
                    t.sink.moveTo (t.px (x), t.py (y));
                }, nullptr, nullptr);

                hb_draw_funcs_set_line_to_func (f, [] (hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*)
                {
                    auto& t = *static_cast<DrawTarget*> (d);
                    t.sink.lineTo (t.px (x), t.py (y));
                }, nullptr, nullptr);

                hb_draw_funcs_set_quadratic_to_func (f, [] (hb_draw_funcs_t*, void* d, hb_draw_state_t*,
                                                            float cx, float cy, float x, float y, void*)
                {
                    auto& t = *static_cast<DrawTarget*> (d);
                    t.sink.quadTo (t.px (cx), t.py (cy), t.px (x), t.py (y));
                }, nullptr, nullptr);

                hb_draw_funcs_set_cubic_to_func (f, [] (hb_draw_funcs_t*, void* d, hb_draw_state_t*,
                                                        float c1x, float c1y, float c2x, float c2y, float x, float y, void*)
                {
                    auto& t = *static_cast<DrawTarget*> (d);
                    t.sink.cubicTo (t.px (c1x), t.py (c1y), t.px (c2x), t.py (c2y), t.px (x), t.py (y));
                }, nullptr, nullptr);

                hb_draw_funcs_set_close_path_func (f, [] (hb_draw_funcs_t*, void* d, hb_draw_state_t*, void*)
                {
                    static_cast<DrawTarget*> (d)->sink.closePath();
                }, nullptr, nullptr);

                hb_draw_funcs_make_immutable (f);
                return f;
            }();

            return funcs;
        }
    }

    void FontFace::Deleter::operator() (hb_blob_t* b) const   { hb_blob_destroy (b); }
    void FontFace::Deleter::operator() (hb_face_t* f) const   { hb_face_destroy (f); }
    void FontFace::Deleter::operator() (hb_font_t* f) const   { hb_font_destroy (f); }

    FontFace::~FontFace() = default;

    unsigned FontFace::countFaces (const FontBytes& bytes)
    {
        std::unique_ptr<hb_blob_t, Deleter> blob (blobOf (bytes));
        return hb_face_count (blob.get());
    }

    std::unique_ptr<FontFace> FontFace::create (FontBytes bytes, unsigned faceIndex)
    {
        std::unique_ptr<FontFace> f (new FontFace());
        f->blob.reset (blobOf (bytes));
        f->face.reset (hb_face_create (f->blob.get(), faceIndex));

        // HarfBuzz hands back a face object even for unusable bytes or an index out of range, so
        // failure shows as a glyph count of zero.
        if (hb_face_get_glyph_count (f->face.get()) == 0)
            return nullptr;

        f->font.reset (hb_font_create (f->face.get()));
        f->upem = (float) std::max (1u, hb_face_get_upem (f->face.get()));
        // With the scale equal to the units per em, the positions HarfBuzz reports are font units,
        // which LineLayout relies on when it divides by unitsPerEm().
        hb_font_set_scale (f->font.get(), (int) f->upem, (int) f->upem);

        // The toolkit's font height is the Windows ascent plus descent.
        hb_position_t ascent = 0, descent = 0;

        // When either metric is missing, or the two add up to nothing, both are replaced, so
        // ascent and descent come from the same source.
        if (! hb_ot_metrics_get_position (f->font.get(), HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent)
             || ! hb_ot_metrics_get_position (f->font.get(), HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &descent)
             || ascent + std::abs (descent) <= 0)
        {
            hb_font_extents_t extents {};
            hb_font_get_h_extents (f->font.get(), &extents);
            ascent = extents.ascender;
            descent = extents.descender;
        }

        f->ascentUnits = (float) ascent;
        // The descent may come with either sign: an ascent of 1900 with 500 or -500 gives 2400.
        // The minimum of 1 matters because the layout divides by the height.
        f->heightUnits = std::max (1.0f, (float) ascent + std::abs ((float) descent));
        return f;
    }

    bool FontFace::namesFamily (const std::string& utf8Family) const
    {
        const auto wanted = decodeUtf8 (utf8Family);
        unsigned count = 0;
        auto* entries = hb_ot_name_list_names (face.get(), &count);

        for (unsigned i = 0; i < count; ++i)
        {
            if (entries[i].name_id != HB_OT_NAME_ID_FONT_FAMILY && entries[i].name_id != HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY)
                continue;

            uint32_t name[128] = {};
            unsigned size = 128;
            hb_ot_name_get_utf32 (face.get(), entries[i].name_id, entries[i].language, &size, name);

            // `size` went in as the capacity and came back as the characters written, without the
            // terminator. Comparing the lengths first keeps std::equal inside the name.
            if (size == wanted.size()
                 && std::equal (wanted.begin(), wanted.end(), name,
                                [] (char32_t a, uint32_t b) { return lowerAscii (a) == lowerAscii ((char32_t) b); }))
                return true;
        }

        return false;
    }

    std::uint32_t FontFace::nominalGlyph (char32_t c) const
    {
        hb_codepoint_t glyph = 0;
        // Glyph 0 is the font's "not defined" glyph, so a character mapped to it counts as missing
        // too.
        return hb_font_get_nominal_glyph (font.get(), (hb_codepoint_t) c, &glyph) ? glyph : 0;
    }

    bool FontFace::hasGlyph (char32_t c) const
    {
        return nominalGlyph (c) != 0;
    }

    void FontFace::addOutline (std::uint32_t glyph, float x, float y, float scale, float horizontalScale, OutlineSink& sink) const
    {
        // The horizontal scale acts on x alone: with scale 0.01 and horizontalScale 0.8, 500 units
        // become 4 across but 5 upwards.
        DrawTarget target { sink, x, y, scale * horizontalScale, scale };
        hb_font_get_glyph_shape (font.get(), glyph, drawFuncs(), &target);
    }
}
