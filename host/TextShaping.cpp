#include "TextShaping.h"

#include <windows.h>

#include <fribidi.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

namespace
{
    // The families of a stock Windows 10/11 that the text falls back to.
    const char* const segoeUI    = "Segoe UI";
    const char* const yuGothic   = "Yu Gothic UI";
    const char* const yaHei      = "Microsoft YaHei UI";
    const char* const jhengHei   = "Microsoft JhengHei UI";
    const char* const malgun     = "Malgun Gothic";
    const char* const leelawadee = "Leelawadee UI";
    const char* const nirmala    = "Nirmala UI";

    /** The CJK families in the order a UI language prefers them. */
    juce::StringArray cjkFamilies (const juce::String& uiLanguage)
    {
        if (uiLanguage == "ja")       return { yuGothic, yaHei, jhengHei, malgun };
        if (uiLanguage == "zh-Hant")  return { jhengHei, yaHei, yuGothic, malgun };
        if (uiLanguage == "ko")       return { malgun, yaHei, jhengHei, yuGothic };
        return { yaHei, jhengHei, yuGothic, malgun };
    }

    /** The families tried for a script, in order; every family comes last in
        the UI language's order, so that a character any of them has is found. */
    juce::StringArray familiesForScript (hb_script_t script, const juce::String& uiLanguage)
    {
        auto cjk = cjkFamilies (uiLanguage);
        juce::StringArray chain;

        switch (script)
        {
            case HB_SCRIPT_HAN:         break;
            case HB_SCRIPT_HIRAGANA:
            case HB_SCRIPT_KATAKANA:    chain.add (yuGothic); break;
            case HB_SCRIPT_HANGUL:      chain.add (malgun); break;
            case HB_SCRIPT_BOPOMOFO:    chain.add (jhengHei); break;
            case HB_SCRIPT_THAI:        chain.add (leelawadee); break;
            case HB_SCRIPT_DEVANAGARI:  chain.add (nirmala); break;
            default:                    chain.add (segoeUI); break;
        }

        chain.addArray (cjk);

        for (auto* family : { segoeUI, leelawadee, nirmala })
            chain.addIfNotAlreadyThere (family);

        chain.removeDuplicates (false);
        return chain;
    }

    bool takesScriptFromNeighbours (hb_script_t script)
    {
        return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
    }

    /** Characters that belong with the one before them whatever their font. */
    bool staysWithPrevious (hb_script_t script, juce::juce_wchar c)
    {
        return script == HB_SCRIPT_INHERITED || c == 0x200c || c == 0x200d
            || (c >= 0xfe00 && c <= 0xfe0f);
    }

    juce::uint16 readBig16 (const void* p)
    {
        auto b = static_cast<const juce::uint8*> (p);
        return (juce::uint16) ((b[0] << 8) | b[1]);
    }

    juce::uint32 readBig32 (const void* p)
    {
        auto b = static_cast<const juce::uint8*> (p);
        return ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | b[3];
    }

    /** True when the face's name table lists the family (in any language). */
    bool faceIsOfFamily (hb_face_t* face, const juce::String& family)
    {
        unsigned count = 0;
        auto* entries = hb_ot_name_list_names (face, &count);

        for (unsigned i = 0; i < count; ++i)
        {
            if (entries[i].name_id != HB_OT_NAME_ID_FONT_FAMILY && entries[i].name_id != HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY)
                continue;

            uint16_t text[128] = {};
            unsigned size = (unsigned) juce::numElementsInArray (text);
            hb_ot_name_get_utf16 (face, entries[i].name_id, entries[i].language, &size, text);

            if (family.equalsIgnoreCase (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)))))
                return true;
        }

        return false;
    }

    //==============================================================================
    /** The bytes of the font that Windows selects for a family, and the index
        of the selected face when the file is a collection. */
    struct SystemFont
    {
        juce::MemoryBlock bytes;
        unsigned index = 0;
        bool isCollection = false;
        juce::MemoryBlock tableDirectory;   // of the selected face, as GetFontData gives it
    };

    SystemFont readSystemFont (const juce::String& family, bool bold, bool italic)
    {
        SystemFont result;
        auto dc = CreateCompatibleDC (nullptr);

        LOGFONTW lf {};
        lf.lfHeight = -2048;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (BYTE) (italic ? TRUE : FALSE);
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = ANTIALIASED_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        family.copyToUTF16 (lf.lfFaceName, sizeof (lf.lfFaceName));

        auto font = CreateFontIndirectW (&lf);
        auto previous = SelectObject (dc, font);

        // GetFontData with the tag 'ttcf' gives the whole collection when the
        // face comes from one; otherwise the face's own file.
        constexpr DWORD collectionTag = 0x66637474;
        auto collectionSize = GetFontData (dc, collectionTag, 0, nullptr, 0);

        if (collectionSize != GDI_ERROR && collectionSize > 12)
        {
            result.bytes.setSize (collectionSize);

            if (GetFontData (dc, collectionTag, 0, result.bytes.getData(), collectionSize) == collectionSize
                 && readBig32 (result.bytes.getData()) == 0x74746366)
            {
                result.isCollection = true;

                juce::uint8 header[12] = {};

                if (GetFontData (dc, 0, 0, header, sizeof (header)) == sizeof (header))
                {
                    auto directorySize = (DWORD) (12 + 16 * readBig16 (header + 4));
                    result.tableDirectory.setSize (directorySize);

                    if (GetFontData (dc, 0, 0, result.tableDirectory.getData(), directorySize) != directorySize)
                        result.tableDirectory.reset();
                }
            }
            else
            {
                result.bytes.reset();
            }
        }

        if (! result.isCollection)
        {
            auto size = GetFontData (dc, 0, 0, nullptr, 0);

            if (size != GDI_ERROR && size > 0)
            {
                result.bytes.setSize (size);

                if (GetFontData (dc, 0, 0, result.bytes.getData(), size) != size)
                    result.bytes.reset();
            }
        }

        SelectObject (dc, previous);
        DeleteObject (font);
        DeleteDC (dc);
        return result;
    }

    /** The face of a collection whose table directory is the selected face's. */
    int findFaceByDirectory (const SystemFont& font)
    {
        auto* data = static_cast<const juce::uint8*> (font.bytes.getData());
        auto size = font.bytes.getSize();
        auto directorySize = font.tableDirectory.getSize();

        if (directorySize == 0 || size < 12)
            return -1;

        auto count = readBig32 (data + 8);

        for (juce::uint32 i = 0; i < count && 12 + 4 * (size_t) i + 4 <= size; ++i)
        {
            auto offset = readBig32 (data + 12 + 4 * i);

            if (offset + directorySize <= size && std::memcmp (data + offset, font.tableDirectory.getData(), directorySize) == 0)
                return (int) i;
        }

        return -1;
    }

    //==============================================================================
    struct DrawTarget
    {
        juce::Path* path;
        float scale, x, y;

        juce::Point<float> at (float fx, float fy) const   { return { x + fx * scale, y - fy * scale }; }
    };

    hb_draw_funcs_t* createDrawFuncs()
    {
        auto* funcs = hb_draw_funcs_create();

        hb_draw_funcs_set_move_to_func (funcs, [] (hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*)
        {
            auto& t = *static_cast<DrawTarget*> (data);
            t.path->startNewSubPath (t.at (x, y));
        }, nullptr, nullptr);

        hb_draw_funcs_set_line_to_func (funcs, [] (hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*)
        {
            auto& t = *static_cast<DrawTarget*> (data);
            t.path->lineTo (t.at (x, y));
        }, nullptr, nullptr);

        hb_draw_funcs_set_quadratic_to_func (funcs, [] (hb_draw_funcs_t*, void* data, hb_draw_state_t*,
                                                        float cx, float cy, float x, float y, void*)
        {
            auto& t = *static_cast<DrawTarget*> (data);
            t.path->quadraticTo (t.at (cx, cy), t.at (x, y));
        }, nullptr, nullptr);

        hb_draw_funcs_set_cubic_to_func (funcs, [] (hb_draw_funcs_t*, void* data, hb_draw_state_t*,
                                                    float c1x, float c1y, float c2x, float c2y, float x, float y, void*)
        {
            auto& t = *static_cast<DrawTarget*> (data);
            t.path->cubicTo (t.at (c1x, c1y), t.at (c2x, c2y), t.at (x, y));
        }, nullptr, nullptr);

        hb_draw_funcs_set_close_path_func (funcs, [] (hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*)
        {
            static_cast<DrawTarget*> (data)->path->closeSubPath();
        }, nullptr, nullptr);

        hb_draw_funcs_make_immutable (funcs);
        return funcs;
    }
}

//==============================================================================
struct TextShaper::Impl
{
    /** One face of a family and style, loaded from the system on first use. */
    struct Face
    {
        juce::String family;
        bool bold = false, italic = false, installed = false;
        juce::MemoryBlock bytes;
        hb_blob_t* blob = nullptr;
        hb_face_t* face = nullptr;
        hb_font_t* font = nullptr;
        float unitsPerEm = 1000.0f, ascent = 800.0f, height = 1000.0f;   // in font units

        ~Face()
        {
            hb_font_destroy (font);
            hb_face_destroy (face);
            hb_blob_destroy (blob);
        }
    };

    Impl() : drawFuncs (createDrawFuncs()) {}
    ~Impl() { hb_draw_funcs_destroy (drawFuncs); }

    int findFace (const juce::String& family, bool bold, bool italic)
    {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i]->bold == bold && faces[i]->italic == italic && faces[i]->family.equalsIgnoreCase (family))
                return (int) i;

        auto face = std::make_unique<Face>();
        face->family = family;
        face->bold = bold;
        face->italic = italic;
        load (*face);
        faces.push_back (std::move (face));
        return (int) faces.size() - 1;
    }

    void load (Face& f)
    {
        auto system = readSystemFont (f.family, f.bold, f.italic);

        if (system.bytes.isEmpty())
            return;

        auto index = system.isCollection ? findFaceByDirectory (system) : 0;

        f.bytes.swapWith (system.bytes);
        f.blob = hb_blob_create (static_cast<const char*> (f.bytes.getData()), (unsigned) f.bytes.getSize(),
                                 HB_MEMORY_MODE_READONLY, nullptr, nullptr);

        // Without a matching directory, the collection's face of that family.
        if (index < 0)
        {
            index = 0;

            for (unsigned i = 0, n = hb_face_count (f.blob); i < n; ++i)
            {
                auto* candidate = hb_face_create (f.blob, i);
                auto matches = faceIsOfFamily (candidate, f.family);
                hb_face_destroy (candidate);

                if (matches)
                {
                    index = (int) i;
                    break;
                }
            }
        }

        f.face = hb_face_create (f.blob, (unsigned) index);

        // Windows gives another family for one it lacks: that one is not installed.
        f.installed = hb_face_get_glyph_count (f.face) > 0 && faceIsOfFamily (f.face, f.family);

        f.font = hb_font_create (f.face);
        f.unitsPerEm = (float) juce::jmax (1u, hb_face_get_upem (f.face));
        hb_font_set_scale (f.font, (int) f.unitsPerEm, (int) f.unitsPerEm);

        // The toolkit's font height is the Windows ascent plus descent.
        hb_position_t ascent = 0, descent = 0;

        if (! hb_ot_metrics_get_position (f.font, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent)
             || ! hb_ot_metrics_get_position (f.font, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &descent)
             || ascent + std::abs (descent) <= 0)
        {
            hb_font_extents_t extents {};
            hb_font_get_h_extents (f.font, &extents);
            ascent = extents.ascender;
            descent = extents.descender;
        }

        f.ascent = (float) ascent;
        f.height = juce::jmax (1.0f, (float) ascent + std::abs ((float) descent));
    }

    bool covers (int face, juce::juce_wchar c) const
    {
        hb_codepoint_t glyph = 0;
        return face >= 0 && faces[(size_t) face]->installed
            && hb_font_get_nominal_glyph (faces[(size_t) face]->font, (hb_codepoint_t) c, &glyph) && glyph != 0;
    }

    /** The face whose metrics stand for a family: its own, or when it is not
        installed, the first installed fallback's. */
    int metricsFace (const juce::String& family, bool bold, bool italic)
    {
        auto primary = findFace (family, bold, italic);

        if (faces[(size_t) primary]->installed)
            return primary;

        for (auto& fallback : familiesForScript (HB_SCRIPT_LATIN, uiLanguage))
        {
            auto f = findFace (fallback, bold, italic);

            if (faces[(size_t) f]->installed)
                return f;
        }

        return primary;
    }

    static bool isBold (const juce::String& style)     { return style.containsIgnoreCase ("Bold"); }
    static bool isItalic (const juce::String& style)   { return style.containsIgnoreCase ("Italic") || style.containsIgnoreCase ("Oblique"); }

    Line shape (const juce::String& text, const juce::String& family, const juce::String& style)
    {
        Line line;
        const auto bold = isBold (style), italic = isItalic (style);

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
            line.characters.push_back (t.getAndAdvance());

        const auto n = line.characters.size();
        line.faceOfCharacter.assign (n, -1);
        line.levels.assign (n, 0);

        if (n == 0)
            return line;

        const auto metrics = faces[(size_t) metricsFace (family, bold, italic)].get();
        const auto emSize = metrics->unitsPerEm / metrics->height;

        // Scripts; characters common to several take the script around them.
        auto* unicode = hb_unicode_funcs_get_default();
        std::vector<hb_script_t> ownScripts (n), scripts (n);

        for (size_t i = 0; i < n; ++i)
            ownScripts[i] = scripts[i] = hb_unicode_script (unicode, (hb_codepoint_t) line.characters[i]);

        auto lastStrong = HB_SCRIPT_INVALID;

        for (size_t i = 0; i < n; ++i)
        {
            if (! takesScriptFromNeighbours (scripts[i]))
                lastStrong = scripts[i];
            else if (lastStrong != HB_SCRIPT_INVALID)
                scripts[i] = lastStrong;
        }

        auto nextStrong = HB_SCRIPT_LATIN;

        for (size_t i = n; i-- > 0;)
        {
            if (! takesScriptFromNeighbours (scripts[i]))
                nextStrong = scripts[i];
            else
                scripts[i] = nextStrong;
        }

        // A font for each character: the one asked for, then its script's chain.
        const auto primary = findFace (family, bold, italic);

        for (size_t i = 0; i < n; ++i)
        {
            auto c = line.characters[i];

            if (i > 0 && staysWithPrevious (ownScripts[i], c) && covers (line.faceOfCharacter[i - 1], c))
            {
                line.faceOfCharacter[i] = line.faceOfCharacter[i - 1];
                continue;
            }

            if (covers (primary, c))
            {
                line.faceOfCharacter[i] = primary;
                continue;
            }

            for (auto& fallback : familiesForScript (scripts[i], uiLanguage))
            {
                auto f = findFace (fallback, bold, italic);

                if (covers (f, c))
                {
                    line.faceOfCharacter[i] = f;
                    break;
                }
            }
        }

        // The bidirectional levels.
        std::vector<FriBidiChar> chars (line.characters.begin(), line.characters.end());
        std::vector<FriBidiCharType> types (n);
        std::vector<FriBidiBracketType> brackets (n);
        std::vector<FriBidiLevel> levels (n, 0);
        fribidi_get_bidi_types (chars.data(), (FriBidiStrIndex) n, types.data());
        fribidi_get_bracket_types (chars.data(), (FriBidiStrIndex) n, types.data(), brackets.data());
        FriBidiParType direction = FRIBIDI_PAR_ON;

        if (fribidi_get_par_embedding_levels_ex (types.data(), brackets.data(), (FriBidiStrIndex) n,
                                                 &direction, levels.data()) == 0)
            std::fill (levels.begin(), levels.end(), (FriBidiLevel) 0);

        // Trailing white space takes the paragraph's level.
        const auto baseLevel = (FriBidiLevel) (FRIBIDI_IS_RTL (direction) ? 1 : 0);

        for (size_t i = n; i-- > 0 && juce::CharacterFunctions::isWhitespace (line.characters[i]);)
            levels[i] = baseLevel;

        for (size_t i = 0; i < n; ++i)
            line.levels[i] = (juce::uint8) levels[i];

        // Runs of one face, script and level, shaped each on its own.
        struct Run
        {
            size_t start, length;
            int face;
            int level;
            std::vector<Glyph> glyphs;
        };

        // A character no font has is shaped in the metrics face (its missing glyph).
        std::vector<Run> runs;

        for (size_t i = 0; i < n;)
        {
            auto face = line.faceOfCharacter[i] >= 0 ? line.faceOfCharacter[i] : indexOf (metrics);
            auto j = i + 1;

            while (j < n && (line.faceOfCharacter[j] >= 0 ? line.faceOfCharacter[j] : indexOf (metrics)) == face
                   && scripts[j] == scripts[i] && levels[j] == levels[i])
                ++j;

            runs.push_back ({ i, j - i, face, (int) levels[i], {} });
            i = j;
        }

        auto* buffer = hb_buffer_create();
        auto language = hb_language_from_string (uiLanguage.toRawUTF8(), -1);

        for (auto& run : runs)
        {
            auto& face = *faces[(size_t) run.face];

            if (face.font == nullptr)
                continue;

            hb_buffer_clear_contents (buffer);
            hb_buffer_add_utf32 (buffer, reinterpret_cast<const uint32_t*> (chars.data()), (int) n,
                                 (unsigned) run.start, (int) run.length);
            hb_buffer_set_direction (buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script (buffer, scripts[run.start]);

            if (uiLanguage.isNotEmpty())
                hb_buffer_set_language (buffer, language);

            hb_shape (face.font, buffer, nullptr, 0);

            unsigned count = 0;
            auto* infos = hb_buffer_get_glyph_infos (buffer, &count);
            auto* positions = hb_buffer_get_glyph_positions (buffer, &count);
            const auto scale = emSize / face.unitsPerEm;

            for (unsigned g = 0; g < count; ++g)
            {
                Glyph glyph;
                glyph.face = run.face;
                glyph.glyph = infos[g].codepoint;
                glyph.cluster = (int) infos[g].cluster;
                glyph.x = (float) positions[g].x_offset * scale;
                glyph.y = -(float) positions[g].y_offset * scale;
                glyph.advance = (float) positions[g].x_advance * scale;
                run.glyphs.push_back (glyph);
            }
        }

        hb_buffer_destroy (buffer);

        // The runs in visual order (rule L2: from the highest level down to
        // the lowest odd one, every sequence at that level or above is reversed).
        int highest = 0, lowestOdd = 255;

        for (auto& run : runs)
        {
            highest = juce::jmax (highest, run.level);

            if ((run.level & 1) != 0)
                lowestOdd = juce::jmin (lowestOdd, run.level);
        }

        for (int level = highest; level >= lowestOdd && level > 0; --level)
        {
            for (size_t i = 0; i < runs.size();)
            {
                if (runs[i].level < level)
                {
                    ++i;
                    continue;
                }

                auto j = i;

                while (j < runs.size() && runs[j].level >= level)
                    ++j;

                std::reverse (runs.begin() + (std::ptrdiff_t) i, runs.begin() + (std::ptrdiff_t) j);
                i = j;
            }
        }

        float x = 0;

        for (auto& run : runs)
        {
            for (auto& glyph : run.glyphs)
            {
                glyph.x += x;
                x += glyph.advance;
                line.glyphs.push_back (glyph);
            }
        }

        line.width = x;
        return line;
    }

    int indexOf (const Face* face) const
    {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].get() == face)
                return (int) i;

        return -1;
    }

    struct GlyphGroup
    {
        juce::String family, style;
        std::vector<Glyph> glyphs;
    };

    std::vector<std::unique_ptr<Face>> faces;
    std::vector<GlyphGroup> groups { GlyphGroup {} };     // group 0: nothing to draw
    std::map<std::string, int> groupNumbers;
    juce::String uiLanguage;
    hb_draw_funcs_t* drawFuncs = nullptr;
    juce::CriticalSection lock;
};

//==============================================================================
TextShaper::TextShaper() : impl (std::make_unique<Impl>()) {}
TextShaper::~TextShaper() = default;

TextShaper& TextShaper::getInstance()
{
    static TextShaper shaper;
    return shaper;
}

void TextShaper::setUiLanguage (const juce::String& languageCode)
{
    const juce::ScopedLock sl (impl->lock);
    impl->uiLanguage = languageCode;
}

juce::String TextShaper::getUiLanguage() const
{
    const juce::ScopedLock sl (impl->lock);
    return impl->uiLanguage;
}

TextShaper::Line TextShaper::shape (const juce::String& text, const juce::String& family, const juce::String& style)
{
    const juce::ScopedLock sl (impl->lock);
    return impl->shape (text, family, style);
}

float TextShaper::getAscent (const juce::String& family, const juce::String& style)
{
    const juce::ScopedLock sl (impl->lock);
    auto& face = *impl->faces[(size_t) impl->metricsFace (family, Impl::isBold (style), Impl::isItalic (style))];
    return face.ascent / face.height;
}

float TextShaper::getEmSize (const juce::String& family, const juce::String& style)
{
    const juce::ScopedLock sl (impl->lock);
    auto& face = *impl->faces[(size_t) impl->metricsFace (family, Impl::isBold (style), Impl::isItalic (style))];
    return face.unitsPerEm / face.height;
}

juce::String TextShaper::getFaceFamily (int face) const
{
    const juce::ScopedLock sl (impl->lock);
    return juce::isPositiveAndBelow (face, (int) impl->faces.size()) ? impl->faces[(size_t) face]->family : juce::String();
}

juce::uint32 TextShaper::getNominalGlyph (int face, juce::juce_wchar character) const
{
    const juce::ScopedLock sl (impl->lock);

    if (! juce::isPositiveAndBelow (face, (int) impl->faces.size()) || impl->faces[(size_t) face]->font == nullptr)
        return 0;

    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph (impl->faces[(size_t) face]->font, (hb_codepoint_t) character, &glyph) ? glyph : 0;
}

bool TextShaper::isFamilyInstalled (const juce::String& family)
{
    const juce::ScopedLock sl (impl->lock);
    return impl->faces[(size_t) impl->findFace (family, false, false)]->installed;
}

void TextShaper::addGlyphOutline (const Glyph& glyph, const juce::String& family, const juce::String& style, juce::Path& path)
{
    const juce::ScopedLock sl (impl->lock);

    if (! juce::isPositiveAndBelow (glyph.face, (int) impl->faces.size()))
        return;

    auto& face = *impl->faces[(size_t) glyph.face];

    if (face.font == nullptr)
        return;

    auto& metrics = *impl->faces[(size_t) impl->metricsFace (family, Impl::isBold (style), Impl::isItalic (style))];
    DrawTarget target { &path, metrics.unitsPerEm / metrics.height / face.unitsPerEm, glyph.x, glyph.y };
    hb_font_get_glyph_shape (face.font, glyph.glyph, impl->drawFuncs, &target);
}

int TextShaper::internGlyphGroup (const juce::String& family, const juce::String& style, std::vector<Glyph>&& glyphs)
{
    if (glyphs.empty())
        return 0;

    auto key = (family + "|" + style + "|").toStdString();

    for (auto& glyph : glyphs)
        key += std::to_string (glyph.face) + ':' + std::to_string (glyph.glyph) + ':'
             + std::to_string (juce::roundToInt (glyph.x * 65536.0f)) + ':'
             + std::to_string (juce::roundToInt (glyph.y * 65536.0f)) + ';';

    const juce::ScopedLock sl (impl->lock);
    auto found = impl->groupNumbers.find (key);

    if (found != impl->groupNumbers.end())
        return found->second;

    auto number = (int) impl->groups.size();
    impl->groups.push_back ({ family, style, std::move (glyphs) });
    impl->groupNumbers.emplace (std::move (key), number);
    return number;
}

bool TextShaper::addGlyphGroupOutline (int group, juce::Path& path)
{
    const juce::ScopedLock sl (impl->lock);

    if (! juce::isPositiveAndBelow (group, (int) impl->groups.size()))
        return false;

    auto& g = impl->groups[(size_t) group];

    for (auto& glyph : g.glyphs)
        addGlyphOutline (glyph, g.family, g.style, path);

    return true;
}

juce::StringArray TextShaper::getFallbackFamilies (juce::juce_wchar character) const
{
    const juce::ScopedLock sl (impl->lock);
    return familiesForScript (hb_unicode_script (hb_unicode_funcs_get_default(), (hb_codepoint_t) character), impl->uiLanguage);
}

//==============================================================================
ShapedTypeface::ShapedTypeface (const juce::String& family, const juce::String& style)
    : Typeface (family, style)
{
    auto& shaper = TextShaper::getInstance();
    ascent = shaper.getAscent (family, style);
    emSize = shaper.getEmSize (family, style);
}

ShapedTypeface::~ShapedTypeface() = default;

float ShapedTypeface::getAscent() const                 { return ascent; }
float ShapedTypeface::getDescent() const                { return 1.0f - ascent; }
float ShapedTypeface::getHeightToPointsFactor() const   { return emSize; }

float ShapedTypeface::getStringWidth (const juce::String& text)
{
    return TextShaper::getInstance().shape (text, getName(), getStyle()).width;
}

void ShapedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    auto& shaper = TextShaper::getInstance();
    auto line = shaper.shape (text, getName(), getStyle());
    const auto n = line.characters.size();

    // Each cluster's glyphs go to the slot of its first character, which is
    // as wide as the cluster's advance; the cluster's other characters take
    // no width. The slots follow the characters' order, the glyphs keep the
    // places the shaped line gives them.
    std::vector<std::vector<TextShaper::Glyph>> slots (n);
    std::vector<float> widths (n, 0.0f);

    for (auto& glyph : line.glyphs)
    {
        auto slot = (size_t) juce::jlimit (0, (int) n - 1, glyph.cluster);
        slots[slot].push_back (glyph);
        widths[slot] += glyph.advance;
    }

    float x = 0;
    glyphs.ensureStorageAllocated ((int) n);
    xOffsets.ensureStorageAllocated ((int) n + 1);

    for (size_t i = 0; i < n; ++i)
    {
        for (auto& glyph : slots[i])
            glyph.x -= x;

        xOffsets.add (x);
        glyphs.add (shaper.internGlyphGroup (getName(), getStyle(), std::move (slots[i])));
        x += widths[i];
    }

    xOffsets.add (x);
}

bool ShapedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return TextShaper::getInstance().addGlyphGroupOutline (glyphNumber, path);
}
