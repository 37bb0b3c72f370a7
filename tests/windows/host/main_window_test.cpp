// The main window and its content, in process: the host's Window and
// MainComponent built on this test program's message thread (under Xvfb),
// with no instrument installed or with a fixture installed through the
// installer's registry value, checked for size, children, layout and the
// editor's scaling. Then the real Nuvoma2.exe: its window's client size with
// and without the instrument, on the test display and on Wine virtual
// desktops of several sizes, with a screenshot of each kept in the build's
// captures/host folder.

#include "MainComponentAccess.h"
#include "MainWindow.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using Access = MainComponentAccess;

namespace
{
    const juce::Colour background { 0xff1a1b1b };

    juce::Rectangle<int> rect (int x, int y, int w, int h)   { return { x, y, w, h }; }

    /** The content's children, back to front. */
    std::vector<juce::Component*> childrenOf (juce::Component& c)
    {
        std::vector<juce::Component*> children;

        for (auto* child : c.getChildren())
            children.push_back (child);

        return children;
    }

    /** The standard fixture's editor is 640 x 360. */
    constexpr int fixtureEditorWidth = 640, fixtureEditorHeight = 360;

    /** The test display's main user area is large enough for a case. */
    void expectUserAreaAtLeast (int width, int height)
    {
        auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        ASSERT_GE (display->userArea.getWidth(), width) << "the test display is too small";
        ASSERT_GE (display->userArea.getHeight(), height) << "the test display is too small";
    }

    //==============================================================================
    /** A Window built in process; the settings folder is empty before and
        after, and no instrument is installed unless a variant is given. */
    class InstalledMainWindow : public testing::Test
    {
    protected:
        void TearDown() override
        {
            window = nullptr;
            installed = nullptr;
            test::removeInstallations();
            test::clearSettings();
        }

        MainComponent& open (const wchar_t* variant)
        {
            test::removeInstallations();
            test::clearSettings();

            if (variant != nullptr)
                installed = std::make_unique<test::InstalledInstrument> (variant);

            formats.addFormat (new juce::VST3PluginFormat());
            window = std::make_unique<Window> (formats);
            EXPECT_TRUE (test::pumpPostedMessages());
            return *dynamic_cast<MainComponent*> (window->getContentComponent());
        }

        juce::AudioPluginFormatManager formats;
        std::unique_ptr<test::InstalledInstrument> installed;
        std::unique_ptr<Window> window;
    };
}

//==============================================================================
namespace
{
    struct InitialSizeCase
    {
        const char* name;
        std::optional<juce::Rectangle<int>> userArea;   // none: no main display
        int editorWidth, editorHeight;
        int width, height;
    };

    const std::vector<InitialSizeCase> initialSizeCases {
        { "LargeAreaGivesScaleOne",        rect (0, 0, 1920, 1040), 1024, 865, 1024, 925 },
        { "LaptopAreaScalesDown",          rect (0, 0, 1366, 728),  1024, 865, 695, 647 },
        { "NoMainDisplayAssumes1280x900",  std::nullopt,            1024, 865, 885, 808 },
        { "AreaThatJustFits",              rect (0, 0, 1064, 1025), 1024, 865, 1024, 925 },
        { "OnePixelNarrower",              rect (0, 0, 1063, 1025), 1024, 865, 1023, 924 },
        { "OffsetAreaCountsOnlyItsSize",   rect (300, 200, 1366, 728), 1024, 865, 695, 647 },
        { "FixtureEditorOnFullHd",         rect (0, 0, 1920, 1080), 640, 360, 640, 420 },
        { "FixtureEditorOn640x480",        rect (0, 0, 640, 480),   640, 360, 579, 385 },
        { "WidthLimits",                   rect (0, 0, 360, 2000),  640, 360, 320, 240 },
    };

    class ContentSize : public testing::TestWithParam<InitialSizeCase> {};
}

TEST_P (ContentSize, ScalesTheEditorToTheMainDisplaysUserArea)
{
    const auto& c = GetParam();
    juce::Displays::Display display {};
    display.isMain = true;

    if (c.userArea)
        display.userArea = display.totalArea = *c.userArea;

    auto area = MainComponent::initialArea (c.userArea ? &display : nullptr, c.editorWidth, c.editorHeight);
    EXPECT_EQ (area.getWidth(), c.width);
    EXPECT_EQ (area.getHeight(), c.height);
}

INSTANTIATE_TEST_SUITE_P (MainComponent, ContentSize, testing::ValuesIn (initialSizeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (InstalledMainWindow, WithoutTheInstrumentShowsOnlyTheMessageAt720x440)
{
    auto& content = open (nullptr);

    EXPECT_EQ (window->getName(), "Nuvoma2");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBackgroundColour(), background);
    EXPECT_EQ (window->getWidth(), 720);
    EXPECT_EQ (window->getHeight(), 440);
    EXPECT_EQ (content.getBounds(), rect (0, 0, 720, 440));

    auto& label = Access::messageLabel (content);
    EXPECT_EQ (label.getText(), "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getBounds(), rect (10, 10, 700, 44));

    EXPECT_EQ (Access::settingsButton (content).getBounds(), rect (552, 384, 160, 25));
    EXPECT_EQ (Access::latchButton (content).getBounds(), rect (552, 413, 76, 23));
    EXPECT_EQ (Access::panicButton (content).getBounds(), rect (636, 413, 76, 23));

    // The buttons, then the label; no keyboard, no editor.
    std::vector<juce::Component*> expected { &Access::settingsButton (content), &Access::latchButton (content),
                                             &Access::panicButton (content), &label };
    EXPECT_EQ (childrenOf (content), expected);
    EXPECT_FALSE (Access::keyboard (content).isVisible());
    EXPECT_EQ (Access::instrument (content), nullptr);
    EXPECT_EQ (Access::editor (content), nullptr);

    // No device, no timer, no listener: the keyboard state reaches nothing.
    EXPECT_EQ (Access::deviceManager (content).getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (Access::isTimerRunning (content));
}

TEST_F (InstalledMainWindow, ButtonsHaveTheirTextsColoursAndLatchToggles)
{
    auto& content = open (nullptr);
    auto& settings = Access::settingsButton (content);
    auto& latch = Access::latchButton (content);
    auto& panic = Access::panicButton (content);

    EXPECT_EQ (settings.getButtonText(), "Audio / MIDI");
    EXPECT_EQ (latch.getButtonText(), "LATCH");
    EXPECT_EQ (panic.getButtonText(), "PANIC");

    EXPECT_EQ (latch.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff57626c));
    EXPECT_EQ (latch.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffffff));
    EXPECT_EQ (settings.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff282a29));
    EXPECT_EQ (settings.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffcbd0d4));

    EXPECT_TRUE (latch.getClickingTogglesState());
    EXPECT_FALSE (panic.getClickingTogglesState());

    latch.triggerClick();
    EXPECT_TRUE (test::pumpUntil ([&] { return latch.getToggleState(); }));
    EXPECT_TRUE (Access::latch (content).enabled);

    latch.triggerClick();
    EXPECT_TRUE (test::pumpUntil ([&] { return ! latch.getToggleState(); }));
    EXPECT_FALSE (latch.getToggleState());
    EXPECT_FALSE (Access::latch (content).enabled);
}

TEST_F (InstalledMainWindow, WithTheInstrumentShowsItsEditorAndTheKeyboardAndPlays)
{
    auto& content = open (L"standard");

    ASSERT_NE (Access::instrument (content), nullptr);
    auto* editor = Access::editor (content);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (Access::editorBaseSize (content), juce::Point<int> (fixtureEditorWidth, fixtureEditorHeight));
    EXPECT_TRUE (editor->isVisible());

    // On any display of at least 680 x 520 the editor keeps scale 1: 640 x (360 + 60).
    expectUserAreaAtLeast (680, 520);
    EXPECT_EQ (content.getWidth(), 640);
    EXPECT_EQ (content.getHeight(), 420);
    EXPECT_EQ (window->getWidth(), 640);

    auto& keyboard = Access::keyboard (content);
    EXPECT_TRUE (keyboard.isVisible());
    EXPECT_EQ (keyboard.getRangeStart(), 24);
    EXPECT_EQ (keyboard.getRangeEnd(), 108);
    // Lowest visible key 36, unless the toolkit moves it down so that the
    // keyboard ends at the top of its range.
    EXPECT_LE (keyboard.getLowestVisibleKey(), 36);
    EXPECT_GE (keyboard.getLowestVisibleKey(), 24);
    EXPECT_TRUE (keyboard.getWantsKeyboardFocus());
    EXPECT_EQ (keyboard.getMidiChannel(), 1);
    EXPECT_FALSE (content.getWantsKeyboardFocus());

    // No device error: the label was never added. The editor is shown inside its area.
    std::vector<juce::Component*> children { &Access::settingsButton (content), &Access::latchButton (content),
                                             &Access::panicButton (content), &Access::editorArea (content), &keyboard };
    EXPECT_EQ (childrenOf (content), children);
    EXPECT_EQ (childrenOf (Access::editorArea (content)), std::vector<juce::Component*> { editor });

    // The device of the test set-up (ALSA's default, see scripts/wine-prefix.sh) is open and plays the instrument.
    auto& devices = Access::deviceManager (content);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "no audio output in this Wine set-up";
    EXPECT_EQ (devices.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 0);
    EXPECT_EQ (Access::player (content).getCurrentProcessor(), Access::instrument (content));
    EXPECT_EQ (Access::instrument (content)->getPlayHead(), &Access::player (content).clock);

    // The timer ticks every 10 ms: over a hundred ticks never faster on
    // average, and the median tick within four periods (a loaded machine
    // delays ticks, measured up to 18 ms, but not that far).
    EXPECT_TRUE (Access::isTimerRunning (content));
    EXPECT_EQ (Access::timerInterval (content), 10);
    std::vector<double> perTick;    // ms, for each tick after the first
    auto last = Access::timerTicks (content);
    ASSERT_TRUE (test::pumpUntil ([&] { return Access::timerTicks (content) != last; }));
    last = Access::timerTicks (content);
    const auto first = last;
    auto lastTime = juce::Time::getMillisecondCounterHiRes();
    const auto start = lastTime;

    for (auto deadline = start + 10000.0; last < first + 100 && juce::Time::getMillisecondCounterHiRes() < deadline;)
    {
        test::pumpMessages (1);
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (const auto ticks = Access::timerTicks (content); ticks != last)
        {
            perTick.insert (perTick.end(), ticks - last, (now - lastTime) / (ticks - last));
            last = ticks;
            lastTime = now;
        }
    }

    ASSERT_GE (perTick.size(), 100u) << "the timer stopped";
    const auto mean = (lastTime - start) / (double) perTick.size();
    std::sort (perTick.begin(), perTick.end());
    const auto median = perTick[perTick.size() / 2];
    std::cout << "timer: " << mean << " ms per tick on average, median " << median << " ms" << std::endl;
    EXPECT_GE (mean, 9.5);
    EXPECT_LE (median, 40.0);
}

TEST_F (InstalledMainWindow, WithAnInstrumentWithoutEditorKeepsTheBaseSize)
{
    auto& content = open (L"noeditor");

    ASSERT_NE (Access::instrument (content), nullptr);
    EXPECT_EQ (Access::editor (content), nullptr);
    EXPECT_EQ (Access::editorBaseSize (content), juce::Point<int> (1024, 865));

    // The base size keeps scale 1 on a display of at least 1064 x 1025: 1024 x (865 + 60).
    expectUserAreaAtLeast (1064, 1025);
    EXPECT_EQ (content.getWidth(), 1024);
    EXPECT_EQ (content.getHeight(), 925);
    EXPECT_TRUE (Access::keyboard (content).isVisible());
}

namespace
{
    // The standard fixture's editor is 640 x 360; the strip takes the bottom
    // 60 pixels. scale = min (max (h - 60, 1) / 360, w / 640); x = (w - (int)
    // (640 x scale)) / 2; the editor's area is where the editor transformed by
    // the scale would show: from scale x x, (int) (640 x scale) by (int) (360 x
    // scale), inside the content above the strip; the keyboard is max (w - 176, 1) wide with keys
    // of max (width / 50, 10).
    struct LayoutCase
    {
        const char* name;
        int width, height;
        double scale;           // 0: no width, no scale
        int editorX;
        double shownX, shownWidth;
        int keyboardWidth;
        float keyWidth;
    };

    const std::vector<LayoutCase> layoutCases {
        { "EditorSize",         640, 420,  1.0,            0,   0.0,    640.0,  464,  10.0f },
        { "Wider",              1280, 420, 1.0,            320, 320.0,  640.0,  1104, 22.08f },
        { "Taller",             640, 840,  1.0,            0,   0.0,    640.0,  464,  10.0f },
        { "Larger",             2000, 1000, 940.0 / 360.0, 164, 428.2,  1671.1, 1824, 36.48f },
        { "HalfSize",           320, 240,  0.5,            0,   0.0,    320.0,  144,  10.0f },
        { "OddSize",            501, 333,  273.0 / 360.0,  8,   6.1,    485.3,  325,  10.0f },
        { "StripOnly",          400, 60,   1.0 / 360.0,    199, 0.6,    1.8,    224,  10.0f },
        { "LowerThanTheStrip",  100, 50,   1.0 / 360.0,    49,  0.1,    1.8,    1,    10.0f },
        { "NarrowerThanColumn", 150, 300,  150.0 / 640.0,  0,   0.0,    150.0,  1,    10.0f },
        { "NoWidth",            0, 300,    0.0,            0,   0.0,    0.0,    1,    10.0f },
    };

    /** A content with the standard fixture, not in a window, so that any size can be given. */
    class InstalledLayout : public testing::TestWithParam<LayoutCase>
    {
    protected:
        void SetUp() override
        {
            test::clearSettings();
            formats.addFormat (new juce::VST3PluginFormat());
            content = std::make_unique<MainComponent> (formats);
        }

        void TearDown() override
        {
            content = nullptr;
            test::clearSettings();
        }

        test::InstalledInstrument installed { L"standard" };
        juce::AudioPluginFormatManager formats;
        std::unique_ptr<MainComponent> content;
    };
}

TEST_P (InstalledLayout, ScalesTheEditorAndPlacesTheStrip)
{
    const auto& c = GetParam();
    auto* editor = Access::editor (*content);
    ASSERT_NE (editor, nullptr);

    content->setSize (c.width, c.height);
    const int w = c.width, h = c.height;

    // The standard fixture cannot scale itself: never resized, shown at its
    // own size from the area's top left and cut to the area.
    auto& area = Access::editorArea (*content);
    EXPECT_EQ (editor->getParentComponent(), &area);
    EXPECT_EQ (editor->getBounds(), rect (0, 0, fixtureEditorWidth, fixtureEditorHeight));
    EXPECT_FALSE (editor->getTransform().isSingularity());

    if (c.scale > 0.0)
    {
        EXPECT_EQ (area.getX(), juce::roundToInt (c.editorX * c.scale));
        EXPECT_NEAR (area.getX(), c.shownX, 1.0);
        EXPECT_EQ (area.getY(), 0);
        // Above scale 1 the scaled left edge pushes the area past the right edge, where it ends.
        EXPECT_EQ (area.getWidth(), std::min ((int) (fixtureEditorWidth * c.scale), w - area.getX()));
        EXPECT_NEAR (area.getWidth(), std::min (c.shownWidth, w - c.shownX), 1.0);
        EXPECT_EQ (area.getHeight(), std::min ((int) (fixtureEditorHeight * c.scale), std::max (h - 60, 0)));
    }
    else
    {
        // No width leaves no scale and no area.
        EXPECT_TRUE (area.getBounds().isEmpty());
    }

    auto& keyboard = Access::keyboard (*content);
    EXPECT_EQ (keyboard.getBounds(), rect (0, h - 60, c.keyboardWidth, 60));
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), c.keyWidth);

    EXPECT_EQ (Access::settingsButton (*content).getBounds(), rect (w - 168, h - 56, 160, 25));
    EXPECT_EQ (Access::latchButton (*content).getBounds(), rect (w - 168, h - 27, 76, 23));
    EXPECT_EQ (Access::panicButton (*content).getBounds(), rect (w - 84, h - 27, 76, 23));
    EXPECT_EQ (Access::messageLabel (*content).getBounds(), rect (10, 10, std::max (w - 20, 0), 44));
}

INSTANTIATE_TEST_SUITE_P (MainComponent, InstalledLayout, testing::ValuesIn (layoutCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (InstalledMainWindow, ShrinkingTheWindowScalesTheEditorDownKeepingItsShape)
{
    auto& content = open (L"standard");
    auto* editor = Access::editor (content);
    ASSERT_NE (editor, nullptr);

    for (auto size : { juce::Point<int> (500, 333), juce::Point<int> (320, 240), juce::Point<int> (900, 700) })
    {
        window->setSize (size.x, size.y);
        EXPECT_TRUE (test::pumpPostedMessages());
        ASSERT_EQ (content.getWidth(), size.x);
        ASSERT_EQ (content.getHeight(), size.y);

        auto shown = Access::editorArea (content).getBounds();
        EXPECT_EQ (editor->getWidth(), fixtureEditorWidth);
        EXPECT_EQ (editor->getHeight(), fixtureEditorHeight);
        EXPECT_NEAR (shown.getWidth() / (double) shown.getHeight(), fixtureEditorWidth / (double) fixtureEditorHeight, 0.02);
        EXPECT_LE (shown.getBottom(), size.y - 60 + 1);
        EXPECT_LE (shown.getRight(), size.x + 1);
        EXPECT_EQ (Access::keyboard (content).getBounds(), rect (0, size.y - 60, size.x - 176, 60));
    }
}

//==============================================================================
// The real program.

namespace
{
    class InstalledProgramWindow : public testing::Test
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }
    };

    /** Waits until the client area is painted, then captures and keeps it;
        a null image when it was not painted or stayed covered. */
    juce::Image screenshotOf (test::RunningProgram& program, const std::wstring& name)
    {
        auto image = test::capturePainted (program.window(), background);

        if (image.isValid())
            std::wcout << L"screenshot: " << test::saveScreenshot (image, name) << std::endl;

        return image;
    }

    /** The fraction of white pixels (keys) along a line. */
    double whiteAlong (const juce::Image& image, juce::Rectangle<int> line)
    {
        return test::fractionOfColour (image, line, juce::Colours::white, 24);
    }
}

TEST_F (InstalledProgramWindow, WithoutTheInstrumentIs720x440WithMessageButtonsAndNoKeyboard)
{
    // Nuvoma2.exe copied alone into a folder; nothing installed anywhere.
    auto copy = test::makeProgramCopy (L"window-not-found", L"");
    test::RunningProgram program (copy.exe, {}, copy.folder);
    ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();

    auto size = program.clientSize();
    EXPECT_EQ (size.cx, 720);
    EXPECT_EQ (size.cy, 440);

    auto image = screenshotOf (program, L"not-found-window");
    ASSERT_EQ (image.getWidth(), 720);

    // The message is drawn in the label at the top, centred: light pixels
    // in the middle of the label, none at its far ends.
    EXPECT_LT (test::fractionOfColour (image, rect (200, 10, 320, 44), background), 0.98);
    EXPECT_GT (test::fractionOfColour (image, rect (10, 10, 60, 44), background), 0.99);
    EXPECT_GT (test::fractionOfColour (image, rect (650, 10, 60, 44), background), 0.99);

    // No keyboard in the strip; the three buttons at the bottom right.
    EXPECT_GT (test::fractionOfColour (image, rect (0, 380, 540, 60), background), 0.99);
    EXPECT_EQ (whiteAlong (image, rect (0, 430, 540, 1)), 0.0);
    EXPECT_LT (test::fractionOfColour (image, rect (552, 384, 160, 25), background), 0.5);
    EXPECT_LT (test::fractionOfColour (image, rect (552, 413, 76, 23), background), 0.5);
    EXPECT_LT (test::fractionOfColour (image, rect (636, 413, 76, 23), background), 0.5);

    auto result = program.close();
    EXPECT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, 0u) << result.description;
}

TEST_F (InstalledProgramWindow, WithTheInstrumentFitsTheEditorToTheDisplay)
{
    // The standard fixture beside a copy of Nuvoma2.exe: found in the program's own folder.
    auto copy = test::makeProgramCopy (L"window-loaded", L"standard");
    test::RunningProgram program (copy.exe, {}, copy.folder);
    ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();

    // This test program sees the same display as the child: at scale 1, 640 x (360 + 60).
    expectUserAreaAtLeast (680, 520);
    auto size = program.clientSize();
    EXPECT_EQ (size.cx, 640);
    EXPECT_EQ (size.cy, 420);

    auto image = screenshotOf (program, L"loaded-window");
    ASSERT_EQ (image.getWidth(), 640);
    const int h = (int) size.cy, w = (int) size.cx;

    // White keys along the bottom of the keyboard, none beside it.
    EXPECT_GT (whiteAlong (image, rect (0, h - 5, w - 176, 1)), 0.5);
    EXPECT_EQ (whiteAlong (image, rect (w - 176, h - 5, 176, 1)), 0.0);
    // The editor's area is not the plain background.
    EXPECT_LT (test::fractionOfColour (image, rect (0, 0, w, h - 60), background), 0.98);

    auto result = program.close();
    EXPECT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, 0u) << result.description;
}

namespace
{
    // The fixture's editor on a whole desktop W x H: scale = min (1, (W - 40) / 640,
    // (H - 100) / 420). 1024 x 768 and 800 x 600 leave scale 1; 640 x 480 gives
    // 380 / 420 = 0.904762: (int) 579.05 x ((int) 325.71 + 60).
    struct DesktopCase
    {
        const char* name;
        int width, height;
        int clientWidth, clientHeight;
    };

    const std::vector<DesktopCase> desktopCases {
        { "Desktop1024x768", 1024, 768, 640, 420 },
        { "Desktop800x600",  800, 600,  640, 420 },
        { "Desktop640x480",  640, 480,  579, 385 },
    };

    class InstalledProgramOnDesktop : public InstalledProgramWindow, public testing::WithParamInterface<DesktopCase> {};
}

TEST_P (InstalledProgramOnDesktop, SizesItsWindowToTheDesktop)
{
    // Nuvoma2.exe with the standard fixture, started inside a Wine virtual
    // desktop of the case's size, whose whole area is the main display's user area.
    const auto& c = GetParam();
    auto copy = test::makeProgramCopy (test::widen (std::string ("window-") + c.name), L"standard");
    test::RunningProgram program (copy.exe, {}, copy.folder, SIZE { c.width, c.height });
    ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();

    auto size = program.clientSize();
    EXPECT_EQ (size.cx, c.clientWidth);
    EXPECT_EQ (size.cy, c.clientHeight);

    // Kept when it could be taken; other tests' windows may lie over the desktop for a while.
    screenshotOf (program, test::widen (std::string ("loaded-window-") + c.name));

    auto result = program.close();
    EXPECT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, 0u) << result.description;
}

INSTANTIATE_TEST_SUITE_P (MainComponent, InstalledProgramOnDesktop, testing::ValuesIn (desktopCases),
                          [] (const auto& info) { return std::string (info.param.name); });
