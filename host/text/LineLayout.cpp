/*
 * Turns UTF-32 text into placed glyphs: fitted into a box, or as one unbounded line. A call looks
 * in the cache, picks the face that sets the metrics, and itemises the text into paragraphs with
 * scripts, faces, bidi levels, clusters and advances. Line ends are then chosen from those
 * advances, and fitLine shapes each line afresh, squashes or cuts it and places its glyphs. Widths
 * up to that point are in font heights, so a paragraph survives a change of font height. The
 * shaping buffer, the face map and the cache are shared and unlocked, so calls on one object must
 * not overlap.
 */
#include "LineLayout.h"

#include "LineBreaks.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>

namespace text
{
    namespace
    {
        /** The characters after which a line must break. */
        bool isHardBreak (char32_t c)
        {
            // A tab is not among these, so it stays inside its paragraph, where itemise shapes it
            // as a space.
            return c == '\n' || c == '\r' || c == 0x0b || c == 0x0c || c == 0x85 || c == 0x2028 || c == 0x2029;
        }

        /** White space as the toolkit trims it. */
        bool isWhitespace (char32_t c)
        {
            // The no-break spaces U+00A0, U+2007 and U+202F are left out: justification does not
            // stretch them. drawsNothing still finds them inkless through their category.
            return c == ' ' || (c >= 9 && c <= 13) || c == 0x1680 || (c >= 0x2000 && c <= 0x2006)
                || (c >= 0x2008 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x205f || c == 0x3000;
        }

        hb_unicode_general_category_t categoryOf (char32_t c)
        {
            return hb_unicode_general_category (hb_unicode_funcs_get_default(), (hb_codepoint_t) c);
        }

        bool isMark (char32_t c)
        {
            auto g = categoryOf (c);
            return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK
                || g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
        }

        bool isVariationSelector (char32_t c)   { return (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef); }

        /** Characters that draw no ink of their own: white space, controls and format characters. */
        bool drawsNothing (char32_t c)
        {
            // Variation selectors are tested by range because their category is that of a mark,
            // which would otherwise count as ink.
            if (isWhitespace (c) || isVariationSelector (c))
                return true;

            auto g = categoryOf (c);
            return g == HB_UNICODE_GENERAL_CATEGORY_CONTROL || g == HB_UNICODE_GENERAL_CATEGORY_FORMAT
                || g == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR || g == HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR
                || g == HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR;
        }

        /** True when the character belongs to the cluster of the one before it. */
        bool extendsCluster (char32_t previous, char32_t c)
        {
            // Nothing attaches to a control or a line break, so a mark after a tab starts a
            // cluster of its own. U+2028 and U+2029 are not in the control category and need the
            // second test.
            if (categoryOf (previous) == HB_UNICODE_GENERAL_CATEGORY_CONTROL || isHardBreak (previous))
                return false;

            // Besides marks, these join: both zero-width joiners, whatever follows U+200D, the
            // emoji skin tones and the tag characters. Pairs of regional indicators have no case
            // here; itemise closes the boundary between them when the font draws them as one
            // glyph.
            return isMark (c) || c == 0x200c || c == 0x200d || previous == 0x200d || isVariationSelector (c)
                || (c >= 0x1f3fb && c <= 0x1f3ff) || (c >= 0xe0020 && c <= 0xe007f);
        }

        bool takesScriptFromNeighbours (hb_script_t s)
        {
            return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
        }

        bool isCjk (hb_script_t s)    { return s == HB_SCRIPT_HAN || s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA; }
        bool isKana (hb_script_t s)   { return s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA; }

        struct BufferDeleter { void operator() (hb_buffer_t* b) const { hb_buffer_destroy (b); } };
        using Buffer = std::unique_ptr<hb_buffer_t, BufferDeleter>;

        /** A glyph shaped on a line; lengths in units of the font height. */
        struct ShapedGlyph
        {
            // The glyph number means something in this face only, so the two travel together down
            // to PlacedGlyph.
            const FontFace* face;
            std::uint32_t glyph;
            float x, y, advance;
            // The index of the first character the glyph stands for; -1 marks the glyphs of the
            // ellipsis, which stand for no character.
            int cluster;          // in the paragraph
        };

        struct ShapedLine
        {
            std::vector<ShapedGlyph> glyphs;   // visual order, pen x from 0
            float width = 0;
        };
    }

    //==============================================================================
    struct LineLayout::Impl
    {
        Impl (FontProvider& p, FallbackChain& c) : provider (p), chain (c) {}

        /** One paragraph of the text, itemised: what does not depend on the font height. */
        struct Paragraph
        {
            int offset = 0;                          // of its first character in the text
            std::vector<uint32_t> chars;             // as given
            // Same length as `chars`, so an index, and a cluster that HarfBuzz returns, fits both.
            std::vector<uint32_t> shaped;            // as shaped: controls replaced
            std::vector<FriBidiCharType> types;
            std::vector<FriBidiLevel> levels;
            int baseLevel = 0;
            std::vector<hb_script_t> scripts;
            std::vector<const FontFace*> faces;
            std::vector<uint8_t> inkless;            // its cluster draws nothing
            // This and the two arrays after it have one element more than the text, so that the
            // position after the last character can be looked up.
            std::vector<uint8_t> boundary;           // a cluster (grapheme and shaped) starts here
            std::vector<uint8_t> breakBefore;        // a line may break before it
            std::vector<float> before;               // logical advance of the characters before it (font heights)

            int size() const  { return (int) chars.size(); }
            // `before` is a running sum, so the width of a range is one subtraction: with before =
            // {0, 0.5, 0.9, 1.4}, the characters [1, 3) are 0.9 wide.
            float widthOf (int b, int e) const  { return before[(size_t) e] - before[(size_t) b]; }
        };

        //==============================================================================
        /** The provider's face, asked for once per family and style. */
        const FontFace* face (const std::string& family, bool bold, bool italic)
        {
            // The newline keeps the family apart from the style flags; bold upright ends in "b-".
            // A null answer is stored as well, so a family that is not installed is not asked for
            // again.
            auto key = family + '\n' + (bold ? 'b' : '-') + (italic ? 'i' : '-');
            auto found = faces.find (key);

            if (found == faces.end())
                found = faces.emplace (std::move (key), provider.findFace (family, bold, italic)).first;

            return found->second;
        }

        const FontFace* metricsFace (const Style& style)
        {
            if (auto* f = face (style.family, style.bold, style.italic))
                return f;

            // Without the family asked for, the line height and the em size come from the first
            // Latin fallback that is found. Null means there is none, and both layouts then come
            // back without lines.
            for (auto& family : chain.latinFamilies())
                if (auto* f = face (family, style.bold, style.italic))
                    return f;

            return nullptr;
        }

        /** The first face, in the order tried for the cluster's first character,
            that has all of `required`; or that has the first one, when none has all. */
        const FontFace* faceForCluster (const Style& style, const FontFace* primary, const std::vector<char32_t>& required,
                                        hb_script_t script, bool runHasKana)
        {
            const FontFace* forBase = nullptr;

            auto consider = [&] (const FontFace* f)
            {
                // `required` must not be empty, because its first character decides whether a face
                // is considered at all; itemise calls this for clusters that draw something.
                if (f == nullptr || ! f->hasGlyph (required.front()))
                    return false;

                // Remembers the earliest face that has at least the first character. For "e" with
                // a combining accent, a later face that has both still wins over this one.
                if (forBase == nullptr)
                    forBase = f;

                return std::all_of (required.begin() + 1, required.end(), [f] (char32_t c) { return f->hasGlyph (c); });
            };

            if (consider (primary))
                return primary;

            // The chain is picked by the first character alone, so the marks after it are looked
            // for in the families of their base.
            for (auto& family : chain.familiesFor (required.front(), (std::uint32_t) script, runHasKana))
            {
                auto* f = face (family, style.bold, style.italic);

                if (consider (f))
                    return f;
            }

            return forBase;
        }

        Paragraph itemise (const std::u32string& text, int begin, int end, const Style& style, const FontFace* metrics)
        {
            Paragraph p;
            p.offset = begin;
            const auto n = (size_t) (end - begin);
            p.chars.assign (text.begin() + begin, text.begin() + end);
            p.shaped = p.chars;

            // Controls would otherwise show as missing-glyph boxes. U+200B is a default ignorable,
            // which shape tells HarfBuzz to remove. One character replaces one, so the indices
            // stay as they were.
            for (auto& c : p.shaped)
                if (drawsNothing (c) && categoryOf (c) == HB_UNICODE_GENERAL_CATEGORY_CONTROL)
                    c = c == '\t' ? ' ' : 0x200b;

            p.before.assign (n + 1, 0.0f);
            // Characters start as inkless and as boundaries; the cluster loop below clears these
            // marks where they do not hold. An empty paragraph returns with just the end elements
            // filled in.
            p.inkless.assign (n, 1);
            p.boundary.assign (n + 1, 1);
            p.breakBefore.assign (n + 1, 0);

            if (n == 0)
                return p;

            // Scripts: characters common to several take the script around them.
            auto* unicode = hb_unicode_funcs_get_default();
            std::vector<hb_script_t> own (n);
            p.scripts.resize (n);

            for (size_t i = 0; i < n; ++i)
                own[i] = p.scripts[i] = hb_unicode_script (unicode, p.chars[i]);

            // The first pass carries a script forwards, so the ")" after a Hebrew word becomes
            // Hebrew. What comes before the first character with a script of its own is left for
            // the second pass.
            auto last = HB_SCRIPT_INVALID;

            for (size_t i = 0; i < n; ++i)
            {
                if (! takesScriptFromNeighbours (p.scripts[i]))      last = p.scripts[i];
                else if (last != HB_SCRIPT_INVALID)                   p.scripts[i] = last;
            }

            // Running backwards, this gives leading digits and punctuation the script that follows
            // them: in "1. " before Katakana they become Katakana. Text with no script at all,
            // such as "123", ends up Latin.
            auto next = HB_SCRIPT_LATIN;

            for (size_t i = n; i-- > 0;)
            {
                if (! takesScriptFromNeighbours (p.scripts[i]))      next = p.scripts[i];
                else                                                  p.scripts[i] = next;
            }

            // Runs of CJK characters that hold kana are Japanese.
            std::vector<uint8_t> kana (n, 0);

            // The run is bounded by the resolved scripts, so punctuation inside it does not split
            // it. One kana marks the whole run: Han characters before it choose the Japanese
            // families as well as those after it.
            for (size_t i = 0; i < n;)
            {
                auto j = i;
                bool any = false;

                for (; j < n && isCjk (p.scripts[j]); ++j)
                    any = any || isKana (own[j]);

                std::fill (kana.begin() + (std::ptrdiff_t) i, kana.begin() + (std::ptrdiff_t) j, (uint8_t) any);
                // At a character that is not CJK the run is empty and j equals i; the step of one
                // keeps the loop moving.
                i = std::max (j, i + 1);
            }

            // Clusters, and a face for each cluster that draws ink.
            const auto primary = face (style.family, style.bold, style.italic);
            p.faces.assign (n, nullptr);
            std::vector<char32_t> required;

            // A cluster gets one face for its whole length, since shape starts a new run where the
            // face changes and a mark could then not be placed on its base.
            for (size_t i = 0; i < n;)
            {
                auto j = i + 1;

                while (j < n && extendsCluster (p.chars[j - 1], p.chars[j]))
                    p.boundary[j++] = 0;

                // Joiners and variation selectors draw nothing and are not required, so a face
                // that lacks them is not passed over for that.
                required.clear();

                // What the cluster draws; a space that carries marks is drawn too.
                for (auto k = i; k < j; ++k)
                    if (! drawsNothing (p.chars[k]) || (k == i && j > i + 1 && isMark (p.chars[i + 1])))
                        required.push_back (p.chars[k]);

                if (! required.empty())
                {
                    auto* f = faceForCluster (style, primary, required, p.scripts[i], kana[i] != 0);
                    std::fill (p.inkless.begin() + (std::ptrdiff_t) i, p.inkless.begin() + (std::ptrdiff_t) j, (uint8_t) 0);
                    // When no face has even the first character, the metrics face takes the
                    // cluster and shows its own missing-glyph shape.
                    std::fill (p.faces.begin() + (std::ptrdiff_t) i, p.faces.begin() + (std::ptrdiff_t) j, f != nullptr ? f : metrics);
                }

                i = j;
            }

            // Clusters that draw nothing take the face before them, else the one after, else the
            // metrics face: the first of these that has the white space they are shaped as.
            const auto holds = [&p] (const FontFace* f, size_t i)
            {
                // This tests `shaped` and not `chars`, so a tab needs the face's space glyph. An
                // inkless character that is not white space passes with whatever face is offered.
                return f != nullptr && (! isWhitespace (p.shaped[i]) || f->hasGlyph (p.shaped[i]));
            };

            // Taking the neighbour's face keeps a space from splitting a run in two. `previous`
            // moves on at inked characters only, so a row of spaces asks the same face again and
            // again.
            const FontFace* previous = nullptr;

            for (size_t i = 0; i < n; ++i)
            {
                if (p.faces[i] == nullptr)  p.faces[i] = holds (previous, i) ? previous : nullptr;
                else if (! p.inkless[i])    previous = p.faces[i];
            }

            // The second pass fills what is still null, which is leading spaces and spaces that
            // the face before them cannot draw. The metrics face is the last resort, with or
            // without the glyph, so no face stays null.
            const FontFace* following = metrics;

            for (size_t i = n; i-- > 0;)
            {
                if (! p.inkless[i])             following = p.faces[i];
                else if (p.faces[i] == nullptr) p.faces[i] = holds (following, i) ? following : metrics;
            }

            // Bidirectional levels of the paragraph.
            p.types.resize (n);
            std::vector<FriBidiBracketType> brackets (n);
            p.levels.assign (n, 0);
            fribidi_get_bidi_types (p.chars.data(), (FriBidiStrIndex) n, p.types.data());
            fribidi_get_bracket_types (p.chars.data(), (FriBidiStrIndex) n, p.types.data(), brackets.data());
            // A neutral direction lets FriBidi take the paragraph's direction from its first
            // strong character; `direction` comes back resolved. The bracket types make a pair of
            // brackets resolve to the same direction.
            FriBidiParType direction = FRIBIDI_PAR_ON;

            if (fribidi_get_par_embedding_levels_ex (p.types.data(), brackets.data(), (FriBidiStrIndex) n,
                                                     &direction, p.levels.data()) == 0)
                std::fill (p.levels.begin(), p.levels.end(), (FriBidiLevel) 0);

            p.baseLevel = FRIBIDI_IS_RTL (direction) ? 1 : 0;

            // Line breaks that Unicode's rules allow, at cluster boundaries.
            const auto breaks = findLineBreaks (p.chars.data(), n);

            // The logical advances, from the paragraph shaped as one line;
            // characters inside a shaped cluster are no boundary.
            auto whole = shape (p, 0, (int) n, metrics);
            std::vector<float> advance (n, 0.0f);
            std::vector<uint8_t> starts (n, 0);

            for (auto& g : whole.glyphs)
            {
                // A cluster's whole advance is booked on its first character, the others get 0.
                // For a ligature of three characters starting at 4, before[5], before[6] and
                // before[7] are the same.
                advance[(size_t) g.cluster] += g.advance;
                starts[(size_t) g.cluster] = 1;
            }

            for (size_t i = 1; i < n; ++i)
            {
                // A character that draws ink but starts no glyph is inside a shaped cluster (a ligature, a syllable).
                if (! starts[i] && ! p.inkless[i])
                    p.boundary[i] = 0;

                // Positions 0 and n stay 0 here: a line's start is no break, and the functions
                // that choose line ends test for the end themselves.
                p.breakBefore[i] = p.boundary[i] && breaks[i] == LineBreak::allowed;
            }

            for (size_t i = 0; i < n; ++i)
                p.before[i + 1] = p.before[i] + advance[i];

            return p;
        }

        //==============================================================================
        /** The characters [b, e) of a paragraph shaped as one line: runs of one
            face, script and level, each shaped on its own and put in visual
            order (rules L1 and L2; HarfBuzz mirrors right-to-left runs). */
        ShapedLine shape (const Paragraph& p, int b, int e, const FontFace* metrics)
        {
            ShapedLine line;

            if (e <= b)
                return line;

            // L1: separators, and white space before them and at the line's end, take the paragraph's level.
            std::vector<int> levels (p.levels.begin() + b, p.levels.begin() + e);
            bool trailing = true;

            for (int i = e; i-- > b;)
            {
                auto t = p.types[(size_t) i];
                bool separator = t == FRIBIDI_TYPE_SS || t == FRIBIDI_TYPE_BS;
                bool space = FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS (t) || FRIBIDI_IS_ISOLATE (t);

                if (separator)
                    trailing = true;

                if (separator || (trailing && space))
                    levels[(size_t) (i - b)] = p.baseLevel;
                else
                    trailing = false;
            }

            // The glyphs' x starts from 0 in each run and is moved along once the visual order of
            // the runs is known.
            struct Run { int start, end, level; const FontFace* face; std::vector<ShapedGlyph> glyphs; float width; };
            std::vector<Run> runs;

            for (int i = b; i < e;)
            {
                auto j = i + 1;
                const auto* f = p.faces[(size_t) i];

                while (j < e && p.faces[(size_t) j] == f && p.scripts[(size_t) j] == p.scripts[(size_t) i]
                       && levels[(size_t) (j - b)] == levels[(size_t) (i - b)])
                    ++j;

                runs.push_back ({ i, j, levels[(size_t) (i - b)], f != nullptr ? f : metrics, {}, 0 });
                i = j;
            }

            // Converts ems to font heights by the metrics face. A metrics face of 2048 units per
            // em and a height of 2560 gives 0.8; a fallback face with 1000 units per em then has a
            // scale of 0.0008, so both faces are set at the same em size.
            const auto emPerHeight = metrics->unitsPerEm() / metrics->height();
            auto language = hb_language_from_string (chain.getUiLanguage().c_str(), -1);

            for (auto& run : runs)
            {
                // One buffer serves all runs. Clearing it also resets direction, script and
                // language, so these are set again for each run.
                hb_buffer_clear_contents (buffer.get());
                // The whole line is passed, with the run as the item in it, so HarfBuzz sees the
                // characters on either side; Arabic letters still join across a change of face.
                // Clusters count from the start of the line, which is why b is added to them
                // below.
                hb_buffer_add_utf32 (buffer.get(), p.shaped.data() + b, e - b, (unsigned) (run.start - b), run.end - run.start);
                hb_buffer_set_direction (buffer.get(), (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
                hb_buffer_set_script (buffer.get(), p.scripts[(size_t) run.start]);

                if (! chain.getUiLanguage().empty())
                    hb_buffer_set_language (buffer.get(), language);

                // A mark at the paragraph's start is drawn on a dotted circle.
                hb_buffer_set_flags (buffer.get(), (hb_buffer_flags_t) (HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES
                                                                        | (run.start == 0 ? HB_BUFFER_FLAG_BOT : 0)
                                                                        | (run.end == p.size() ? HB_BUFFER_FLAG_EOT : 0)));
                hb_shape (run.face->getFont(), buffer.get(), nullptr, 0);

                unsigned count = 0;
                auto* infos = hb_buffer_get_glyph_infos (buffer.get(), &count);
                auto* positions = hb_buffer_get_glyph_positions (buffer.get(), &count);
                const auto scale = emPerHeight / run.face->unitsPerEm();

                for (unsigned g = 0; g < count; ++g)
                {
                    // HarfBuzz's y offset grows upwards and the layout's downwards, hence the
                    // minus sign. The offsets move this glyph alone; the pen goes on by the
                    // advance.
                    ShapedGlyph glyph { run.face, infos[g].codepoint,
                                        run.width + (float) positions[g].x_offset * scale,
                                        -(float) positions[g].y_offset * scale,
                                        (float) positions[g].x_advance * scale,
                                        b + (int) infos[g].cluster };
                    run.width += glyph.advance;
                    run.glyphs.push_back (glyph);
                }
            }

            // L2: from the highest level down to the lowest odd one, every
            // sequence of runs at that level or above is reversed.
            int highest = 0, lowestOdd = 255;

            for (auto& run : runs)
            {
                highest = std::max (highest, run.level);

                if ((run.level & 1) != 0)
                    lowestOdd = std::min (lowestOdd, run.level);
            }

            // For runs A, B, C, D with levels 0, 1, 2, 1, level 2 reverses C alone and level 1
            // then reverses B C D, which gives A D C B. The glyphs inside a run are left alone, as
            // HarfBuzz returns them in visual order already.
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

            for (auto& run : runs)
            {
                for (auto& g : run.glyphs)
                {
                    g.x += line.width;
                    line.glyphs.push_back (g);
                }

                line.width += run.width;
            }

            return line;
        }

        ShapedLine shapeEllipsis (const FontFace* metrics)
        {
            // Fills just the fields that shape reads. The dots come from the metrics face at level
            // 0, whatever the text around them is.
            Paragraph dots;
            dots.chars = dots.shaped = { '.', '.', '.' };
            dots.types.assign (3, FRIBIDI_TYPE_ON);
            dots.levels.assign (3, 0);
            dots.scripts.assign (3, HB_SCRIPT_LATIN);
            dots.faces.assign (3, metrics);
            auto line = shape (dots, 0, 3, metrics);

            // The dots' own indices 0 to 2 would be taken for characters of the paragraph, by
            // justification for one.
            for (auto& g : line.glyphs)
                g.cluster = -1;

            return line;
        }

        //==============================================================================
        /** What a line of the fitted text holds. */
        struct LineSpec
        {
            // An index into the paragraphs; `begin` and `end` count from that paragraph's start,
            // and fitLine adds its offset.
            size_t paragraph;
            int begin, end;
            bool moreFollows = false;     // text after it was left out
            bool lastOfParagraph = true;
        };

        /** Where the line starting at `s` ends when it is broken greedily: at the
            last opportunity that keeps it within `width` (font heights), else at
            the last cluster boundary that does, else after one cluster. */
        static int greedyEnd (const Paragraph& p, int s, int e, float width)
        {
            int lastOpportunity = s, lastBoundary = s;

            // Widths are measured without the inkless end, so a space that hangs over the edge
            // does not push its word to the next line. In "aaa bbb" with room for "aaa bb", the
            // last opportunity is 4, and the line ends there.
            for (int q = s + 1; q <= e && trimmedWidth (p, s, q) <= width; ++q)
            {
                if (q == e || p.breakBefore[(size_t) q])  lastOpportunity = q;
                if (q == e || p.boundary[(size_t) q])     lastBoundary = q;
            }

            return lastOpportunity > s ? lastOpportunity : lastBoundary > s ? lastBoundary : nextBoundary (p, s, e);
        }

        static int nextBoundary (const Paragraph& p, int s, int e)
        {
            // The result is at least s + 1, even for a cluster wider than the line. The loops that
            // split a paragraph depend on this to come to an end.
            auto q = s + 1;

            while (q < e && ! p.boundary[(size_t) q])
                ++q;

            return q;
        }

        static int trimEnd (const Paragraph& p, int s, int e)
        {
            // Goes by ink and not by white space, so format characters are trimmed too, while a
            // space that carries a mark stays.
            while (e > s && p.inkless[(size_t) (e - 1)])
                --e;

            return e;
        }

        static int trimStart (const Paragraph& p, int s, int e)
        {
            while (s < e && p.inkless[(size_t) s])
                ++s;

            return s;
        }

        static float trimmedWidth (const Paragraph& p, int s, int e)   { return p.widthOf (s, trimEnd (p, s, e)); }

        /** The toolkit's choice of where a line of a text split into
            `numLines` ends: past the first character beyond `perLine`, at the
            next opportunity that still fits when squashed; else at the last
            opportunity before it; else at that character. */
        static int balancedEnd (const Paragraph& p, int s, int e, float perLine, float width, float minimumScale)
        {
            int o = s;

            // Finds the first character that goes past `perLine`; when there is none, the rest of
            // the text is this line.
            while (o < e && p.widthOf (s, o + 1) <= perLine)
                ++o;

            if (o >= e)
                return e;

            // With width 12 and a minimum scale of 0.8, a line may run to just under 15 before the
            // squash. A break at 14 is taken, as 14 * 0.8 is 11.2, and fitLine later squashes the
            // line to 12 / 14.
            for (int q = o + 1; q <= e && p.widthOf (s, q) * minimumScale < width; ++q)
                if (q == e || p.breakBefore[(size_t) q])
                    return q;

            for (int q = o; q > s; --q)
                if (p.breakBefore[(size_t) q])
                    return q;

            // No opportunity on either side: the text is split between clusters, so that a
            // ligature or an accented letter stays whole.
            for (int q = o; q > s; --q)
                if (p.boundary[(size_t) q])
                    return q;

            return nextBoundary (p, s, e);
        }

        //==============================================================================
        /** One line fitted into the width: as it is, squashed down to the minimum
            scale, or cut to a logical prefix that ends in the ellipsis. */
        Line fitLine (const Paragraph& p, const LineSpec& spec, const Style& style, const FitOptions& options,
                      float fontHeight, const FontFace* metrics)
        {
            // With a font height of 20 and a horizontal scale of 0.9 the unit is 18 pixels, so a
            // box of 180 pixels is 10 units wide. Both factors must be above zero, as the width is
            // divided by them.
            const auto unit = fontHeight * style.horizontalScale;   // pixels of a font-height unit along the line
            const auto width = options.width / unit;
            // The lower limit keeps the divisions by this scale finite when the options ask for 0.
            const auto minimumScale = std::clamp (options.minimumHorizontalScale, 0.01f, 1.0f);
            // The line is shaped again and not cut out of the paragraph's glyphs, because joining
            // and the levels of trailing spaces change at its ends.
            auto shaped = shape (p, spec.begin, spec.end, metrics);
            float squash = 1;
            bool cut = spec.moreFollows;
            int end = spec.end;

            if (! cut && shaped.width > width)
            {
                // Half a pixel of tolerance avoids an ellipsis over rounding. With width 10, unit
                // 18 and minimum 0.8, a line of 12.4 is squashed to 0.806, while one of 13 needs
                // 10.4 and is cut.
                if (shaped.width * minimumScale <= width + 0.5f / unit)
                    squash = width / shaped.width;
                else
                    cut = true;
            }

            ShapedLine dots;

            if (cut)
            {
                // Without the ellipsis option `dots` stays empty with width 0, and the text is cut
                // with nothing put in its place.
                if (options.ellipsis)
                    dots = shapeEllipsis (metrics);

                const auto withDots = shaped.width + dots.width;

                if (spec.moreFollows && withDots * minimumScale <= width)
                {
                    squash = std::min (1.0f, width / withDots);   // all of it, and the ellipsis after it
                }
                else
                {
                    // The longest logical prefix that fits with the ellipsis at the minimum scale.
                    squash = minimumScale;
                    // The room is measured before the squash: width 10, scale 0.8 and dots of 0.6
                    // leave 11.9 for the text. If the dots alone take more than there is, no
                    // prefix fits and the line holds just the dots.
                    const auto room = width / squash - dots.width;
                    end = spec.begin;
                    shaped = {};

                    // Goes from the longest prefix to shorter ones and stops at the first that
                    // fits. The test on the stored advances is cheap and skips the shaping of
                    // prefixes that are clearly too long.
                    for (auto k = spec.end; k > spec.begin; --k)
                    {
                        if ((k < spec.end && ! p.boundary[(size_t) k]) || trimmedWidth (p, spec.begin, k) > room)
                            continue;

                        // Shaped on its own, the prefix may come out wider than measured on the whole line.
                        auto prefix = shape (p, spec.begin, trimEnd (p, spec.begin, k), metrics);

                        if (prefix.width <= room)
                        {
                            // The end lies before trailing spaces, so the ellipsis follows the
                            // last inked character directly.
                            end = trimEnd (p, spec.begin, k);
                            shaped = std::move (prefix);
                            break;
                        }
                    }
                }
            }

            Line line;
            // From here on positions count in the whole text. For a cut line, `end` is where the
            // visible text stops, not where the line would have ended.
            line.begin = p.offset + spec.begin;
            line.end = p.offset + end;
            line.ellipsised = cut && options.ellipsis;
            line.rightToLeft = (p.baseLevel & 1) != 0;

            // The ellipsis at the logical end: after the text, or before it in a right-to-left paragraph.
            std::vector<ShapedGlyph> glyphs;
            float x = 0;

            // Lays the parts side by side from left to right; x holds the width so far and ends as
            // the width of the line.
            auto append = [&] (const ShapedLine& part)
            {
                for (auto g : part.glyphs)
                {
                    g.x += x;
                    glyphs.push_back (g);
                }

                x += part.width;
            };

            if (line.rightToLeft)  { append (dots); append (shaped); }
            else                   { append (shaped); append (dots); }

            // From here lengths along the line are in pixels: unit carries the style's horizontal
            // scale, squash the narrowing of this line.
            const auto lineScale = unit * squash;
            const auto lineWidth = x * lineScale;
            float left = 0, spread = 0;

            switch (options.horizontal)
            {
                case Horizontal::left:      break;
                case Horizontal::right:     left = options.width - lineWidth; break;
                case Horizontal::centred:   left = (options.width - lineWidth) * 0.5f; break;
                case Horizontal::justified:
                {
                    // Counted in characters of the visible text. A box of 200 with a line of 180
                    // and 4 spaces adds 5 pixels after each of them. The last line of a paragraph
                    // and a cut line stay at the left.
                    int spaces = 0;

                    for (int i = spec.begin; i < end; ++i)
                        spaces += isWhitespace (p.chars[(size_t) i]) ? 1 : 0;

                    // A squashed line already fills the width, so what is left to spread is about
                    // zero.
                    if (! spec.lastOfParagraph && ! cut && spaces > 0)
                        spread = (options.width - lineWidth) / (float) spaces;

                    break;
                }
            }

            const auto emPerHeight = metrics->unitsPerEm() / metrics->height();
            float extra = 0;

            for (auto& g : glyphs)
            {
                PlacedGlyph placed;
                placed.face = g.face;
                placed.glyph = g.glyph;
                // `extra` grows in visual order and after a space is placed, so the space stays
                // where it is and what is to the right of it moves.
                placed.x = left + g.x * lineScale + extra;
                // Still relative to the baseline; fit adds the baseline afterwards, while
                // shapeLine leaves it at 0.
                placed.y = g.y * fontHeight;
                // Pixels per font unit of the glyph's own face. With a font height of 20 and 0.8
                // em per height, an em is 16 pixels, which makes 0.016 for 1000 units per em.
                placed.scale = fontHeight * emPerHeight / g.face->unitsPerEm();
                placed.horizontalScale = style.horizontalScale * squash;
                placed.cluster = g.cluster < 0 ? -1 : p.offset + g.cluster;
                line.glyphs.push_back (placed);

                if (spread > 0 && g.cluster >= 0 && isWhitespace (p.chars[(size_t) g.cluster]))
                    extra += spread;
            }

            line.left = left;
            line.right = left + lineWidth + extra;
            return line;
        }

        //==============================================================================
        std::vector<Paragraph> paragraphsOf (const std::u32string& text, const Style& style, const FontFace* metrics)
        {
            std::vector<Paragraph> paragraphs;
            int start = 0;
            const auto n = (int) text.size();

            // i runs to n inclusive, so the text after the last break is a paragraph too, even
            // when empty: "a\n" gives "a" and "".
            for (int i = 0; i <= n; ++i)
            {
                if (i < n && ! isHardBreak (text[(size_t) i]))
                    continue;

                paragraphs.push_back (itemise (text, start, i, style, metrics));

                // CR followed by LF is one break; without this step, an empty paragraph would
                // appear between the two.
                if (i + 1 < n && text[(size_t) i] == '\r' && text[(size_t) i + 1] == '\n')
                    ++i;

                start = i + 1;
            }

            return paragraphs;
        }

        Layout fit (const std::u32string& text, const Style& style, const FitOptions& options)
        {
            Layout layout;
            layout.fontHeight = style.fontHeight;
            const auto* metrics = metricsFace (style);

            // The layout comes back without lines, but with the font height set.
            if (metrics == nullptr || text.empty() || options.width <= 0)
                return layout;

            auto paragraphs = paragraphsOf (text, style, metrics);
            auto fontHeight = style.fontHeight;
            const auto width = options.width;
            const auto minimumScale = std::clamp (options.minimumHorizontalScale, 0.01f, 1.0f);
            // Reads fontHeight at the time of the call, so it counts with a font height shrunk
            // below. The small addition absorbs rounding: 59.99 / 20 is 2.9995 and still counts as
            // 3 lines. At least one line is laid out, however low the box.
            auto linesThatFit = [&] { return std::max (1, (int) std::floor (options.height / fontHeight + 1.0e-3f)); };
            std::vector<LineSpec> specs;

            if (paragraphs.size() == 1)
            {
                auto& p = paragraphs.front();
                // The space around the text is left out before anything is measured, so it affects
                // neither the line count nor the alignment.
                const auto b = trimStart (p, 0, p.size()), e = trimEnd (p, b, p.size());

                if (b >= e)
                    return layout;

                const auto length = e - b;
                auto lineWidth = p.widthOf (b, e) * fontHeight * style.horizontalScale;

                // The text stays on one line if squashing makes it fit or if no second line is
                // allowed; in the latter case fitLine may cut it.
                if (lineWidth * minimumScale < width || options.maximumLines <= 1)
                {
                    specs.push_back ({ 0, b, e });
                }
                else
                {
                    // The toolkit's choice of line count and font height.
                    auto maximumLines = options.maximumLines;
                    bool breakable = false;

                    for (int i = b; i < e; ++i)
                        breakable = breakable || p.chars[(size_t) i] == ' ' || p.chars[(size_t) i] == '-' || p.chars[(size_t) i] == '\t';

                    // A short word without space, hyphen or tab is kept on one line, and squashed
                    // or cut there, instead of being split between letters.
                    if (length <= 12 && ! breakable)
                        maximumLines = 1;

                    // A line needs at least one character, so the text's length limits the count
                    // as well.
                    maximumLines = std::min (maximumLines, length);
                    int numLines = 1;

                    while (numLines < maximumLines)
                    {
                        ++numLines;
                        // The height that this number of lines would have if they filled the box.
                        // The font shrinks to it but not below 8, and is not enlarged.
                        const auto newFontHeight = options.height / (float) numLines;

                        if (options.shrinkForLines && newFontHeight < fontHeight)
                        {
                            fontHeight = std::max (8.0f, newFontHeight);
                            lineWidth = p.widthOf (b, e) * fontHeight * style.horizontalScale;
                        }

                        // With width 200 and a text 500 wide, (500 + 80) / 200 is 2.9, so the loop
                        // stops at 3 lines. A shrunk font makes lineWidth smaller, so the same
                        // text can do with fewer lines.
                        if ((float) numLines > (lineWidth + 80.0f) / width || (options.shrinkForLines && newFontHeight < 8.0f))
                            break;
                    }

                    const auto unit = fontHeight * style.horizontalScale;
                    // The even share of the text, but no more than a line can hold when fully
                    // squashed. For 500 pixels on 3 lines, width 200 and minimum 0.8, it is the
                    // smaller of 250 and 166.7, then turned into font heights.
                    const auto perLine = std::min (width / minimumScale, lineWidth / (float) numLines) / unit;
                    const auto maximumByHeight = linesThatFit();

                    for (int s = b, index = 0; s < e; ++index)
                    {
                        // The last line allowed takes all that remains, and fitLine squashes or
                        // cuts it. The text is still part of the line, so moreFollows stays false.
                        if (index >= numLines - 1 || index + 1 >= maximumByHeight)
                        {
                            specs.push_back ({ 0, s, e });
                            break;
                        }

                        auto end = balancedEnd (p, s, e, perLine, width / unit, minimumScale);
                        // The spaces at the break belong to neither line: this one is trimmed
                        // before them and the next starts after them.
                        specs.push_back ({ 0, s, trimEnd (p, s, end), false, end >= e });
                        s = trimStart (p, end, e);
                    }
                }
            }
            else
            {
                // Hard line breaks: each paragraph wrapped, as many lines as the box holds.
                const auto maximum = linesThatFit();
                // Wrapping goes by the unsquashed width. The font height stays as the style gives
                // it, and the box's height sets the number of lines.
                const auto lineWidth = width / (fontHeight * style.horizontalScale);

                for (size_t i = 0; i < paragraphs.size() && (int) specs.size() < maximum; ++i)
                {
                    auto& p = paragraphs[i];
                    auto s = trimStart (p, 0, p.size());

                    // A paragraph without ink still takes a line, so a blank line between two
                    // others keeps its height.
                    if (s >= p.size())
                        specs.push_back ({ i, s, s });

                    while (s < p.size() && (int) specs.size() < maximum)
                    {
                        auto end = greedyEnd (p, s, p.size(), lineWidth);
                        auto next = trimStart (p, end, p.size());
                        specs.push_back ({ i, s, trimEnd (p, s, end), false, next >= p.size() });
                        s = next;
                    }

                    // The box is full while text remains, either in this paragraph or in a later
                    // one.
                    if ((int) specs.size() == maximum && (s < p.size() || i + 1 < paragraphs.size()))
                    {
                        // Text is left out: the last line shows that with the ellipsis.
                        bool inkFollows = s < p.size();

                        for (auto j = i + 1; j < paragraphs.size() && ! inkFollows; ++j)
                            inkFollows = trimStart (paragraphs[j], 0, paragraphs[j].size()) < paragraphs[j].size();

                        specs.back().moreFollows = inkFollows;
                    }
                }

                // Empty lines at the end are dropped; the line before them says what they left out.
                while (! specs.empty() && specs.back().begin >= specs.back().end)
                {
                    // For "a", a blank line and "b" in a box of two lines, the blank line carries
                    // the flag. Dropping it hands the flag to "a", which then gets the ellipsis.
                    const auto leftOut = specs.back().moreFollows;
                    specs.pop_back();

                    if (! specs.empty())
                        specs.back().moreFollows = specs.back().moreFollows || leftOut;
                }
            }

            layout.fontHeight = fontHeight;
            // Places the baseline within a line whose height is exactly the font height, as ascent
            // plus descent make up that height.
            const auto ascent = fontHeight * metrics->ascent() / metrics->height();
            const auto block = fontHeight * (float) specs.size();
            // When the lines are taller than the box, `top` is negative for the centred and bottom
            // cases, and the block sticks out at the top.
            auto top = options.vertical == Vertical::top     ? 0.0f
                     : options.vertical == Vertical::bottom  ? options.height - block
                                                             : (options.height - block) * 0.5f;

            for (auto& spec : specs)
            {
                auto line = fitLine (paragraphs[spec.paragraph], spec, style, options, fontHeight, metrics);
                line.baseline = top + ascent;

                for (auto& g : line.glyphs)
                    g.y += line.baseline;

                // The style's own scale is divided out, so this reports the strongest squash among
                // the lines and not the style's narrowing.
                if (! line.glyphs.empty())
                    layout.horizontalScale = std::min (layout.horizontalScale, line.glyphs.front().horizontalScale / style.horizontalScale);

                layout.lines.push_back (std::move (line));
                top += fontHeight;
            }

            return layout;
        }

        Layout shapeLine (const std::u32string& text, const Style& style)
        {
            Layout layout;
            layout.fontHeight = style.fontHeight;
            const auto* metrics = metricsFace (style);

            if (metrics == nullptr)
                return layout;

            // The text is one paragraph even with line breaks in it; those that are controls are
            // shaped as U+200B and draw nothing.
            auto p = itemise (text, 0, (int) text.size(), style, metrics);
            FitOptions unbounded;
            // So wide that fitLine neither squashes nor cuts. The spec covers the whole text, so
            // unlike in fit, spaces at its ends count in the width.
            unbounded.width = 1.0e9f;
            unbounded.minimumHorizontalScale = 1;
            auto line = fitLine (p, { 0, 0, p.size() }, style, unbounded, style.fontHeight, metrics);
            layout.lines.push_back (std::move (line));
            return layout;
        }

        //==============================================================================
        /** A bounded cache of fitted texts, the least recently used dropped first. */
        struct Cache
        {
            using Entry = std::pair<std::u32string, Layout>;
            std::list<Entry> entries;
            // The iterators stay valid while entries move or others are removed, because std::list
            // does not relocate its nodes.
            std::unordered_map<std::u32string, std::list<Entry>::iterator> index;

            const Layout* find (const std::u32string& key)
            {
                auto found = index.find (key);

                if (found == index.end())
                    return nullptr;

                // Moves the entry to the front without copying it. The pointer returned holds
                // until the entry is dropped or the cache cleared.
                entries.splice (entries.begin(), entries, found->second);
                return &found->second->second;
            }

            void add (std::u32string key, Layout layout)
            {
                // The index entry goes first, because its key is read from the list entry. The key
                // added must be new, or the list would hold an entry that the index does not point
                // to; `cached` adds only after a failed find.
                if (entries.size() >= cacheEntries)
                {
                    index.erase (entries.back().first);
                    entries.pop_back();
                }

                entries.emplace_front (std::move (key), std::move (layout));
                index.emplace (entries.front().first, entries.begin());
            }

            void clear()  { index.clear(); entries.clear(); }
        };

        static std::u32string keyOf (const std::u32string& text, const Style& style, const FitOptions& options, const std::string& language)
        {
            std::u32string key (text);
            // Separates the text from the settings. Whatever changes the result has to be part of
            // the key, so a new field in Style or FitOptions that affects the layout belongs here
            // too.
            key += U'\U0010ffff';

            for (auto c : style.family + '\x01' + language)
                key += (char32_t) (unsigned char) c;

            // The bit pattern is compared, not the value, so the smallest difference in a size is
            // another entry.
            auto addFloat = [&key] (float f) { std::uint32_t bits; std::memcpy (&bits, &f, sizeof bits); key += (char32_t) bits; };

            for (auto f : { style.fontHeight, style.horizontalScale, options.width, options.height, options.minimumHorizontalScale })
                addFloat (f);

            // Four flags in the low bits, then the alignments: bold with ellipsis is 5, a
            // horizontal value of 2 adds 32 and a vertical value of 1 adds 256.
            key += (char32_t) ((style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (options.ellipsis ? 4 : 0) | (options.shrinkForLines ? 8 : 0)
                               | ((int) options.horizontal << 4) | ((int) options.vertical << 8));
            key += (char32_t) options.maximumLines;
            return key;
        }

        template <typename LayOut>
        Layout cached (const std::u32string& text, const Style& style, const FitOptions& options, LayOut&& layOut)
        {
            auto key = keyOf (text, style, options, chain.getUiLanguage());

            if (auto* found = cache.find (key))
                return *found;

            // Runs before the entry is added, and the caller gets its own layout, so a later drop
            // from the cache does not touch it.
            auto layout = layOut();
            cache.add (std::move (key), layout);
            return layout;
        }

        // Held by reference, as is the chain, so both must outlive this object.
        FontProvider& provider;
        FallbackChain& chain;
        // Plain pointers, which the cached layouts hold as well, so the faces must live at least
        // as long as both.
        std::unordered_map<std::string, const FontFace*> faces;   // null: not installed
        Buffer buffer { hb_buffer_create() };
        Cache cache;
    };

    //==============================================================================
    LineLayout::LineLayout (FontProvider& provider, FallbackChain& chain) : impl (std::make_unique<Impl> (provider, chain)) {}
    LineLayout::~LineLayout() = default;

    Layout LineLayout::shapeLine (const std::u32string& text, const Style& style)
    {
        // Cached beside the fitted texts, under options that no fit has (a negative width).
        FitOptions unbounded;
        unbounded.width = -1;
        return impl->cached (text, style, unbounded, [&] { return impl->shapeLine (text, style); });
    }

    Layout LineLayout::fit (const std::u32string& text, const Style& style, const FitOptions& options)
    {
        return impl->cached (text, style, options, [&] { return impl->fit (text, style, options); });
    }

    const FontFace* LineLayout::metricsFaceOf (const Style& style)
    {
        return impl->metricsFace (style);
    }

    float LineLayout::ascentOf (const Style& style)
    {
        auto* metrics = metricsFaceOf (style);
        // With no face at all, 0.8 of the font height stands in: 16 for a height of 20.
        return metrics != nullptr ? style.fontHeight * metrics->ascent() / metrics->height() : style.fontHeight * 0.8f;
    }

    float LineLayout::widthOf (const std::u32string& text, const Style& style)
    {
        // Goes through the cache, so measuring a text and then drawing it shapes it once. The
        // result is 0 when there is no metrics face.
        auto layout = shapeLine (text, style);
        return layout.lines.empty() ? 0.0f : layout.lines.front().right;
    }

    void LineLayout::clearCache()
    {
        // Drops the layouts but keeps the face map, with its null entries for families that were
        // not found.
        impl->cache.clear();
    }

    size_t LineLayout::cachedTexts() const
    {
        // Counts single lines and fitted texts together, as they share one cache.
        return impl->cache.entries.size();
    }
}
