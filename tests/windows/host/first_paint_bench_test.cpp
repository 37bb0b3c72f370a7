// A benchmark, not run by the test command: the time from starting the real
// Nuvoma2.exe to the first paint of its main window (the "Audio / MIDI"
// button's text on the screen), a few runs each, with the standard fixture
// instrument in English and without it in Japanese and Arabic. Another build
// of the program can be measured the same way by naming it in the variable
// NUVOMA_FIRST_PAINT_EXE (a Windows path).
//   host-tests.exe --gtest_also_run_disabled_tests --gtest_filter='*FirstPaint*'

#include "LocaleSupport.h"
#include "TextSupport.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace
{
    bool buttonTextShows (HWND window)
    {
        auto image = test::captureClientArea (window, 1000);

        if (image.isNull())
            return false;

        const juce::Rectangle<int> button (image.getWidth() - 168, image.getHeight() - 56, 160, 25);

        for (int y = button.getY(); y < button.getBottom(); ++y)
            for (int x = button.getX(); x < button.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                    return true;

        return false;
    }
}

TEST (FirstPaintBenchmark, DISABLED_TimeFromStartToTheFirstPaintOfTheMainWindow)
{
    struct Case { const wchar_t* name; const wchar_t* instrument; const wchar_t* unixLocale; };
    const Case cases[] {
        { L"loaded-en", L"standard", L"en_US.UTF-8" },
        { L"not-found-ja", L"", L"ja_JP.UTF-8" },
        { L"not-found-ar", L"", L"ar_EG.UTF-8" },
    };

    wchar_t other[MAX_PATH] = {};
    const bool otherProgram = GetEnvironmentVariableW (L"NUVOMA_FIRST_PAINT_EXE", other, MAX_PATH) > 0;

    test::removeInstallations();

    for (auto& c : cases)
    {
        std::vector<double> times;

        for (int run = 0; run < 5; ++run)
        {
            test::clearSettings();
            auto copy = test::makeProgramCopy (std::wstring (L"first-paint-") + c.name, c.instrument);

            // The copy is a hard link to the build's program: unlinked first.
            if (otherProgram)
            {
                ASSERT_TRUE (DeleteFileW (copy.exe.c_str()));
                ASSERT_TRUE (CopyFileW (other, copy.exe.c_str(), FALSE));
            }

            auto start = juce::Time::getMillisecondCounterHiRes();
            test::RunningProgram program (test::startInLocale (copy.exe, copy.folder, c.unixLocale));

            // The only window of that title: polled more often than the program's own wait does.
            for (;;)
            {
                auto window = FindWindowW (nullptr, L"Nuvoma2");

                if (window != nullptr && IsWindowVisible (window) && buttonTextShows (window))
                    break;

                ASSERT_LT (juce::Time::getMillisecondCounterHiRes() - start, 30000.0);
                Sleep (5);
            }

            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
            ASSERT_NE (program.waitForWindow(), nullptr);
            EXPECT_FALSE (program.close().timedOut);
        }

        std::sort (times.begin(), times.end());
        std::wcout << L"first paint " << c.name << L" (ms):";

        for (auto t : times)
            std::wcout << L" " << (int) t;

        std::wcout << L"; median " << (int) times[times.size() / 2] << std::endl;
    }

    test::clearSettings();
}

TEST (FirstPaintBenchmark, DISABLED_TheTextPathsFirstLineInEachLanguage)
{
    // A fresh layout on fresh system fonts: the fonts the not-found message
    // needs are read from the system on its first line; the second line
    // finds them loaded.
    for (auto& code : getLanguageCodes())
    {
        auto message = juce::LocalisedStrings (translationsForLocale (code), false)
                           .translate ("Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
        SystemFonts fonts;
        text::FallbackChain chain (code.toStdString());
        text::LineLayout layout (fonts, chain);
        text::Style style;
        style.family = "Verdana";
        const auto line = test::utf32 (message);

        auto start = juce::Time::getMillisecondCounterHiRes();
        layout.shapeLine (line, style);
        auto first = juce::Time::getMillisecondCounterHiRes() - start;

        start = juce::Time::getMillisecondCounterHiRes();
        layout.shapeLine (line, style);
        auto second = juce::Time::getMillisecondCounterHiRes() - start;

        std::wcout << L"text path " << code.toWideCharPointer() << L": first line " << first
                   << L" ms, next " << second << L" ms" << std::endl;
    }
}
