// The audio/MIDI settings dialog and the user-interface language.
//
// In process: the main window built on this test program's message thread
// (no instrument installed), its "Audio / MIDI" button clicked, and the
// dialog checked for its title and options, the tempo row, the layout that
// follows the device selector, the tempo that reaches the play head at once
// and is saved at exit, and the selector's labels in two languages.
//
// Then the real Nuvoma2.exe, started under Wine with several user locales:
// the not-found window shows the message in the locale's language (English
// for a language without a text), and the dialog opens once, changes the
// tempo, closes with Escape and leaves the tempo in "tempo.txt", and a run
// that Windows ends while the dialog is open ends cleanly. Screenshots of the
// windows and dialogs are kept in the build's captures/host folder.

#include "LocaleSupport.h"
#include "MainComponentAccess.h"
#include "MainWindow.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

using Access = MainComponentAccess;

namespace
{
    const juce::Colour background { 0xff1a1b1b };
    const char* const dialogTitle = "Nuvoma2 \xc2\xb7 Audio / MIDI";

    juce::Rectangle<int> rect (int x, int y, int w, int h)   { return { x, y, w, h }; }

    /** Pumps messages until the condition holds, at most timeoutMs. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        for (auto start = juce::Time::getMillisecondCounter(); ! condition();)
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
                return false;

            test::pumpMessages (10);
        }

        return true;
    }

    template <typename ComponentType>
    void collect (juce::Component& parent, std::vector<ComponentType*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<ComponentType*> (child))
                found.push_back (c);

            collect (*child, found);
        }
    }

    /** The open dialog and the parts of its panel. */
    struct OpenDialog
    {
        juce::DialogWindow* window = nullptr;
        juce::Component* panel = nullptr;
        juce::AudioDeviceSelectorComponent* selector = nullptr;
        juce::Slider* slider = nullptr;
        juce::Label* label = nullptr;

        juce::StringArray selectorLabelTexts() const
        {
            std::vector<juce::Label*> labels;
            collect (*selector, labels);
            juce::StringArray texts;

            for (auto* l : labels)
                texts.add (l->getText());

            return texts;
        }
    };

    juce::DialogWindow* currentDialog()
    {
        return dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    //==============================================================================
    /** The main window built in process without an instrument; the settings
        folder is empty before and after, the translations are none. */
    class InstalledSettingsDialog : public testing::Test
    {
    protected:
        void SetUp() override
        {
            test::removeInstallations();
            test::clearSettings();
        }

        void TearDown() override
        {
            window = nullptr;   // and with it a dialog still open
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            test::clearSettings();
        }

        MainComponent& openWindow()
        {
            formats.addFormat (new juce::VST3PluginFormat());
            window = std::make_unique<Window> (formats);
            test::pumpMessages (100);
            content = dynamic_cast<MainComponent*> (window->getContentComponent());
            return *content;
        }

        /** Clicks "Audio / MIDI" and waits for the dialog. */
        OpenDialog openDialog()
        {
            OpenDialog d;
            Access::settingsButton (*content).triggerClick();

            if (! pumpUntil ([] { return currentDialog() != nullptr; }))
                return d;

            d.window = currentDialog();
            d.panel = d.window->getContentComponent();

            for (auto* child : d.panel->getChildren())
            {
                if (auto* s = dynamic_cast<juce::AudioDeviceSelectorComponent*> (child))  d.selector = s;
                if (auto* s = dynamic_cast<juce::Slider*> (child))                        d.slider = s;
                if (auto* l = dynamic_cast<juce::Label*> (child))                         d.label = l;
            }

            return d;
        }

        /** Presses Escape in the dialog, through its window, and waits until it is gone. */
        bool pressEscape (const OpenDialog& d)
        {
            juce::Component::SafePointer<juce::Component> dialog (d.window);
            auto handle = (HWND) d.window->getWindowHandle();
            PostMessageW (handle, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            PostMessageW (handle, WM_KEYUP, VK_ESCAPE, 0xc0010001);
            return pumpUntil ([&] { return dialog == nullptr; });
        }

        double playHeadTempo()
        {
            auto position = Access::player (*content).clock.getPosition();
            return position.hasValue() && position->getBpm().hasValue() ? *position->getBpm() : -1.0;
        }

        juce::AudioPluginFormatManager formats;
        std::unique_ptr<Window> window;
        MainComponent* content = nullptr;
    };
}

//==============================================================================
TEST_F (InstalledSettingsDialog, OpensAModalFixedSizeDialogCentredOnTheMainWindow)
{
    openWindow();
    auto d = openDialog();
    ASSERT_NE (d.window, nullptr);

    EXPECT_EQ (d.window->getName(), juce::String::fromUTF8 (dialogTitle));
    EXPECT_EQ (d.window->getName().toUTF8().getAddress(), std::string ("Nuvoma2 \xc2\xb7 Audio / MIDI"));
    EXPECT_TRUE (d.window->isUsingNativeTitleBar());
    EXPECT_FALSE (d.window->isResizable());
    EXPECT_EQ (d.window->getBackgroundColour(), background);
    EXPECT_TRUE (d.window->isCurrentlyModal());
    EXPECT_TRUE (d.window->isOnDesktop());

    auto dialogCentre = d.window->getScreenBounds().getCentre();
    auto mainCentre = content->getScreenBounds().getCentre();
    EXPECT_LE (std::abs (dialogCentre.x - mainCentre.x), 1);
    EXPECT_LE (std::abs (dialogCentre.y - mainCentre.y), 1);

    // The panel: the selector, the slider and the label, in that order.
    ASSERT_NE (d.selector, nullptr);
    ASSERT_NE (d.slider, nullptr);
    ASSERT_NE (d.label, nullptr);
    std::vector<juce::Component*> children (d.panel->getChildren().begin(), d.panel->getChildren().end());
    EXPECT_EQ (children, (std::vector<juce::Component*> { d.selector, d.slider, d.label }));

    // The main window takes no input while the dialog is open.
    EXPECT_TRUE (content->isCurrentlyBlockedByAnotherModalComponent());

    ASSERT_TRUE (pressEscape (d));
    EXPECT_EQ (currentDialog(), nullptr);
    EXPECT_FALSE (content->isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (InstalledSettingsDialog, TheTempoRowStartsAtTheCurrentTempoAndCoversItsRange)
{
    openWindow();

    for (auto tempo : { 120.0, 97.3 })
    {
        Access::player (*content).clock.setBpm (tempo);
        auto d = openDialog();
        ASSERT_NE (d.slider, nullptr);

        EXPECT_EQ (d.slider->getValue(), tempo);
        EXPECT_EQ (d.slider->getSliderStyle(), juce::Slider::IncDecButtons);
        EXPECT_EQ (d.slider->getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_TRUE (d.slider->isTextBoxEditable());
        EXPECT_EQ (d.slider->getTextBoxWidth(), 90);
        EXPECT_EQ (d.slider->getTextBoxHeight(), 26);
        EXPECT_EQ (d.slider->getMinimum(), 30.0);
        EXPECT_EQ (d.slider->getMaximum(), 300.0);
        EXPECT_DOUBLE_EQ (d.slider->getInterval(), 0.1);

        EXPECT_EQ (d.label->getText(), "Tempo:");
        EXPECT_EQ (d.label->getJustificationType(), juce::Justification::centredRight);

        // Opening the dialog changes nothing.
        EXPECT_EQ (playHeadTempo(), tempo);
        ASSERT_TRUE (pressEscape (d));
    }
}

TEST_F (InstalledSettingsDialog, EveryTempoChangeReachesThePlayHeadAtOnceAndIsSavedAtExit)
{
    openWindow();
    auto d = openDialog();
    ASSERT_NE (d.slider, nullptr);

    d.slider->setValue (140.0, juce::sendNotificationSync);
    EXPECT_EQ (playHeadTempo(), 140.0);

    // Typed into the slider's text box.
    std::vector<juce::Label*> boxes;
    collect (*d.slider, boxes);
    ASSERT_EQ (boxes.size(), 1u);
    auto& box = *boxes.front();
    EXPECT_TRUE (box.isEditable());

    struct Typed { const char* text; double tempo; };
    const Typed typed[] {
        { "500", 300.0 },
        { "12", 30.0 },
        { "-7", 30.0 },
        { "300.04", 300.0 },
        { "88.88", 88.9 },
        { "29.95", 30.0 },
        { "30", 30.0 },
        { "250.5", 250.5 },
    };

    for (auto& t : typed)
    {
        box.setText (t.text, juce::sendNotificationSync);
        EXPECT_NEAR (d.slider->getValue(), t.tempo, 1e-9) << t.text;
        EXPECT_NEAR (playHeadTempo(), t.tempo, 1e-9) << t.text;
    }

    // Closing keeps the tempo; the next dialog shows it.
    ASSERT_TRUE (pressEscape (d));
    EXPECT_NEAR (playHeadTempo(), 250.5, 1e-9);
    auto again = openDialog();
    ASSERT_NE (again.slider, nullptr);
    EXPECT_NEAR (again.slider->getValue(), 250.5, 1e-9);
    ASSERT_TRUE (pressEscape (again));

    window = nullptr;
    EXPECT_EQ (test::readFile (test::settingsFile (L"tempo.txt")), std::optional<std::string> ("250.5"));
}

TEST_F (InstalledSettingsDialog, ThePanelFollowsTheSelectorsHeightAndTheDialogFollowsThePanel)
{
    auto& main = openWindow();
    auto d = openDialog();
    ASSERT_NE (d.selector, nullptr);

    auto expectLayout = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        const int h = d.selector->getHeight();
        EXPECT_GT (h, 0);
        EXPECT_EQ (d.selector->getBounds(), rect (0, 0, 560, h));
        EXPECT_EQ (d.panel->getBounds().withPosition (0, 0), rect (0, 0, 560, h + 44));
        EXPECT_EQ (d.label->getBounds(), rect (20, h + 8, 148, 28));
        EXPECT_EQ (d.slider->getBounds(), rect (176, h + 8, 220, 28));
        EXPECT_EQ (d.window->getWidth(), 560);
        EXPECT_EQ (d.window->getHeight(), h + 44);
        return h;
    };

    // No device is open in the not-found window: the selector shows its type list only.
    auto& devices = Access::deviceManager (main);
    ASSERT_EQ (devices.getCurrentAudioDevice(), nullptr);
    auto closedHeight = expectLayout ("no device");

    // A device opened elsewhere adds its settings to the selector, which grows.
    devices.initialiseWithDefaultDevices (0, 2);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "no audio output in this Wine set-up";
    ASSERT_TRUE (pumpUntil ([&] { return d.selector->getHeight() > closedHeight; }));
    auto openHeight = expectLayout ("device open");

    devices.closeAudioDevice();
    ASSERT_TRUE (pumpUntil ([&] { return d.selector->getHeight() < openHeight; }));
    expectLayout ("device closed");

    ASSERT_TRUE (pressEscape (d));
}

TEST_F (InstalledSettingsDialog, TheSelectorShowsItsLabelsInTheInstalledLanguage)
{
    struct Case
    {
        const char* localeName;
        std::vector<const char*> labels;
    };

    const Case cases[] {
        { "en-US", { "Audio device type:", "Active MIDI inputs:" } },
        { "de-AT", { "Audiogerätetyp:", "Aktive MIDI-Eingänge:" } },
        { "zh-CN", { "音频设备类型：", "启用的MIDI输入：" } },
    };

    openWindow();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.localeName);
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale (c.localeName), false));

        auto d = openDialog();
        ASSERT_NE (d.selector, nullptr);
        auto texts = d.selectorLabelTexts();

        for (auto* label : c.labels)
            EXPECT_TRUE (texts.contains (juce::String::fromUTF8 (label))) << label << " in " << texts.joinIntoString (" | ");

        // The tempo row and the title stay in English.
        EXPECT_EQ (d.label->getText(), "Tempo:");
        EXPECT_EQ (d.window->getName(), juce::String::fromUTF8 (dialogTitle));
        ASSERT_TRUE (pressEscape (d));
    }
}

//==============================================================================
// The real program, with the user locale of a Unix locale name.

namespace
{
    /** Waits until a condition holds, at most timeoutMs, checking every 50 ms. */
    bool waitUntil (const std::function<bool()>& condition, DWORD timeoutMs = 10000)
    {
        for (auto start = GetTickCount64(); ! condition(); Sleep (50))
            if (GetTickCount64() - start > timeoutMs)
                return false;

        return true;
    }

    void clickIn (HWND window, POINT client)
    {
        test::placeCursor (window, client);
        auto position = MAKELPARAM ((WORD) (short) client.x, (WORD) (short) client.y);
        // Posted together: the program takes them in order, so the release
        // comes before anything that the press starts (such as a button's
        // repeat timer) however long the program takes to get to them.
        PostMessageW (window, WM_MOUSEMOVE, 0, position);
        PostMessageW (window, WM_LBUTTONDOWN, MK_LBUTTON, position);
        PostMessageW (window, WM_LBUTTONUP, 0, position);
    }

    SIZE clientSizeOf (HWND window)
    {
        RECT r {};
        GetClientRect (window, &r);
        return { r.right, r.bottom };
    }

    /** Captures a window once it is painted, keeps it and returns it; a null
        image when it was not painted in time. */
    juce::Image keepScreenshot (HWND window, const std::wstring& name)
    {
        auto image = test::capturePainted (window, background);

        if (image.isNull())
            ADD_FAILURE() << "the window was not painted";
        else
            std::wcout << L"screenshot: " << test::saveScreenshot (image, name) << std::endl;

        return image;
    }

    /** The horizontal extent of the pixels in an area that differ from the background. */
    int inkWidth (const juce::Image& image, juce::Rectangle<int> area)
    {
        int left = -1, right = -1;

        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (test::fractionOfColour (image, rect (x, y, 1, 1), background, 24) == 0.0)
                {
                    if (left < 0)
                        left = x;

                    right = x;
                    break;
                }

        return left < 0 ? 0 : right - left + 1;
    }

    double fractionEqual (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int equal = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) == b.getPixelAt (x, y))
                    ++equal;

        return equal / (double) area.getWidth() / (double) area.getHeight();
    }

    /** The real program, started alone or with the standard fixture in a
        locale; the settings folder is empty before and after. */
    class InstalledLocalisedProgram : public testing::Test
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }

        /** The not-found window of Nuvoma2.exe started alone in the locale, captured. */
        juce::Image notFoundWindow (const std::wstring& name, const std::wstring& unixLocale)
        {
            auto copy = test::makeProgramCopy (L"language-" + name, L"");
            test::RunningProgram program (test::startInLocale (copy.exe, copy.folder, unixLocale));

            if (program.waitForWindow() == nullptr)
            {
                ADD_FAILURE() << "no window: " << program.describe();
                return {};
            }

            auto size = program.clientSize();
            EXPECT_EQ (size.cx, 720);
            EXPECT_EQ (size.cy, 440);
            auto image = keepScreenshot (program.window(), L"not-found-window-" + name);

            auto result = program.close();
            EXPECT_FALSE (result.timedOut) << result.description;
            EXPECT_EQ (result.exitCode, 0u) << result.description;
            return image;
        }

        /** The middle of "Audio / MIDI", at (w - 168, h - 56, 160, 25) in the program's window. */
        static POINT settingsButton (test::RunningProgram& program)
        {
            auto size = program.clientSize();
            return { size.cx - 88, size.cy - 44 };
        }

        /** Clicks "Audio / MIDI" and waits for the program's one dialog; null if none came. */
        static HWND openSettingsDialog (test::RunningProgram& program)
        {
            program.click (settingsButton (program));

            if (! waitUntil ([&] { return test::settingsDialogsOf (processOf (program)).size() == 1; }))
                return nullptr;

            return test::settingsDialogsOf (processOf (program)).front();
        }

        /** Clicks the tempo's increment button: the row sits 36 pixels above
            the bottom, the slider at x 176 is a 90-pixel text box, then the
            decrement and increment buttons. The program takes the posted
            messages in order, so what is posted next comes after the click. */
        static void incrementTempo (HWND dialog)
        {
            clickIn (dialog, { 364, clientSizeOf (dialog).cy - 22 });
        }

        static DWORD processOf (test::RunningProgram& program)
        {
            DWORD processId = 0;
            GetWindowThreadProcessId (program.window(), &processId);
            return processId;
        }

        juce::Image englishWindow()
        {
            static juce::Image english;

            if (english.isNull())
                english = notFoundWindow (L"en", L"en_US.UTF-8");

            return english;
        }
    };

    struct LanguageCase
    {
        const char* name;
        const wchar_t* unixLocale;
        bool english;       // the locale's language has no text
        int minimumInkWidth;    // the whole message is drawn, not only its Latin letters
    };

    const LanguageCase languageCases[] {
        { "German",             L"de_DE.UTF-8", false, 350 },
        { "Japanese",           L"ja_JP.UTF-8", false, 350 },
        { "Arabic",             L"ar_EG.UTF-8", false, 300 },
        { "Greek",              L"el_GR.UTF-8", true,  330 },
        { "ChineseSimplified",  L"zh_CN.UTF-8", false, 220 },
        { "ChineseTraditional", L"zh_TW.UTF-8", false, 220 },
        { "Korean",             L"ko_KR.UTF-8", false, 300 },
        { "French",             L"fr_FR.UTF-8", false, 300 },
        { "Russian",            L"ru_RU.UTF-8", false, 280 },
    };

    class InstalledProgramInLocale : public InstalledLocalisedProgram, public testing::WithParamInterface<LanguageCase> {};
}

TEST_P (InstalledProgramInLocale, ShowsTheNotFoundMessageInTheLocalesLanguage)
{
    const auto& c = GetParam();
    const auto label = rect (10, 10, 700, 44);

    auto english = englishWindow();
    ASSERT_FALSE (english.isNull());

    auto image = notFoundWindow (test::widen (c.name), c.unixLocale);
    ASSERT_FALSE (image.isNull());
    ASSERT_EQ (image.getBounds(), english.getBounds());

    EXPECT_GE (inkWidth (image, label), c.minimumInkWidth);

    if (c.english)
        EXPECT_EQ (fractionEqual (image, english, label), 1.0);
    else
        EXPECT_LT (fractionEqual (image, english, label), 0.98);

    // Nothing else is drawn above the buttons.
    EXPECT_EQ (test::fractionOfColour (image, rect (0, 60, 720, 320), background), 1.0);
}

INSTANTIATE_TEST_SUITE_P (Nuvoma2, InstalledProgramInLocale, testing::ValuesIn (languageCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
    struct DialogCase
    {
        const char* name;
        const wchar_t* unixLocale;
        const wchar_t* instrument;  // the fixture beside the program; none: the not-found window
    };

    const DialogCase dialogCases[] {
        { "English",                L"en_US.UTF-8", L"" },
        { "German",                 L"de_DE.UTF-8", L"" },
        { "French",                 L"fr_FR.UTF-8", L"" },
        { "ChineseSimplified",      L"zh_CN.UTF-8", L"" },
        { "Japanese",               L"ja_JP.UTF-8", L"" },
        // With the instrument the device is open: the selector also shows its settings.
        { "EnglishWithDevice",      L"en_US.UTF-8", L"standard" },
        { "GermanWithDevice",       L"de_DE.UTF-8", L"standard" },
        { "KoreanWithDevice",       L"ko_KR.UTF-8", L"standard" },
        { "ChineseTraditionalWithDevice", L"zh_TW.UTF-8", L"standard" },
    };

    class InstalledProgramDialog : public InstalledLocalisedProgram, public testing::WithParamInterface<DialogCase> {};
}

TEST_P (InstalledProgramDialog, OpensOnceChangesTheTempoClosesWithEscapeAndSavesTheTempo)
{
    const auto& c = GetParam();
    auto copy = test::makeProgramCopy (L"dialog-" + test::widen (c.name), c.instrument);
    test::RunningProgram program (test::startInLocale (copy.exe, copy.folder, c.unixLocale));
    ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();
    auto processId = processOf (program);
    auto dialog = openSettingsDialog (program);
    ASSERT_NE (dialog, nullptr);

    // Fixed size: no sizing frame, no maximise button.
    auto style = GetWindowLongW (dialog, GWL_STYLE);
    EXPECT_EQ (style & WS_THICKFRAME, 0);
    EXPECT_EQ (style & WS_MAXIMIZEBOX, 0);

    auto size = clientSizeOf (dialog);
    EXPECT_EQ (size.cx, 560);
    auto image = keepScreenshot (dialog, L"settings-dialog-" + test::widen (c.name));
    ASSERT_FALSE (image.isNull());
    EXPECT_GT (test::fractionOfColour (image, image.getBounds(), background), 0.5);

    // The main window is blocked: clicking its button again opens no second
    // dialog. The program takes the clicks before the Escape posted after
    // them, so a dialog that they opened would show once the first has gone.
    program.click (settingsButton (program));
    program.click (settingsButton (program));

    incrementTempo (dialog);

    PostMessageW (dialog, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW (dialog, WM_KEYUP, VK_ESCAPE, 0xc0010001);
    EXPECT_TRUE (waitUntil ([&] { return ! IsWindow (dialog) || ! IsWindowVisible (dialog); }));
    EXPECT_TRUE (test::settingsDialogsOf (processId).empty());

    auto result = program.close();
    EXPECT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, 0u) << result.description;
    EXPECT_EQ (test::readFile (test::settingsFile (L"tempo.txt")), std::optional<std::string> ("120.1"));
}

INSTANTIATE_TEST_SUITE_P (Nuvoma2, InstalledProgramDialog, testing::ValuesIn (dialogCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledLocalisedProgram, EndingTheSessionWithTheDialogOpenEndsCleanlyAndSavesTheTempo)
{
    // Windows asks the program to end (as at log-off) while the dialog is open.
    auto copy = test::makeProgramCopy (L"dialog-end-session", L"standard");
    test::RunningProgram program (test::startInLocale (copy.exe, copy.folder, L"en_US.UTF-8"));
    ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();
    auto dialog = openSettingsDialog (program);
    ASSERT_NE (dialog, nullptr);
    incrementTempo (dialog);

    auto process = OpenProcess (SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processOf (program));
    ASSERT_NE (process, nullptr);
    PostMessageW (program.window(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ (WaitForSingleObject (process, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1234;
    GetExitCodeProcess (process, &exitCode);
    CloseHandle (process);

    EXPECT_EQ (exitCode, 0u);
    EXPECT_EQ (test::readFile (test::settingsFile (L"tempo.txt")), std::optional<std::string> ("120.1"));
}
