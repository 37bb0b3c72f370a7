// The painting seen from outside: the arcade-render tool run as a child
// process (its usage errors, its 24-bit PNG, and the same frame as an
// in-process paint of the same state), and the real game windows opened
// through our GMPI host, whose screenshots show the same frame as the
// off-screen render of the same state.
#include "render_scenes.h"
#include "test_support.h"

#include "shared/child_process.h"

#include "gmpi_host.h"
#include "gdiplus_handles.h"
#include "offscreen_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

const GdiplusSession& gdiplus()
{
    static const GdiplusSession session;
    return session;
}

// A scratch folder of its own, removed with its files.
class TempFolder {
public:
    TempFolder() : path(newScratchFolder()) {}
    ~TempFolder() { removeFolder(path); }
    std::wstring file(const wchar_t* name) const { return path + L"\\" + name; }

private:
    std::wstring path;
};

// Runs arcade-render with the arguments and waits for it; its exit code, or -1.
// How a run that did not end with 0 went is written to the test's output.
long runRender(const std::vector<std::wstring>& arguments)
{
    test::ChildProcess child(windowsPath(ARCADE_RENDER_PATH), arguments);
    if (!child.started()) {
        ADD_FAILURE() << child.describe();
        return -1;
    }
    if (!child.wait(60000))
        child.kill();
    const DWORD code = child.exitCode();
    if (code != 0)
        std::cerr << "arcade-render: " << child.describe();
    return static_cast<long>(code);
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
}

// The pixels of a PNG file, read back through GDI+.
FramePixels readPng(const std::wstring& path)
{
    using namespace Gdiplus::DllExports;
    FramePixels frame;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Gdiplus::Ok)
        return frame;
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    Gdiplus::BitmapData data{};
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) == Gdiplus::Ok) {
        frame.width = static_cast<int>(width);
        frame.height = static_cast<int>(height);
        frame.stride = (frame.width * 3 + 3) & ~3;
        frame.bgr.resize(static_cast<std::size_t>(frame.stride) * height);
        for (UINT y = 0; y < height; ++y)
            std::memcpy(frame.bgr.data() + y * frame.stride, static_cast<const BYTE*>(data.Scan0) + y * data.Stride,
                        width * 3);
        GdipBitmapUnlockBits(bitmap, &data);
    }
    GdipDisposeImage(bitmap);
    return frame;
}

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return largest;
}

// Pixels that differ by more than the tolerance in any channel.
std::size_t differingPixels(const FramePixels& a, const FramePixels& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return static_cast<std::size_t>(-1);
    std::size_t count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (channelDistance(a.rgb(x, y), b.rgb(x, y)) > tolerance)
                ++count;
    return count;
}

} // namespace

//==============================================================================
TEST(RenderTool, UsageErrorsExitWithOne)
{
    TempFolder folder;
    const std::wstring out = folder.file(L"frame.png");
    const std::vector<std::vector<std::wstring>> cases{
        {},
        {L"0", L"1", L"-", L"720", L"650"},
        {L"2", L"1", L"-", L"720", L"650", out},
        {L"0", L"-1", L"-", L"720", L"650", out},
        {L"0", L"4294967296", L"-", L"720", L"650", out},
        {L"0", L"12x", L"-", L"720", L"650", out},
        {L"0", L"1", L"05000", L"720", L"650", out},
        {L"0", L"1", L"05000g", L"720", L"650", out},
        {L"0", L"1", L"05000\u00e9", L"720", L"650", out},
        {L"0", L"1", L"", L"720", L"650", out},
        {L"0", L"1", L"-", L"0", L"650", out},
        {L"0", L"1", L"-", L"720", L"tall", out},
        {L"0", L"1", L"-", L"720", L"650", out, L"--bogus"},
        {L"0", L"1", L"-", L"720", L"650", out, L"--hover"},
        {L"0", L"1", L"-", L"720", L"650", out, L"--hover", L"x1"},
        {L"0", L"1", L"-", L"720", L"650", out, L"--local"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        EXPECT_EQ(runRender(arguments), 1);
    }
    EXPECT_EQ(GetFileAttributesW(out.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(RenderTool, WritesA24BitPngOfTheClientSizeOrFailsWithTwo)
{
    TempFolder folder;
    const std::wstring out = folder.file(L"frame.png");
    ASSERT_EQ(runRender({L"1", L"77", L"-", L"333", L"222", out}), 0);
    const std::string png = fileBytes(out);
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), 333u);
    EXPECT_EQ(bigEndian(png, 20), 222u);
    EXPECT_EQ(png[24], 8); // bits per channel
    EXPECT_EQ(png[25], 2); // colour type: RGB, no alpha

    // A PNG that cannot be written: 2.
    EXPECT_EQ(runRender({L"1", L"77", L"-", L"333", L"222", folder.file(L"missing\\frame.png")}), 2);

    // A client whose back buffer cannot be made (32767 x 16385 pixels of 32
    // bits, over 2 GiB, more than GDI+ makes one bitmap of): 2, and no file.
    const std::wstring unpainted = folder.file(L"unpainted.png");
    EXPECT_EQ(runRender({L"0", L"1", L"-", L"32767", L"16385", unpainted}), 2);
    EXPECT_EQ(GetFileAttributesW(unpainted.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The tool's frame is the in-process paint of the same state: the log
// recorded into the run, then the pause and the window states set.
TEST(RenderTool, PaintsTheSameFrameAsTheWindowCode)
{
    ASSERT_TRUE(gdiplus().started());
    struct Case {
        std::int32_t kind;
        std::uint32_t seed;
        const wchar_t* log;
        std::vector<std::wstring> options;
        std::vector<std::uint8_t> bytes;
        bool paused, boards, world, soundOff, fullScreen;
        std::int32_t hover;
    };
    const Case cases[] = {
        {1, 7, L"050000001e00020400001400", {L"--paused", L"--hover", L"201", L"--sound-off", L"--full-screen"},
         {5, 0, 0, 0, 30, 0, 2, 4, 0, 0, 20, 0}, true, false, false, true, true, 201},
        {0, 4242, L"050000", {L"--boards", L"--world", L"--hover", L"107"}, {5, 0, 0}, false, true, true, false, false,
         107},
        {0, 99, L"-", {}, {}, false, false, false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempFolder folder;
        const std::wstring out = folder.file(L"frame.png");
        std::vector<std::wstring> arguments{std::to_wstring(c.kind), std::to_wstring(c.seed), c.log, L"720", L"650",
                                            out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(runRender(arguments), 0);

        GameWindow window(c.kind, bwk::arcade::TransportHook{});
        window.run.reset(c.seed, false);
        for (std::size_t i = 0; i < c.bytes.size(); i += 3)
            window.run.recordAndApply(c.bytes[i], static_cast<std::uint16_t>(c.bytes[i + 1] | c.bytes[i + 2] << 8));
        if (c.paused)
            window.pauseAndRelease();
        window.boardsView = c.boards;
        window.worldTab = c.world;
        window.soundOn = !c.soundOff;
        window.fullScreen = c.fullScreen;
        window.hoverId = c.hover;
        EXPECT_EQ(differingPixels(readPng(out), paintOffscreen(window, 720, 650), 0), 0u);
    }
}

// --local loads the file through the window's top-10 reader: the frame shows
// the board of its two entries.
TEST(RenderTool, LocalFileFillsTheLocalBoard)
{
    ASSERT_TRUE(gdiplus().started());
    TempFolder folder;
    const std::wstring scores = folder.file(L"memory-scores-v3.txt");
    writeFileBytes(scores, "BWK_ARCADE_V3\r\n3400 3 2026-12-01 run-a \"Ann\"\r\n1200 1 2026-12-02 run-b \"Bo\"\r\n");

    const std::wstring out = folder.file(L"frame.png");
    ASSERT_EQ(runRender({L"0", L"5", L"-", L"720", L"650", out, L"--boards", L"--local", scores}), 0);
    GameWindow window(0, bwk::arcade::TransportHook{});
    window.run.reset(5, false);
    window.boardsView = true;
    window.localScores = {ScoreEntry{3400, 3, "2026-12-01", "run-a", "Ann"}, ScoreEntry{1200, 1, "2026-12-02", "run-b", "Bo"}};
    EXPECT_EQ(differingPixels(readPng(out), paintOffscreen(window, 720, 650), 0), 0u);
}

//==============================================================================
namespace {

// The client area of a window as it shows it: read back from the window's
// own device context, so that no other window on the display covers it.
FramePixels screenshotOfClient(HWND window)
{
    FramePixels frame;
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const HDC source = GetDC(window);
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr && bits != nullptr) {
        const HGDIOBJ previous = SelectObject(memory, section);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        GdiFlush();
        frame.width = width;
        frame.height = height;
        frame.stride = (width * 3 + 3) & ~3;
        const auto* begin = static_cast<const std::uint8_t*>(bits);
        frame.bgr.assign(begin, begin + static_cast<std::size_t>(frame.stride) * height);
        SelectObject(memory, previous);
    }
    if (section != nullptr)
        DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return frame;
}

} // namespace

// Each game opened through our GMPI host, as a host opens it: the window
// shows the frame that the off-screen render paints for the same state.
// The module seeds its run from the process and the tick count, so the seed
// and the log are read from the window's object (the module is built from
// the same GameWindow class as this program).
TEST(RenderWindow, ScreenshotOfEachGameMatchesTheOffscreenRender)
{
    ASSERT_TRUE(gdiplus().started());
    std::wstring error;
    const std::unique_ptr<gmpihost::ModuleLibrary> module = gmpihost::ModuleLibrary::load(pastimoModulePath(), error);
    ASSERT_TRUE(module);
    for (const wchar_t* id : {L"BWK Nuvoma Memory", L"BWK Nuvoma2 Lander"}) {
        SCOPED_TRACE(std::string(id, id + wcslen(id)));
        SetCursorPos(0, 0); // the mouse stays off the window: no hover
        gmpihost::HostObject host;
        std::int32_t result = 0;
        std::unique_ptr<gmpihost::Element> element =
            gmpihost::Element::create(*module, id, gmpihost::CreateCall::createInstance2, host, result);
        ASSERT_TRUE(element);
        ASSERT_EQ(element->attach(120.0f, 40.0f), 0);
        ASSERT_EQ(element->chooseMenuItem(7421), 0);
        std::vector<HWND> games;
        for (int attempt = 0; attempt < 100 && games.empty(); ++attempt) {
            gmpihost::pumpMessages(20);
            games = gameWindowsOfThisThread();
        }
        ASSERT_EQ(games.size(), 1u);
        const auto* shown = reinterpret_cast<const GameWindow*>(GetWindowLongPtrW(games[0], GWLP_USERDATA));
        ASSERT_NE(shown, nullptr);

        GameWindow same(shown->kind, bwk::arcade::TransportHook{});
        same.run.reset(shown->run.seed, false);
        const std::vector<std::uint8_t> log = shown->run.inputLog;
        for (std::size_t i = 0; i < log.size(); i += 3)
            same.run.recordAndApply(log[i], static_cast<std::uint16_t>(log[i + 1] | log[i + 2] << 8));
        same.hoverId = shown->hoverId;
        RECT client{};
        GetClientRect(games[0], &client);
        ASSERT_GT(client.right, 0);
        const FramePixels expected = paintOffscreen(same, client.right, client.bottom);

        // The window's paint shows within a bound.
        std::size_t differing = static_cast<std::size_t>(-1);
        FramePixels seen;
        for (int attempt = 0; attempt < 50 && differing != 0; ++attempt) {
            InvalidateRect(games[0], nullptr, FALSE);
            UpdateWindow(games[0]);
            gmpihost::pumpMessages(40);
            seen = screenshotOfClient(games[0]);
            differing = differingPixels(seen, expected, 2);
        }
        EXPECT_EQ(differing, 0u);
        const std::string name = std::string(RENDER_OUTPUT_DIR) + "/window-" + (shown->kind == 1 ? "lander" : "memory") +
                                 "-screenshot.png";
        savePng(seen, windowsPath(name.c_str()));
        element.reset();
        pumpPending();
    }
}
