// The instrument's editor in a main window smaller than the editor. In
// process: the host's Window (under Xvfb) with fixture editors of the real
// instrument's size, 1024 x 865 (one of a fixed size, one that scales itself
// through a content scale factor, one that can be resized), and the standard
// 640 x 360 one, at the content sizes that a 1366 x 728 user area (a 1366 x 768
// laptop) and a 640 x 480 desktop give. Expected on the screen: the plug-in's
// native window, as Win32 reports it, lies inside the editor area and fills it
// when the editor scales itself; the screenshot shows the whole strip and
// none of the editor in it; a click on each of the strip's buttons and on a
// key, delivered to the native window under the point, works. Then the real
// Nuvoma2.exe on Wine virtual desktops of 1366 x 768 and 640 x 480: the same
// rectangles, with a screenshot of each kept in the build's captures/host folder.

#include "MainComponentAccess.h"
#include "MainWindow.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>

using Access = MainComponentAccess;

namespace
{
    const juce::Colour background { 0xff1a1b1b };
    const juce::Colour buttonColour { 0xff282a29 };         // the program's default for buttons
    const juce::Colour largeEditorColour { 0xff24405c };    // the 1024 x 865 fixtures' background

    juce::Rectangle<int> toRectangle (const RECT& r)   { return { r.left, r.top, r.right - r.left, r.bottom - r.top }; }

    //==============================================================================
    /** The area that the layout gives the editor in a content of w x h: the
        editor's base size times the scale, at the scaled left edge. */
    juce::Rectangle<int> editorAreaFor (int w, int h, int baseWidth, int baseHeight)
    {
        auto scale = std::min (std::max (h - 60, 1) / (double) baseHeight, w / (double) baseWidth);
        auto x = (w - (int) (baseWidth * scale)) / 2;
        return juce::Rectangle<int> (juce::roundToInt (x * scale), 0, (int) (baseWidth * scale), (int) (baseHeight * scale))
                   .getIntersection ({ 0, 0, w, std::max (h - 60, 0) });
    }

    struct FoundWindow
    {
        const wchar_t* className;
        HWND found = nullptr;
    };

    BOOL CALLBACK findByClass (HWND window, LPARAM context)
    {
        auto& search = *reinterpret_cast<FoundWindow*> (context);
        wchar_t name[64] = {};
        GetClassNameW (window, name, 63);

        if (std::wstring (name) != search.className)
            return TRUE;

        search.found = window;
        return FALSE;
    }

    /** The fixture editor's own native window among a window's descendants. */
    HWND pluginWindowOf (HWND top)
    {
        FoundWindow search { L"Nuvoma2FixtureEditor" };
        EnumChildWindows (top, findByClass, reinterpret_cast<LPARAM> (&search));
        return search.found;
    }

    /** A window's rectangle in the client coordinates of a top-level window. */
    juce::Rectangle<int> rectangleIn (HWND top, HWND window)
    {
        RECT r {};
        GetWindowRect (window, &r);
        MapWindowPoints (HWND_DESKTOP, top, reinterpret_cast<POINT*> (&r), 2);
        return toRectangle (r);
    }

    /** The part of a window's own area that its window region lets it draw
        in, in the client coordinates of a top-level window. */
    juce::Rectangle<int> regionIn (HWND top, HWND window)
    {
        auto own = rectangleIn (top, window);
        auto region = CreateRectRgn (0, 0, 0, 0);
        RECT box {};
        const auto kind = GetWindowRgn (window, region);
        GetRgnBox (region, &box);
        DeleteObject (region);

        if (kind == ERROR)
            return own;

        return toRectangle (box).translated (own.getX(), own.getY()).getIntersection (own);
    }

    /** Where a descendant window can show: its rectangle cut by its own region
        and by every parent's client area and region up to the top window. */
    juce::Rectangle<int> visibleArea (HWND top, HWND window)
    {
        auto visible = regionIn (top, window);

        for (auto parent = GetParent (window); parent != nullptr && parent != top; parent = GetParent (parent))
        {
            RECT client {};
            GetClientRect (parent, &client);
            MapWindowPoints (parent, top, reinterpret_cast<POINT*> (&client), 2);
            visible = visible.getIntersection (toRectangle (client)).getIntersection (regionIn (top, parent));
        }

        RECT client {};
        GetClientRect (top, &client);
        return visible.getIntersection (toRectangle (client));
    }

    /** The deepest visible window that takes a mouse click at a point of a
        top-level window's client area, as Windows' own hit test would. */
    HWND windowAt (HWND top, POINT p)
    {
        auto parent = top;

        for (;;)
        {
            HWND hit = nullptr;

            for (auto child = GetWindow (parent, GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
            {
                if ((GetWindowLongW (child, GWL_STYLE) & WS_VISIBLE) == 0)
                    continue;

                if (visibleArea (top, child).contains (p.x, p.y))
                {
                    hit = child;
                    break;
                }
            }

            if (hit == nullptr)
                return parent;

            parent = hit;
        }
    }

    /** A click at a point of a top-level window's client area, posted to the
        window under it, with the cursor placed there first. */
    HWND clickAt (HWND top, POINT p)
    {
        auto target = windowAt (top, p);
        POINT inTarget = p;
        MapWindowPoints (top, target, &inTarget, 1);
        const auto position = MAKELPARAM ((WORD) (short) inTarget.x, (WORD) (short) inTarget.y);

        test::placeCursor (top, p);
        PostMessageW (target, WM_MOUSEMOVE, 0, position);
        PostMessageW (target, WM_LBUTTONDOWN, MK_LBUTTON, position);
        PostMessageW (target, WM_LBUTTONUP, 0, position);
        return target;
    }

    POINT centreOf (juce::Rectangle<int> r)   { return { r.getCentreX(), r.getCentreY() }; }

    double whiteKeysAlongTheBottom (const juce::Image& image)
    {
        return test::fractionOfColour (image, { 0, image.getHeight() - 5, std::max (image.getWidth() - 176, 1), 1 },
                                       juce::Colours::white, 24);
    }

    /** Waits until the client area is painted (the keyboard's keys show, and
        two reads 100 ms apart agree) and keeps a screenshot of it; when that
        did not happen within 20 s, what was there last is kept and a null
        image comes back. */
    juce::Image keepScreenshot (HWND window, const std::string& name)
    {
        juce::Image previous, painted;

        for (auto start = GetTickCount64(); painted.isNull() && GetTickCount64() - start < 20000; test::pumpMessages (100))
        {
            auto image = test::captureClientArea (window);

            if (image.isNull())
                break;

            if (previous.isValid() && whiteKeysAlongTheBottom (image) > 0.5 && test::sameImage (image, previous))
                painted = image;

            previous = image;
        }

        if (previous.isValid())
            std::wcout << L"screenshot: " << test::saveScreenshot (previous, test::widen ("editor-area-" + name)) << std::endl;

        return painted;
    }

    /** The strip in a screenshot of a content of w x h: the three buttons
        drawn in their fill colours ("Audio / MIDI", LATCH, PANIC), the
        keyboard's white keys along its bottom, and none of an editor colour. */
    void expectWholeStrip (const juce::Image& image, std::optional<juce::Colour> editorColour,
                           const std::array<juce::Colour, 3>& buttonFills)
    {
        const int w = image.getWidth(), h = image.getHeight();
        const juce::Rectangle<int> buttons[] { { w - 168, h - 56, 160, 25 }, { w - 168, h - 27, 76, 23 }, { w - 84, h - 27, 76, 23 } };

        for (size_t i = 0; i < buttonFills.size(); ++i)
            EXPECT_GT (test::fractionOfColour (image, buttons[i].reduced (2), buttonFills[i], 6), 0.5)
                << "button " << buttons[i].toString() << " is not drawn";

        EXPECT_GT (whiteKeysAlongTheBottom (image), 0.5) << "the keyboard's keys are not drawn";

        if (editorColour)
        {
            EXPECT_EQ (test::fractionOfColour (image, { 0, h - 60, w, 60 }, *editorColour, 6), 0.0)
                << "the editor draws over the strip";
        }
    }

    //==============================================================================
    struct EditorCase
    {
        const char* name;
        const wchar_t* variant;
        int baseWidth, baseHeight;
        int userWidth, userHeight;      // the main display's user area that gives the content's size
        bool scalesItself;              // the editor draws itself at the scale, filling its area
        bool ownColour;                 // its background differs from the host's
    };

    const std::vector<EditorCase> editorCases {
        { "StandardOn640x480",      L"standard",       640,  360, 640,  480, false, false },
        { "FixedOnLaptop",          L"largeeditor",    1024, 865, 1366, 728, false, true },
        { "FixedOn640x480",         L"largeeditor",    1024, 865, 640,  480, false, true },
        { "ScalingOnLaptop",        L"scalingeditor",  1024, 865, 1366, 728, true,  true },
        { "ScalingOn640x480",       L"scalingeditor",  1024, 865, 640,  480, true,  true },
        { "ResizingOnLaptop",       L"resizingeditor", 1024, 865, 1366, 728, false, true },
        { "ResizingOn640x480",      L"resizingeditor", 1024, 865, 640,  480, false, true },
    };

    juce::Rectangle<int> contentSizeFor (const EditorCase& c)
    {
        juce::Displays::Display display {};
        display.isMain = true;
        display.userArea = display.totalArea = { 0, 0, c.userWidth, c.userHeight };
        return MainComponent::initialArea (&display, c.baseWidth, c.baseHeight);
    }

    /** The main window built in process with a fixture, sized as on the case's
        user area; the settings folder is empty before and after. */
    class InstalledSmallWindow : public testing::TestWithParam<EditorCase>
    {
    protected:
        void SetUp() override
        {
            test::removeInstallations();
            test::clearSettings();
            installed = std::make_unique<test::InstalledInstrument> (GetParam().variant);
            formats.addFormat (new juce::VST3PluginFormat());
            window = std::make_unique<Window> (formats);
            content = dynamic_cast<MainComponent*> (window->getContentComponent());
        }

        void TearDown() override
        {
            window = nullptr;
            installed = nullptr;
            test::removeInstallations();
            test::clearSettings();
        }

        HWND nativeWindow() const   { return (HWND) window->getPeer()->getNativeHandle(); }

        juce::AudioPluginFormatManager formats;
        std::unique_ptr<test::InstalledInstrument> installed;
        std::unique_ptr<Window> window;
        MainComponent* content = nullptr;
    };
}

TEST_P (InstalledSmallWindow, KeepsTheEditorInItsAreaAndTheWholeStripUsable)
{
    const auto& c = GetParam();
    ASSERT_NE (content, nullptr);
    ASSERT_NE (Access::editor (*content), nullptr);
    ASSERT_EQ (Access::editorBaseSize (*content), juce::Point<int> (c.baseWidth, c.baseHeight));

    const auto size = contentSizeFor (c);
    const int w = size.getWidth(), h = size.getHeight();
    // The cursor at the screen's far corner, away from the window and its
    // strip. The window above other tests' windows: only what is not covered
    // is painted.
    SetCursorPos (0, 0);
    window->setSize (w, h);
    test::moveToBottomRight (nativeWindow());
    SetWindowPos (nativeWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE (test::pumpPostedMessages());
    ASSERT_EQ (content->getWidth(), w);
    ASSERT_EQ (content->getHeight(), h);

    const auto top = nativeWindow();
    const auto area = editorAreaFor (w, h, c.baseWidth, c.baseHeight);
    const auto plugin = pluginWindowOf (top);
    ASSERT_NE (plugin, nullptr) << "the plug-in made no window";

    // The editor scaling itself has been told the scale by the time it fills its area.
    if (c.scalesItself)
    {
        EXPECT_TRUE (test::pumpUntil ([&] { return rectangleIn (top, plugin).getWidth() <= area.getWidth() + 1; }));
    }

    const auto own = rectangleIn (top, plugin), visible = visibleArea (top, plugin);
    std::cout << c.name << ": content " << w << " x " << h << ", editor area " << area.toString()
              << ", plug-in window " << own.toString() << ", visible " << visible.toString() << std::endl;

    EXPECT_TRUE (area.contains (visible)) << "the plug-in shows " << visible.toString() << " outside " << area.toString();

    if (c.scalesItself)
    {
        EXPECT_NEAR (own.getX(), area.getX(), 1);
        EXPECT_EQ (own.getY(), 0);
        EXPECT_NEAR (own.getWidth(), area.getWidth(), 1);
        EXPECT_NEAR (own.getHeight(), area.getHeight(), 1);
    }
    else
    {
        // Not scaled: shown at its own size, cut at the area's edges.
        EXPECT_EQ (own.getWidth(), c.baseWidth);
        EXPECT_EQ (own.getHeight(), c.baseHeight);
        EXPECT_EQ (visible, area);
    }

    // The cursor off the buttons and the keys, on the content's own background
    // (a move over a native window does not reach the toolkit), so that
    // nothing is drawn hovered.
    const POINT away { w - 4, h - 58 };
    test::placeCursor (top, away);
    auto& settingsButton = Access::settingsButton (*content);
    auto& latchButton = Access::latchButton (*content);
    auto& panicButton = Access::panicButton (*content);

    ASSERT_TRUE (test::pumpUntil ([&]
    {
        PostMessageW (top, WM_MOUSEMOVE, 0, MAKELPARAM (away.x, away.y));
        return ! (settingsButton.isOver() || latchButton.isOver() || panicButton.isOver());
    }));

    auto image = keepScreenshot (top, c.name);
    ASSERT_TRUE (image.isValid()) << "no keyboard painted";
    auto fill = [] (juce::Button& b) { return b.findColour (juce::TextButton::buttonColourId); };
    expectWholeStrip (image, c.ownColour ? std::optional<juce::Colour> (largeEditorColour) : std::nullopt,
                      { fill (settingsButton), fill (latchButton), fill (panicButton) });

    if (c.ownColour)
    {
        EXPECT_GT (test::fractionOfColour (image, area, largeEditorColour, 6), 0.5) << "the editor does not show in its area";
    }

    // Each button and a key take a click at their own place on the screen.
    auto& keyboard = Access::keyboard (*content);
    auto& latch = Access::latch (*content);

    EXPECT_EQ (clickAt (top, centreOf (latchButton.getBounds())), top);
    EXPECT_TRUE (test::pumpUntil ([&] { return latchButton.getToggleState() && latch.enabled; })) << "LATCH took no click";

    const auto key = keyboard.getRectangleForKey (60);
    const auto keyPoint = content->getLocalPoint (&keyboard, juce::Point<float> (key.getCentreX(), key.getBottom() - 6.0f)).roundToInt();
    EXPECT_EQ (clickAt (top, { keyPoint.x, keyPoint.y }), top);
    EXPECT_TRUE (test::pumpUntil ([&] { return latch.isLatched (60); })) << "the key took no click";

    EXPECT_EQ (clickAt (top, centreOf (panicButton.getBounds())), top);
    EXPECT_TRUE (test::pumpUntil ([&] { return ! latch.isLatched (60); })) << "PANIC took no click";
    EXPECT_TRUE (latch.enabled);

    EXPECT_EQ (clickAt (top, centreOf (settingsButton.getBounds())), top);
    EXPECT_TRUE (test::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }))
        << "\"Audio / MIDI\" took no click";
}

INSTANTIATE_TEST_SUITE_P (MainComponent, InstalledSmallWindow, testing::ValuesIn (editorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The real program on small desktops.

namespace
{
    struct DesktopEditorCase
    {
        const char* name;
        const wchar_t* variant;
        int baseWidth, baseHeight;
        int desktopWidth, desktopHeight;
        bool scalesItself, ownColour;
    };

    const std::vector<DesktopEditorCase> desktopEditorCases {
        { "StandardOnDesktop640x480",   L"standard",       640,  360, 640,  480, false, false },
        { "FixedOnDesktop1366x768",     L"largeeditor",    1024, 865, 1366, 768, false, true },
        { "FixedOnDesktop640x480",      L"largeeditor",    1024, 865, 640,  480, false, true },
        { "ScalingOnDesktop1366x768",   L"scalingeditor",  1024, 865, 1366, 768, true,  true },
        { "ScalingOnDesktop640x480",    L"scalingeditor",  1024, 865, 640,  480, true,  true },
        { "ResizingOnDesktop1366x768",  L"resizingeditor", 1024, 865, 1366, 768, false, true },
        { "ResizingOnDesktop640x480",   L"resizingeditor", 1024, 865, 640,  480, false, true },
    };

    class InstalledProgramEditorArea : public testing::TestWithParam<DesktopEditorCase>
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }
    };
}

TEST_P (InstalledProgramEditorArea, ShowsTheEditorInsideItsAreaAboveTheWholeStrip)
{
    // Nuvoma2.exe with the fixture beside it, inside a Wine virtual desktop of
    // the case's size, whose whole area is the main display's user area.
    const auto& c = GetParam();
    auto copy = test::makeProgramCopy (test::widen (std::string ("editor-") + c.name), c.variant);
    test::RunningProgram program (copy.exe, {}, copy.folder, SIZE { c.desktopWidth, c.desktopHeight });
    const auto top = program.waitForWindow();
    ASSERT_NE (top, nullptr);

    juce::Displays::Display display {};
    display.isMain = true;
    display.userArea = display.totalArea = { 0, 0, c.desktopWidth, c.desktopHeight };
    const auto expected = MainComponent::initialArea (&display, c.baseWidth, c.baseHeight);
    const auto size = program.clientSize();
    EXPECT_EQ (size.cx, expected.getWidth());
    EXPECT_EQ (size.cy, expected.getHeight());
    const int w = (int) size.cx, h = (int) size.cy;
    const auto area = editorAreaFor (w, h, c.baseWidth, c.baseHeight);

    // The plug-in's window exists once the editor is attached; a scaling one then takes its scale.
    HWND plugin = nullptr;
    auto settled = [&]
    {
        plugin = pluginWindowOf (top);
        return plugin != nullptr && (! c.scalesItself || rectangleIn (top, plugin).getWidth() <= area.getWidth() + 1);
    };

    for (auto start = GetTickCount64(); ! settled() && GetTickCount64() - start < 20000;)
        Sleep (50);

    ASSERT_NE (plugin, nullptr) << "the plug-in made no window";
    const auto own = rectangleIn (top, plugin), visible = visibleArea (top, plugin);
    std::cout << c.name << ": content " << w << " x " << h << ", editor area " << area.toString()
              << ", plug-in window " << own.toString() << ", visible " << visible.toString() << std::endl;

    EXPECT_TRUE (area.contains (visible)) << "the plug-in shows " << visible.toString() << " outside " << area.toString();

    if (c.scalesItself)
    {
        EXPECT_NEAR (own.getX(), area.getX(), 1);
        EXPECT_NEAR (own.getWidth(), area.getWidth(), 1);
        EXPECT_NEAR (own.getHeight(), area.getHeight(), 1);
    }
    else
    {
        EXPECT_EQ (visible, area);
    }

    // Kept when it could be taken: other tests' windows may lie over the desktop for a while.
    if (auto image = keepScreenshot (top, c.name); image.isValid())
    {
        expectWholeStrip (image, c.ownColour ? std::optional<juce::Colour> (largeEditorColour) : std::nullopt,
                          { buttonColour, buttonColour, buttonColour });
    }

    auto result = program.close();
    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P (MainComponent, InstalledProgramEditorArea, testing::ValuesIn (desktopEditorCases),
                          [] (const auto& info) { return std::string (info.param.name); });
