// The real Nuvoma2.exe in each of the 25 languages, on the test prefix's
// stock-Windows fonts: started alone in a Unix locale of the language, its
// not-found window draws the whole translated message (ink as wide as the
// text path's layout of it) and its "Audio / MIDI" dialog opens. Screenshots
// of both are kept in the build's captures/host folder
// (not-found-window-<code>.png, settings-dialog-<code>.png). Then, in the
// languages of other scripts, both windows narrowed down to 200 pixels: the
// message wraps and stays whole and inside the window, line by line where
// the text path's layout puts it (narrow-not-found-<code>-<width>.png,
// narrow-settings-dialog-<code>-<width>.png).

#include "HostLookAndFeel.h"
#include "LocaleSupport.h"
#include "TextSupport.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    const juce::Colour background { 0xff1a1b1b };

    struct ProgramLanguage
    {
        const char* code;
        const wchar_t* unixLocale;
    };

    const ProgramLanguage programLanguages[] {
        { "en", L"en_US.UTF-8" }, { "pl", L"pl_PL.UTF-8" }, { "de", L"de_DE.UTF-8" }, { "es", L"es_ES.UTF-8" },
        { "fr", L"fr_FR.UTF-8" }, { "it", L"it_IT.UTF-8" }, { "pt", L"pt_BR.UTF-8" }, { "id", L"id_ID.UTF-8" },
        { "ja", L"ja_JP.UTF-8" }, { "ko", L"ko_KR.UTF-8" }, { "zh-Hans", L"zh_CN.UTF-8" }, { "zh-Hant", L"zh_TW.UTF-8" },
        { "hi", L"hi_IN.UTF-8" }, { "ar", L"ar_EG.UTF-8" }, { "ru", L"ru_RU.UTF-8" }, { "uk", L"uk_UA.UTF-8" },
        { "tr", L"tr_TR.UTF-8" }, { "cs", L"cs_CZ.UTF-8" }, { "sk", L"sk_SK.UTF-8" }, { "nl", L"nl_NL.UTF-8" },
        { "ro", L"ro_RO.UTF-8" }, { "hu", L"hu_HU.UTF-8" }, { "sv", L"sv_SE.UTF-8" }, { "th", L"th_TH.UTF-8" },
        { "vi", L"vi_VN.UTF-8" },
    };

    /** The horizontal extent of the pixels in an area that differ from the background. */
    int inkWidth (const juce::Image& image, juce::Rectangle<int> area)
    {
        int left = -1, right = -1;

        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (test::fractionOfColour (image, { x, y, 1, 1 }, background, 24) == 0.0)
                {
                    if (left < 0)
                        left = x;

                    right = x;
                    break;
                }

        return left < 0 ? 0 : right - left + 1;
    }

    /** Clicks "Audio / MIDI" and returns the dialog that opens; null when none does. */
    HWND openSettingsDialog (test::RunningProgram& program)
    {
        auto size = program.clientSize();
        program.click ({ size.cx - 88, size.cy - 44 });
        DWORD processId = 0;
        GetWindowThreadProcessId (program.window(), &processId);

        if (! test::pumpUntil ([&] { return test::settingsDialogsOf (processId).size() == 1; }))
            return nullptr;

        return test::settingsDialogsOf (processId).front();
    }

    /** Escape closes the dialog, then the program ends cleanly. */
    void closeDialogAndProgram (HWND dialog, test::RunningProgram& program)
    {
        DWORD processId = 0;
        GetWindowThreadProcessId (program.window(), &processId);
        PostMessageW (dialog, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW (dialog, WM_KEYUP, VK_ESCAPE, 0xc0010001);
        EXPECT_TRUE (test::pumpUntil ([&] { return test::settingsDialogsOf (processId).empty(); }));

        auto result = program.close();
        EXPECT_FALSE (result.timedOut);
        EXPECT_EQ (result.exitCode, 0u);
    }

    /** The program not installed, and no settings before or after. */
    template <typename Case>
    class NotInstalledProgram : public testing::TestWithParam<Case>
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }
    };

    using InstalledProgramInEveryLanguage = NotInstalledProgram<ProgramLanguage>;
}

TEST_P (InstalledProgramInEveryLanguage, DrawsTheWholeNotFoundMessageAndOpensTheDialog)
{
    const auto& language = GetParam();
    const auto code = test::widen (language.code);

    // The message as the text path lays it out, in the label's font (15 pixels).
    auto message = juce::LocalisedStrings (translationsForLocale (language.code), false)
                       .translate ("Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
    auto expectedWidth = test::widthOnOneLine (message, language.code);
    ASSERT_GT (expectedWidth, 200.0f);
    ASSERT_LT (expectedWidth, 690.0f);

    auto copy = test::makeProgramCopy (L"every-language-" + code, L"");
    test::RunningProgram program (test::startInLocale (copy.exe, copy.folder, language.unixLocale));
    ASSERT_NE (program.waitForWindow(), nullptr);

    auto image = test::capturePainted (program.window(), background);
    ASSERT_FALSE (image.isNull());
    std::wcout << L"screenshot: " << test::saveScreenshot (image, L"not-found-window-" + code) << std::endl;
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 720, 440));

    // Every glyph drawn: the ink spans the laid-out width (less the side bearings).
    auto ink = inkWidth (image, { 10, 10, 700, 44 });
    EXPECT_GE (ink, (int) (expectedWidth * 0.9f)) << "laid out " << expectedWidth;
    EXPECT_LE (ink, (int) (expectedWidth + 4.0f)) << "laid out " << expectedWidth;

    // The dialog, with the selector's texts in the language.
    auto dialog = openSettingsDialog (program);
    ASSERT_NE (dialog, nullptr);

    auto dialogImage = test::capturePainted (dialog, background);
    ASSERT_FALSE (dialogImage.isNull());
    std::wcout << L"screenshot: " << test::saveScreenshot (dialogImage, L"settings-dialog-" + code) << std::endl;

    // The label column left of the selector's first box carries its label.
    EXPECT_GT (inkWidth (dialogImage, { 0, 0, 200, 40 }), 20);

    closeDialogAndProgram (dialog, program);
}

INSTANTIATE_TEST_SUITE_P (Nuvoma2, InstalledProgramInEveryLanguage, testing::ValuesIn (programLanguages),
                          [] (const auto& info) { return juce::String (info.param.code).replace ("-", "").toStdString(); });

//==============================================================================
namespace
{
    struct NarrowWindow
    {
        const char* code;
        const wchar_t* unixLocale;
        int width;
        bool whole;     // false: two squashed lines do not hold it, and the second ends in the ellipsis
    };

    const NarrowWindow narrowWindows[] {
        { "ar", L"ar_EG.UTF-8", 480, true }, { "ar", L"ar_EG.UTF-8", 300, true }, { "ar", L"ar_EG.UTF-8", 230, true },
        { "ar", L"ar_EG.UTF-8", 200, true },
        { "hi", L"hi_IN.UTF-8", 300, true }, { "hi", L"hi_IN.UTF-8", 200, true },
        { "th", L"th_TH.UTF-8", 300, true }, { "th", L"th_TH.UTF-8", 200, true },
        { "ja", L"ja_JP.UTF-8", 300, true }, { "ja", L"ja_JP.UTF-8", 200, false },
    };

    using InstalledProgramInANarrowWindow = NotInstalledProgram<NarrowWindow>;
}

TEST_P (InstalledProgramInANarrowWindow, KeepsTheWholeMessageAndTheDialogsTextsInside)
{
    const auto& c = GetParam();
    const auto name = test::widen (c.code) + L"-" + std::to_wstring (c.width);

    auto copy = test::makeProgramCopy (L"narrow-" + name, L"");
    test::RunningProgram program (test::startInLocale (copy.exe, copy.folder, c.unixLocale));
    ASSERT_NE (program.waitForWindow(), nullptr);
    ASSERT_TRUE (test::setClientWidth (program.window(), c.width));

    auto image = test::capturePainted (program.window(), background);
    ASSERT_FALSE (image.isNull());
    std::wcout << L"screenshot: " << test::saveScreenshot (image, L"narrow-not-found-" + name) << std::endl;
    ASSERT_EQ (image.getWidth(), c.width);

    // The message label (10, 10, width - 20, 44) as the main window lays it
    // out, its text as the path fits it there (the label's font, border and rule).
    auto message = juce::LocalisedStrings (translationsForLocale (c.code), false)
                       .translate ("Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
    const juce::Label label;
    const auto textArea = label.getBorderSize().subtractedFrom (juce::Rectangle<int> (10, 10, c.width - 20, 44));
    const auto previous = TextPath::getInstance().getUiLanguage();
    TextPath::getInstance().setUiLanguage (c.code);
    auto layout = layoutShapedText (message, label.getFont(), textArea.toFloat(), juce::Justification::centred,
                                    juce::jmax (1, (int) ((float) textArea.getHeight() / label.getFont().getHeight())),
                                    label.getMinimumHorizontalScale());
    TextPath::getInstance().setUiLanguage (previous);

    // Every word: the lines hold the whole text, none is cut; where it cannot
    // be whole, only the last line is cut, at its logical end.
    ASSERT_FALSE (layout.lines.empty());
    int held = 0;

    for (auto& line : layout.lines)
    {
        EXPECT_EQ (line.ellipsised, ! c.whole && &line == &layout.lines.back());
        held += line.end - line.begin;
    }

    if (c.whole)
    {
        EXPECT_GE (held, message.trim().length() - (int) layout.lines.size() + 1);
    }
    else
    {
        EXPECT_EQ (layout.lines.size(), 2u);
    }

    // All ink inside the label; each line's ink where the layout puts it.
    auto ink = test::inkBounds (image, { 0, 0, c.width, 60 }, background);
    EXPECT_TRUE (textArea.expanded (1).contains (ink)) << ink.toString();

    auto expected = test::outlinesOf (layout, textArea.toFloat().getPosition(), c.width, 60);

    for (auto& rows : test::lineBands (layout, textArea.toFloat().getPosition(), { 0, 0, c.width, 60 }))
    {
        auto drawn = test::inkBounds (image, rows, background);
        auto laidOut = test::inkBounds (expected, rows, juce::Colours::black);
        EXPECT_FALSE (laidOut.isEmpty()) << "rows " << rows.toString();
        EXPECT_NEAR (drawn.getX(), laidOut.getX(), 2) << "rows " << rows.toString();
        EXPECT_NEAR (drawn.getRight(), laidOut.getRight(), 2) << "rows " << rows.toString();
    }

    // The dialog, narrowed the same way: its texts stay inside it on the left
    // (the tempo row has a fixed place and is cut on the right below 396
    // pixels), the label column keeps its labels.
    auto dialog = openSettingsDialog (program);
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (test::setClientWidth (dialog, c.width));

    auto dialogImage = test::capturePainted (dialog, background);
    ASSERT_FALSE (dialogImage.isNull());
    std::wcout << L"screenshot: " << test::saveScreenshot (dialogImage, L"narrow-settings-dialog-" + name) << std::endl;
    EXPECT_EQ (dialogImage.getWidth(), c.width);
    EXPECT_TRUE (test::inkBounds (dialogImage, { 0, 0, 1, dialogImage.getHeight() }, background).isEmpty());
    EXPECT_GT (inkWidth (dialogImage, { 0, 0, c.width / 3, 40 }), 10);

    closeDialogAndProgram (dialog, program);
}

INSTANTIATE_TEST_SUITE_P (Nuvoma2, InstalledProgramInANarrowWindow, testing::ValuesIn (narrowWindows),
                          [] (const auto& info) { return std::string (info.param.code) + std::to_string (info.param.width); });
