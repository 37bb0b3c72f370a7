// The host's text layout: the cost of fitting typical texts into a box, laid
// out anew and from the cache, and of one unbroken line laid out anew, and the memory a long session of distinct
// right-to-left texts leaves behind (resident set, in MB, before and after).
//   build/native/tests/native/text-layout-bench

#include "text_fonts.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace
{
    // Each benchmark builds its own, so no cached layout passes from one to another. The layout is
    // built from the fonts and the chain, so both are declared before it and outlive it.
    struct Session
    {
        TestFonts fonts;
        text::FallbackChain chain { "en" };
        text::LineLayout layout { fonts, chain };
        text::Style style;

        Session()   { style.family = "Verdana"; style.fontHeight = 15; }
    };

    const std::u32string texts[] =
    {
        U"Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.",
        U"لم يتم العثور على Nuvoma2 VST3. أعد تثبيت Nuvoma2.",
        U"Nuvoma2 VST3が見つかりませんでした。Nuvoma2を再インストールしてください。",
        U"Nuvoma2 VST3 नहीं मिला। Nuvoma2 को फिर से इंस्टॉल करें।",
        U"Audio device type:",
    };

    // The file counts in pages and its second field is the resident set; the first is read only to
    // get past it. With pages of 4096 bytes, 25600 of them give 100 MB.
    double residentMegabytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return (double) resident * 4096.0 / (1024.0 * 1024.0);
    }

    // At 60 % of the unbroken width the text cannot stand on one line at its own size, so fit has
    // to break, shrink or cut. The measuring happens before the timed loop.
    text::FitOptions box (Session& s, const std::u32string& t)
    {
        text::FitOptions options;
        options.width = s.layout.widthOf (t, s.style) * 0.6f;
        options.height = 30;
        options.maximumLines = 2;
        options.horizontal = text::Horizontal::centred;
        options.shrinkForLines = true;
        return options;
    }

    void FitNew (benchmark::State& state)
    {
        Session s;
        auto& t = texts[state.range (0)];
        auto options = box (s, t);

        for (auto _ : state)
        {
            // Without this, passes after the first could be answered from the cache. The clearing
            // itself is part of the time measured.
            s.layout.clearCache();
            benchmark::DoNotOptimize (s.layout.fit (t, s.style, options));
        }
    }

    void FitCached (benchmark::State& state)
    {
        Session s;
        auto& t = texts[state.range (0)];
        auto options = box (s, t);

        for (auto _ : state)
            benchmark::DoNotOptimize (s.layout.fit (t, s.style, options));
    }

    void ShapeLine (benchmark::State& state)
    {
        Session s;
        auto& t = texts[state.range (0)];

        for (auto _ : state)
        {
            s.layout.clearCache();
            benchmark::DoNotOptimize (s.layout.shapeLine (t, s.style));
        }
    }

    /** 150,000 distinct Arabic texts, each fitted once. */
    void DistinctArabicTexts (benchmark::State& state)
    {
        Session s;
        const std::u32string arabic = U"لم يتم العثور على الجهاز رقم ";
        text::FitOptions options { 120, 30, 2 };
        // Fitted before the first reading, so that loading the Arabic font is not counted as
        // growth.
        s.layout.fit (arabic, s.style, options);
        const auto before = residentMegabytes();

        for (auto _ : state)
        {
            for (int i = 0; i < 150000; ++i)
            {
                std::u32string number;

                // Turns 42 into ٤٢, so each pass of the loop has a text not seen before.
                for (auto digit : std::to_string (i))
                    number += (char32_t) (U'٠' + (digit - '0'));

                benchmark::DoNotOptimize (s.layout.fit (arabic + number, s.style, options));
            }
        }

        state.counters["rss_before_MB"] = before;
        state.counters["rss_after_MB"] = residentMegabytes();
    }
}

BENCHMARK (FitNew)->DenseRange (0, 4);
BENCHMARK (FitCached)->DenseRange (0, 4);
BENCHMARK (ShapeLine)->DenseRange (0, 4);
// One iteration only: a second would repeat the same texts.
BENCHMARK (DistinctArabicTexts)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
