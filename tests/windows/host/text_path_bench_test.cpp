// Benchmarks, not run by the test command: what the host's text path costs.
//   host-tests.exe --gtest_also_run_disabled_tests --gtest_filter='TextPathBenchmark.*'
// - the process's private bytes before and after 150,000 distinct Arabic
//   (and, for comparison, Latin) texts, each drawn once by a label and once
//   by the toolkit's direct single-line drawing;
// - the time of one paint of the settings dialog and of the not-found
//   window's message label, in Arabic and in English.

#include "AudioSettingsPanel.h"
#include "HostLookAndFeel.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <iostream>

namespace
{
    /** The process's private bytes (Wine gives them as the page-file usage) and working set, in MB. */
    juce::String memoryFigures()
    {
        PROCESS_MEMORY_COUNTERS_EX counters {};
        counters.cb = sizeof (counters);
        GetProcessMemoryInfo (GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*> (&counters), sizeof (counters));
        auto mb = [] (SIZE_T bytes) { return juce::String ((double) bytes / (1024.0 * 1024.0), 1); };
        return "private " + mb (juce::jmax (counters.PrivateUsage, counters.PagefileUsage)) + " MB, working set "
             + mb (counters.WorkingSetSize) + " MB";
    }

    /** The i-th of many distinct texts: a base text and a word that spells i in ten letters of its script. */
    juce::String distinctText (const juce::String& base, juce::juce_wchar firstLetter, int i)
    {
        juce::String word;

        for (auto n = i; n > 0 || word.isEmpty(); n /= 10)
            word << juce::String::charToString (firstLetter + (juce::juce_wchar) (n % 10));

        return base + " " + word;
    }

    struct DefaultLook
    {
        explicit DefaultLook (const char* code) : lookAndFeel (code)
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            juce::Typeface::clearTypefaceCache();
        }

        ~DefaultLook()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            juce::Typeface::clearTypefaceCache();
        }

        HostLookAndFeel lookAndFeel;
    };
}

TEST (TextPathBenchmark, DISABLED_PrivateBytesOverManyDistinctTexts)
{
    struct Case { const wchar_t* name; juce::String base; juce::juce_wchar firstLetter; };
    const Case cases[] {
        { L"arabic", juce::String::fromUTF8 ("\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xab\xd9\x88\xd8\xb1 "
                                             "\xd8\xb9\xd9\x84\xd9\x89 Nuvoma2 VST3."), 0x0628 },
        { L"latin", "Nuvoma2 VST3 could not be found.", 'a' },
    };

    for (auto& c : cases)
    {
        DefaultLook look ("ar");
        juce::Label label;
        label.setBounds (0, 0, 160, 24);
        juce::Image image (juce::Image::ARGB, 200, 24, true);

        auto draw = [&] (int i)
        {
            auto text = distinctText (c.base, c.firstLetter, i);
            juce::Graphics g (image);
            label.setText (text, juce::dontSendNotification);
            label.paintEntireComponent (g, false);
            g.setFont (15.0f);
            g.drawSingleLineText (text, 0, 18);
        };

        for (int i = 0; i < 200; ++i)
            draw (i);

        const auto before = memoryFigures();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < 150000; ++i)
            draw (i);

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        std::wcout << c.name << L": before " << before.toWideCharPointer() << L"; after 150000 texts "
                   << memoryFigures().toWideCharPointer() << L" (" << seconds << L" s)" << std::endl;
    }
}

TEST (TextPathBenchmark, DISABLED_TimeOfOnePaint)
{
    for (auto* code : { "en", "ar" })
    {
        DefaultLook look (code);
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale (code), false));

        {
            juce::AudioDeviceManager devices;
            juce::Component::SafePointer<juce::DialogWindow> dialog (launchAudioSettingsDialog (devices, 120.0, [] (double) {}, nullptr));
            ASSERT_NE (dialog.getComponent(), nullptr);
            test::pumpMessages (100);

            auto* content = dialog->getContentComponent();
            juce::Image image (juce::Image::RGB, content->getWidth(), content->getHeight(), true);

            juce::Label message;
            message.setText (juce::translate ("Nuvoma2 VST3 could not be found. Reinstall Nuvoma2."), juce::dontSendNotification);
            message.setJustificationType (juce::Justification::centred);
            message.setBounds (0, 0, 700, 44);

            auto time = [&] (juce::Component& c)
            {
                std::vector<double> times;

                for (int run = 0; run < 200; ++run)
                {
                    juce::Graphics g (image);
                    const auto start = juce::Time::getMillisecondCounterHiRes();
                    c.paintEntireComponent (g, false);
                    times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
                }

                std::sort (times.begin(), times.end());
                return times[times.size() / 2];
            };

            std::wcout << code << L": one paint of the settings dialog " << time (*content)
                       << L" ms, of the not-found message " << time (message) << L" ms (medians of 200)" << std::endl;
            delete dialog.getComponent();
        }

        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }
}
