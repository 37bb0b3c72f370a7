#include "TextShaping.h"

namespace
{
    std::u32string toUtf32 (const juce::String& text)
    {
        std::u32string result;
        result.reserve ((size_t) text.length());

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
            result.push_back ((char32_t) t.getAndAdvance());

        return result;
    }

    struct PathSink final : public text::OutlineSink
    {
        explicit PathSink (juce::Path& p) : path (p) {}
        void moveTo (float x, float y) override                         { path.startNewSubPath (x, y); }
        void lineTo (float x, float y) override                         { path.lineTo (x, y); }
        void quadTo (float cx, float cy, float x, float y) override     { path.quadraticTo (cx, cy, x, y); }
        void cubicTo (float c1x, float c1y, float c2x, float c2y, float x, float y) override   { path.cubicTo (c1x, c1y, c2x, c2y, x, y); }
        void closePath() override                                       { path.closeSubPath(); }
        juce::Path& path;
    };

    //==============================================================================
    /**
        The glyph numbers of the host's typefaces: bits 0-15 the glyph, 16-21 a
        slot of (face, pixels per font unit at a font height of 1), 22-30 a
        slot of a vertical offset from the baseline (in font heights), as marks
        take. Both tables have a fixed bound and are never rewritten, so a
        number means the same outline for the whole process (the toolkit
        caches outlines by number), whatever texts are drawn.
    */
    class GlyphNumbers
    {
    public:
        static GlyphNumbers& getInstance()
        {
            static GlyphNumbers numbers;
            return numbers;
        }

        int numberOf (const text::FontFace* face, std::uint32_t glyph, float unitScale, float dy)
        {
            if (face == nullptr || glyph > 0xffff)
                return 0;

            const juce::ScopedLock sl (lock);
            const auto faceSlot = slotOf (faces, maximumFaces, Face { face, unitScale });
            const auto offsetSlot = slotOf (offsets, maximumOffsets, quantised (dy));

            if (faceSlot < 0)
                return 0;

            return (int) glyph | ((faceSlot + 1) << 16) | (juce::jmax (0, offsetSlot) << 22);
        }

        void addOutline (int number, juce::Path& path)
        {
            const juce::ScopedLock sl (lock);
            const auto faceSlot = ((number >> 16) & 0x3f) - 1;
            const auto offsetSlot = (size_t) ((number >> 22) & 0x1ff);

            if (! juce::isPositiveAndBelow (faceSlot, (int) faces.size()) || offsetSlot >= offsets.size())
                return;

            const auto& face = faces[(size_t) faceSlot];
            PathSink sink { path };
            face.face->addOutline ((std::uint32_t) (number & 0xffff), 0.0f, (float) offsets[offsetSlot] / offsetUnits,
                                   face.unitScale, 1.0f, sink);
        }

    private:
        struct Face
        {
            const text::FontFace* face;
            float unitScale;
            bool operator== (const Face& o) const   { return face == o.face && std::abs (unitScale - o.unitScale) <= unitScale * 1.0e-5f; }
        };

        static constexpr size_t maximumFaces = 63, maximumOffsets = 512;
        static constexpr float offsetUnits = 512.0f;   // steps per font height

        static int quantised (float v)   { return juce::roundToInt (juce::jlimit (-4.0f, 4.0f, v) * offsetUnits); }

        /** The slot of an entry, added while there is room; -1 when the table is full. */
        template <typename Entry>
        static int slotOf (std::vector<Entry>& table, size_t bound, const Entry& entry)
        {
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i] == entry)
                    return (int) i;

            if (table.size() >= bound)
                return -1;

            table.push_back (entry);
            return (int) table.size() - 1;
        }

        GlyphNumbers()   { offsets.push_back (0); }

        juce::CriticalSection lock;
        std::vector<Face> faces;
        std::vector<int> offsets;   // in 1/offsetUnits of a font height
    };

    int glyphNumberOf (const text::PlacedGlyph& glyph, float fontHeight, float dy = 0)
    {
        return GlyphNumbers::getInstance().numberOf (glyph.face, glyph.glyph, glyph.scale / fontHeight, dy);
    }

    /** The typeface of the glyphs that drawShapedText places itself: only
        their outlines, by number. Its own name, so that the toolkit's glyph
        cache never takes its glyphs for another typeface's. */
    class PlacedGlyphs final : public juce::Typeface
    {
    public:
        PlacedGlyphs() : Typeface ("Nuvoma2 placed glyphs", "Regular") {}

        static juce::Font font()
        {
            static juce::Typeface::Ptr typeface (new PlacedGlyphs());
            return juce::Font (typeface);
        }

        float getAscent() const override                 { return 0.8f; }
        float getDescent() const override                { return 0.2f; }
        float getHeightToPointsFactor() const override   { return 1.0f; }
        float getStringWidth (const juce::String&) override   { return 0.0f; }
        void getGlyphPositions (const juce::String&, juce::Array<int>&, juce::Array<float>& xOffsets) override   { xOffsets.add (0.0f); }

        bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
        {
            GlyphNumbers::getInstance().addOutline (glyphNumber, path);
            return true;
        }
    };

    text::FitOptions fitOptionsFor (juce::Rectangle<float> area, juce::Justification justification,
                                    int maximumLines, float minimumHorizontalScale, bool ellipsis)
    {
        text::FitOptions options;
        options.width = area.getWidth();
        options.height = area.getHeight();
        options.maximumLines = juce::jmax (1, maximumLines);
        options.minimumHorizontalScale = minimumHorizontalScale > 0.0f ? juce::jmin (1.0f, minimumHorizontalScale) : 0.7f;
        options.ellipsis = ellipsis;
        options.shrinkForLines = true;

        if (justification.testFlags (juce::Justification::horizontallyJustified))   options.horizontal = text::Horizontal::justified;
        else if (justification.testFlags (juce::Justification::right))             options.horizontal = text::Horizontal::right;
        else if (justification.testFlags (juce::Justification::horizontallyCentred)) options.horizontal = text::Horizontal::centred;
        else                                                                        options.horizontal = text::Horizontal::left;

        if (justification.testFlags (juce::Justification::top))          options.vertical = text::Vertical::top;
        else if (justification.testFlags (juce::Justification::bottom))  options.vertical = text::Vertical::bottom;
        else                                                             options.vertical = text::Vertical::centred;

        return options;
    }
}

//==============================================================================
TextPath::TextPath() : layout (fonts, chain) {}
TextPath::~TextPath() = default;

TextPath& TextPath::getInstance()
{
    static TextPath path;
    return path;
}

void TextPath::setUiLanguage (const juce::String& languageCode)
{
    const juce::ScopedLock sl (lock);
    uiLanguage = languageCode;
    chain.setUiLanguage (languageCode.toStdString());
    layout.clearCache();
}

juce::String TextPath::getUiLanguage() const
{
    const juce::ScopedLock sl (lock);
    return uiLanguage;
}

text::Style TextPath::styleFor (const juce::Font& font)
{
    text::Style style;
    auto name = font.getTypefaceName();

    if (name == juce::Font::getDefaultSansSerifFontName())        name = "Verdana";
    else if (name == juce::Font::getDefaultSerifFontName())       name = "Times New Roman";
    else if (name == juce::Font::getDefaultMonospacedFontName())  name = "Lucida Console";

    auto styleName = font.getTypefaceStyle();
    style.family = name.toStdString();
    style.bold = font.isBold() || styleName.containsIgnoreCase ("Bold");
    style.italic = font.isItalic() || styleName.containsIgnoreCase ("Italic") || styleName.containsIgnoreCase ("Oblique");
    style.fontHeight = font.getHeight();
    style.horizontalScale = font.getHorizontalScale();
    return style;
}

//==============================================================================
text::Layout layoutShapedText (const juce::String& textToDraw, const juce::Font& font, juce::Rectangle<float> area,
                               juce::Justification justification, int maximumLines, float minimumHorizontalScale, bool ellipsis)
{
    const auto text = toUtf32 (textToDraw);
    const auto style = TextPath::styleFor (font);
    const auto options = fitOptionsFor (area, justification, maximumLines, minimumHorizontalScale, ellipsis);

    return TextPath::getInstance().withLayout ([&] (text::LineLayout& layout)
    {
        return layout.fit (text, style, options);
    });
}

void drawShapedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale, bool ellipsis)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    const auto layout = layoutShapedText (text, font, area, justification, maximumLines, minimumHorizontalScale, ellipsis);
    juce::GlyphArrangement glyphs;
    auto glyphFont = PlacedGlyphs::font();
    glyphFont.setHeight (layout.fontHeight);

    for (auto& line : layout.lines)
    {
        for (auto& glyph : line.glyphs)
        {
            glyphFont.setHorizontalScale (glyph.horizontalScale);

            if (auto number = glyphNumberOf (glyph, layout.fontHeight))
                glyphs.addGlyph ({ glyphFont, ' ', number, area.getX() + glyph.x, area.getY() + glyph.y, 0.0f, false });
        }
    }

    glyphs.draw (g);
}

//==============================================================================
ShapedTypeface::ShapedTypeface (const juce::String& family, const juce::String& styleName)
    : Typeface (family, styleName)
{
    style = TextPath::styleFor (juce::Font (family, styleName, 1.0f));
    style.fontHeight = 1.0f;

    // A font height is the ascent and descent of the metrics face, as
    // Windows measures them; the em is the size the glyphs are drawn at.
    if (auto* metrics = TextPath::getInstance().withLayout ([this] (text::LineLayout& layout) { return layout.metricsFaceOf (style); }))
    {
        ascent = metrics->ascent() / metrics->height();
        emSize = metrics->unitsPerEm() / metrics->height();
    }
}

ShapedTypeface::~ShapedTypeface() = default;

float ShapedTypeface::getAscent() const                 { return ascent; }
float ShapedTypeface::getDescent() const                { return 1.0f - ascent; }
float ShapedTypeface::getHeightToPointsFactor() const   { return emSize; }

float ShapedTypeface::getStringWidth (const juce::String& text)
{
    const auto line = toUtf32 (text);
    return TextPath::getInstance().withLayout ([&] (text::LineLayout& layout) { return layout.widthOf (line, style); });
}

void ShapedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    const auto characters = toUtf32 (text);
    const auto n = (int) characters.size();
    const auto shaped = TextPath::getInstance().withLayout ([&] (text::LineLayout& layout) { return layout.shapeLine (characters, style); });

    // Each glyph of a cluster takes the slot of one of the cluster's
    // characters, in the order the glyphs are drawn, at the glyph's own place
    // on the line, with its vertical offset in its number. A cluster with more
    // glyphs than characters (split vowels) keeps as many as it has characters
    // here; the fitted drawing draws them all.
    std::vector<int> numbers ((size_t) n, 0);
    std::vector<float> positions ((size_t) n + 1, -1.0f);
    float width = 0;

    if (! shaped.lines.empty())
    {
        const auto& line = shaped.lines.front();
        width = line.right - line.left;
        std::vector<bool> starts ((size_t) n + 1, false);
        starts[(size_t) n] = true;

        for (auto& glyph : line.glyphs)
            if (juce::isPositiveAndBelow (glyph.cluster, n))
                starts[(size_t) glyph.cluster] = true;

        std::vector<int> next ((size_t) n, 0);   // the next free slot of each cluster

        for (int c = 0; c < n; ++c)
            next[(size_t) c] = c;

        for (auto& glyph : line.glyphs)
        {
            if (! juce::isPositiveAndBelow (glyph.cluster, n))
                continue;

            auto& slot = next[(size_t) glyph.cluster];

            if (slot > glyph.cluster && starts[(size_t) slot])
                continue;

            numbers[(size_t) slot] = glyphNumberOf (glyph, 1.0f, glyph.y - line.baseline);
            positions[(size_t) slot] = glyph.x - line.left;
            ++slot;
        }
    }

    // A slot without a glyph sits where the one before it does.
    for (int i = 0; i < n; ++i)
        if (positions[(size_t) i] < 0.0f)
            positions[(size_t) i] = i > 0 ? positions[(size_t) i - 1] : 0.0f;

    positions[(size_t) n] = width;
    glyphs.addArray (numbers.data(), n);
    xOffsets.addArray (positions.data(), n + 1);
}

bool ShapedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    GlyphNumbers::getInstance().addOutline (glyphNumber, path);
    return true;
}

void addGlyphOutline (const text::PlacedGlyph& glyph, juce::Point<float> origin, juce::Path& path)
{
    PathSink sink { path };
    glyph.face->addOutline (glyph.glyph, glyph.x + origin.x, glyph.y + origin.y, glyph.scale, glyph.horizontalScale, sink);
}
