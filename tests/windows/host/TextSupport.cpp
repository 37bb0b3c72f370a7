#include "TextSupport.h"

#include <windows.h>
#include <psapi.h>

namespace test
{
    namespace
    {
        bool isInk (const juce::Image& image, int x, int y, juce::Colour background, int tolerance)
        {
            auto p = image.getPixelAt (x, y);
            return std::abs (p.getRed() - background.getRed()) > tolerance
                || std::abs (p.getGreen() - background.getGreen()) > tolerance
                || std::abs (p.getBlue() - background.getBlue()) > tolerance;
        }
    }

    std::u32string utf32 (const juce::String& text)
    {
        std::u32string result;

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
            result.push_back ((char32_t) t.getAndAdvance());

        return result;
    }

    float widthOnOneLine (const juce::String& text, const juce::String& uiLanguage, float fontHeight, const char* family)
    {
        auto& path = TextPath::getInstance();
        const auto previous = path.getUiLanguage();
        path.setUiLanguage (uiLanguage);
        text::Style style;
        style.family = family;
        style.fontHeight = fontHeight;
        auto width = path.withLayout ([&] (text::LineLayout& layout) { return layout.widthOf (utf32 (text), style); });
        path.setUiLanguage (previous);
        return width;
    }

    juce::Rectangle<float> inkOf (const text::PlacedGlyph& glyph, juce::Point<float> origin)
    {
        juce::Path path;
        addGlyphOutline (glyph, origin, path);
        return path.getBounds();
    }

    juce::Rectangle<float> inkOf (const text::Line& line, juce::Point<float> origin)
    {
        juce::Rectangle<float> ink;

        for (auto& glyph : line.glyphs)
        {
            auto bounds = inkOf (glyph, origin);

            if (! bounds.isEmpty())
                ink = ink.isEmpty() ? bounds : ink.getUnion (bounds);
        }

        return ink;
    }

    std::vector<juce::Rectangle<int>> lineBands (const text::Layout& layout, juce::Point<float> origin, juce::Rectangle<int> image)
    {
        std::vector<juce::Rectangle<int>> bands;
        const auto n = layout.lines.size();

        for (size_t i = 0; i < n; ++i)
        {
            const auto baseline = origin.y + layout.lines[i].baseline;
            const auto top = i == 0 ? (float) image.getY() : (baseline + origin.y + layout.lines[i - 1].baseline) * 0.5f;
            const auto bottom = i + 1 == n ? (float) image.getBottom() : (baseline + origin.y + layout.lines[i + 1].baseline) * 0.5f;
            bands.push_back ({ image.getX(), (int) std::ceil (top), image.getWidth(), (int) std::floor (bottom) - (int) std::ceil (top) });
        }

        return bands;
    }

    juce::Image outlinesOf (const text::Layout& layout, juce::Point<float> origin, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);

        for (auto& line : layout.lines)
        {
            for (auto& glyph : line.glyphs)
            {
                juce::Path path;
                addGlyphOutline (glyph, origin, path);
                g.fillPath (path);
            }
        }

        return image;
    }

    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance)
    {
        area = area.getIntersection (image.getBounds());
        int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isInk (image, x, y, background, tolerance))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        return right < left ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
    }

    int inkOutside (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! area.contains (x, y) && isInk (image, x, y, background, tolerance))
                    ++count;

        return count;
    }

    double privateMegabytes()
    {
        PROCESS_MEMORY_COUNTERS_EX counters {};
        counters.cb = sizeof (counters);
        GetProcessMemoryInfo (GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*> (&counters), sizeof (counters));
        return (double) juce::jmax (counters.PrivateUsage, counters.PagefileUsage) / (1024.0 * 1024.0);
    }
}
