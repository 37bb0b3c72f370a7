/*
 * Support shared by the Windows tests: an allocator that can be made to fail, paths, scratch
 * folders, dates, a hook that answers message boxes, and a fixture that drives a game window. A
 * global environment first moves the test thread to a desktop of its own, before any test makes a
 * window. The fixture then opens a window with a fake clock and a scratch data folder, and
 * subclasses it against stray focus messages and painting. Keys, mouse and timer ticks all go
 * through one function that posts the message and pumps the queue empty, so their handling is over
 * when the call returns.
 */
#include "test_support.h"

#include "gmpi_host.h"

#include <commctrl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

//==============================================================================
namespace {
// Per thread, so that a test can starve its own code while other threads go on allocating.
thread_local bool allocationsFail = false;
} // namespace

void* operator new(std::size_t size)
{
    if (allocationsFail)
        throw std::bad_alloc();
    // malloc(0) may return null, which would be taken for exhausted memory, so a request for
    // nothing asks for one byte.
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

// GCC takes free() here for a mismatch with the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

// Until the destructor runs, operator new throws on this thread, also for the text of a failed
// expectation; direct malloc calls still work. The flag is no counter: an inner object of two
// nested ones ends the failing for both.
FailingAllocations::FailingAllocations()
{
    allocationsFail = true;
}

FailingAllocations::~FailingAllocations()
{
    allocationsFail = false;
}

std::wstring windowsPath(const char* unixPath)
{
    using DosName = LPWSTR(CDECL*)(LPCSTR);
    // Wine's kernel32 alone exports this function. Elsewhere the pointer is null and the path is
    // only converted from UTF-8.
    const auto toDos = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos != nullptr && unixPath[0] == '/') {
        if (LPWSTR dos = toDos(unixPath)) {
            std::wstring result(dos);
            // The name was allocated on the process heap and belongs to the caller, hence the copy
            // before it is freed.
            HeapFree(GetProcessHeap(), 0, dos);
            return result;
        }
    }
    // With -1 as the input length, the count includes the terminator: "ab" gives 3 and a string of
    // 2, whose own terminator the second call overwrites with another zero. A failed count of 0
    // gives an empty string, and the second call then writes nothing.
    const int length = MultiByteToWideChar(CP_UTF8, 0, unixPath, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, unixPath, -1, result.data(), length);
    return result;
}

std::wstring pastimoModulePath()
{
    return windowsPath(PASTIMO_SEM_PATH);
}

std::wstring gmpiHostPath()
{
    return windowsPath(GMPI_HOST_PATH);
}

std::wstring newScratchFolder()
{
    // Tells apart folders made within one tick of the clock. Process id and tick count tell apart
    // those of different runs.
    static std::atomic<int> count{0};
    const std::filesystem::path folder = std::filesystem::path(windowsPath(ARCADE_SCRATCH_DIR)) /
                                         (std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
                                          L"-" + std::to_wstring(++count));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.wstring();
}

void removeFolder(const std::wstring& folder)
{
    // With an error code the removal does not throw, so a file still in use cannot fail a test
    // during its clean-up.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string fileBytes(const std::wstring& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file. Binary mode
    // keeps the "\r\n" line ends that topTenLine expects.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

std::string todayText()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

namespace {
// The date when the current test began. Expected lines use it throughout, so a test running past
// midnight still compares equal.
std::string dayAtTestStart;

struct TestDayListener : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { dayAtTestStart = todayText(); }
};

// Registered during static initialisation, before main runs the tests. The listener list owns the
// object and deletes it.
const bool testDayListened = (::testing::UnitTest::GetInstance()->listeners().Append(new TestDayListener), true);
} // namespace

std::string testDay()
{
    return dayAtTestStart.empty() ? todayText() : dayAtTestStart;
}

std::string topTenLine(std::int32_t score, std::int32_t level, const std::string& runId, const std::string& nickname)
{
    // For example, score 1200, level 3, run "ab" and nickname "Ann" give: 1200 3, the test's day,
    // ab "Ann" and a line end. The nickname is not escaped.
    return std::to_string(score) + " " + std::to_string(level) + " " + testDay() + " " + runId + " \"" + nickname +
           "\"\r\n";
}

std::string savedFile(const std::wstring& path, const std::string& day)
{
    std::string bytes = fileBytes(path);
    // If midnight has passed since the given day, dates of today in the file are turned back to
    // it. The spaces on both sides limit the match to a whole field. The comparison also ends the
    // loop: with equal days each replacement would put back the text just found.
    const std::string later = " " + todayText() + " ";
    if (later != " " + day + " ")
        for (std::size_t at; (at = bytes.find(later)) != std::string::npos;)
            bytes.replace(at, later.size(), " " + day + " ");
    return bytes;
}

void pumpPending()
{
    MSG message;
    // WM_QUIT is taken like the other messages and does not end the loop. A window that left its
    // WM_PAINT unvalidated would keep it going for ever, since removing that message does not
    // clear the update region.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool pumpUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        pumpPending();
        // Checked after pumping and before the time limit, so even a timeout of 0 tests the
        // condition once.
        if (condition())
            return true;
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed >= timeoutMilliseconds)
            return false;
        // Wakes for a message, or after 10 ms at the latest, to notice conditions that another
        // thread fulfils without posting anything.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

HWND createActiveOwner()
{
    const HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (owner != nullptr)
        SetActiveWindow(owner);
    return owner;
}

void waitForALaterTickCount()
{
    const ULONGLONG before = GetTickCount64();
    for (int i = 0; i < 5000 && GetTickCount64() == before; ++i)
        Sleep(1);
    ASSERT_NE(GetTickCount64(), before);
}

//==============================================================================
namespace {
// A hook procedure gets no user data, so it finds its watch here. There can be one watch per
// thread at a time: a second replaces the first, and its destructor leaves none.
thread_local DialogWatch* currentWatch = nullptr;
} // namespace

DialogWatch::DialogWatch()
{
    currentWatch = this;
    handle = SetWindowsHookExW(WH_CBT, &DialogWatch::hook, nullptr, GetCurrentThreadId());
    EXPECT_NE(handle, nullptr);
}

DialogWatch::~DialogWatch()
{
    if (handle != nullptr)
        UnhookWindowsHookEx(handle);
    currentWatch = nullptr;
}

LRESULT CALLBACK DialogWatch::hook(int code, WPARAM wParam, LPARAM lParam)
{
    DialogWatch* watch = currentWatch;
    const HWND window = reinterpret_cast<HWND>(wParam);
    // A nonzero result for HCBT_CREATEWND makes the window's creation fail, which lets a test see
    // how the game copes with that.
    if (watch != nullptr && code == HCBT_CREATEWND && watch->refuseGameWindows &&
        windowClassName(window).rfind(L"BWKPastimoArcade_", 0) == 0)
        return 1;
    if (watch != nullptr && code == HCBT_ACTIVATE && windowClassName(window) == L"#32770") {
        wchar_t text[512] = {};
        GetDlgItemTextW(window, 0xFFFF, text, 512); // the message box's text
        watch->messages.emplace_back(text);
        // "#32770" is the class of dialogs, message boxes included. The OK is posted, not sent,
        // because the box is still being activated; its own message loop picks it up and closes
        // it.
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::wstring windowClassName(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring windowTitle(HWND window)
{
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

std::vector<HWND> gameWindowsOfThisThread()
{
    std::vector<HWND> games;
    for (HWND window : gmpihost::threadWindows(true)) {
        if (windowClassName(window).rfind(L"BWKPastimoArcade_", 0) == 0)
            games.push_back(window);
    }
    return games;
}

std::vector<std::int32_t> SoundPlayerTestAccess::cuesSince(const SoundPlayer& player, std::uint32_t mark)
{
    std::vector<std::int32_t> cues;
    // The indices count on and are reduced only on access: in a ring of 128, index 130 is slot 2.
    // A mark more than ringSize cues back would read slots that newer cues have overwritten.
    for (std::uint32_t i = mark; i != player.writeIndex.load(); ++i)
        cues.push_back(player.events[i % SoundPlayer::ringSize]);
    return cues;
}

HANDLE SoundPlayerTestAccess::audioThread(SoundPlayer& player)
{
    // The native handle is a pthread_t; this gives the Windows handle that SuspendThread needs. It
    // stays the thread library's, so callers must not close it.
    return player.thread.joinable() ? pthread_gethandle(player.thread.native_handle()) : nullptr;
}

namespace bwk::arcade {
void GameOnlineTestAccess::setBusy(GameOnline& online, bool busy)
{
    std::lock_guard<std::mutex> lock(online.statusMutex);
    online.liveStatus.busy = busy;
}

void GameOnlineTestAccess::setShared(GameOnline& online, std::uint32_t hash)
{
    std::lock_guard<std::mutex> lock(online.statusMutex);
    // Flag and hash change under one lock, so a reader holding the mutex never sees the flag with
    // an older hash.
    online.liveStatus.shared = true;
    online.liveStatus.sharedHash = hash;
}

void GameOnlineTestAccess::setStatus(GameOnline& online, const OnlineStatus& status)
{
    std::lock_guard<std::mutex> lock(online.statusMutex);
    // Replaces the whole status, including what setBusy and setShared put there before.
    online.liveStatus = status;
}
} // namespace bwk::arcade

//==============================================================================
std::wstring testDesktopName()
{
    // The process id keeps test programs running at once apart; CreateDesktopW would open an
    // existing desktop of the same name.
    return L"arcade-tests-" + std::to_wstring(GetCurrentProcessId());
}

namespace {

// The test program's windows live on a desktop of their own: the foreground
// window, the focus and the capture of other test programs running at once
// are another desktop's, and so never take this one's.
class OwnDesktop final : public ::testing::Environment {
public:
    void SetUp() override
    {
        desktop = CreateDesktopW(testDesktopName().c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        ASSERT_NE(desktop, nullptr);
        // Fails once the thread has windows or hooks, so it must come before any test creates
        // them.
        ASSERT_TRUE(SetThreadDesktop(desktop));
    }

    void TearDown() override
    {
        if (desktop != nullptr)
            CloseDesktop(desktop);
    }

private:
    HDESK desktop = nullptr;
};

::testing::Environment* const ownDesktop = ::testing::AddGlobalTestEnvironment(new OwnDesktop);

LRESULT CALLBACK desktopIsolation(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR data)
{
    const auto* test = reinterpret_cast<const GameWindowTest*>(data);
    switch (message) {
    case WM_KILLFOCUS:
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
        // The system sends these when activation changes; dropping them keeps a game from reacting
        // to events outside the test. Those a test posts itself get through, as post sets the flag
        // while it pumps.
        if (!test->deliveringFocusMessages)
            return 0;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, desktopIsolation, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK paintingSkipped(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    if (message == WM_PAINT) {
        // Without this the region would stay invalid and WM_PAINT would come again at once, so
        // pumpPending would never return.
        ValidateRect(window, nullptr);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, paintingSkipped, id);
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

void skipPainting(HWND window)
{
    // A subclass is known by its procedure and id together, so id 1 does not clash with that of
    // desktopIsolation.
    SetWindowSubclass(window, paintingSkipped, 1, 0);
}

void GameWindowTest::TearDown()
{
    // The window goes first: its subclass holds a pointer to this fixture, and files it has open
    // could keep the folder from being removed.
    window.reset();
    pumpPending();
    if (!appData.empty())
        removeFolder(appData);
}

const std::wstring& GameWindowTest::appDataFolder()
{
    // Made on first use, so a test can put files there before openWindow hands the same folder to
    // the window.
    if (appData.empty())
        appData = newScratchFolder();
    return appData;
}

GameWindow& GameWindowTest::openWindow(std::int32_t kind, bwk::arcade::TransportHook hook)
{
    window = std::make_unique<GameWindow>(kind, std::move(hook));
    // Clock and folder are set before opening, so that the window never starts with the real ones.
    // They belong to the object and outlast a reopening.
    window->clockNow = [this] { return fakeNow; };
    window->localAppData = [folder = appDataFolder()] { return folder; };
    EXPECT_TRUE(reopenWindow());
    return *window;
}

bool GameWindowTest::reopenWindow()
{
    const bool opened = window->open();
    if (opened) {
        // Each opening makes a new window handle, so both subclasses are attached again, ahead of
        // the pump that would deliver the first paint.
        SetWindowSubclass(window->hwnd, desktopIsolation, 1, reinterpret_cast<DWORD_PTR>(this));
        skipPainting(window->hwnd);
    }
    pumpPending();
    return opened;
}

void GameWindowTest::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    ASSERT_NE(window->hwnd, nullptr);
    deliveringFocusMessages = message == WM_KILLFOCUS || message == WM_ACTIVATEAPP || message == WM_CANCELMODE;
    PostMessageW(window->hwnd, message, wParam, lParam);
    pumpPending();
    deliveringFocusMessages = false;
}

void GameWindowTest::keyDown(UINT key, bool repeat)
{
    // Bit 30 says that the key was already down, which marks an automatic repeat; the low word is
    // the repeat count of 1. A key up has bits 30 and 31 set.
    post(WM_KEYDOWN, key, repeat ? ((1 << 30) | 1) : 1);
}

void GameWindowTest::keyUp(UINT key)
{
    post(WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

LPARAM GameWindowTest::pixelOf(float canvasX, float canvasY) const
{
    RECT client{};
    GetClientRect(window->hwnd, &client);
    // The canvas is scaled uniformly and centred; the pixel whose canvas point
    // lies just inside the point asked for.
    const float w = static_cast<float>(client.right);
    const float h = static_cast<float>(client.bottom);
    // In a client area of 1540 by 1300 the scale is min(2.14, 2) = 2, with margins of 50 pixels
    // left and right. Canvas x 10.25 falls on 70.5 and is rounded up to pixel 71, which is canvas
    // x 10.5.
    const float scale = std::min(w / 720.0f, h / 650.0f);
    const int x = static_cast<int>(std::ceil(canvasX * scale + (w - 720.0f * scale) * 0.5f));
    const int y = static_cast<int>(std::ceil(canvasY * scale + (h - 650.0f * scale) * 0.5f));
    return MAKELPARAM(x, y);
}

void GameWindowTest::press(float canvasX, float canvasY)
{
    post(WM_LBUTTONDOWN, MK_LBUTTON, pixelOf(canvasX, canvasY));
}

void GameWindowTest::release(float canvasX, float canvasY)
{
    post(WM_LBUTTONUP, 0, pixelOf(canvasX, canvasY));
}

void GameWindowTest::click(float canvasX, float canvasY)
{
    press(canvasX, canvasY);
    release(canvasX, canvasY);
}

void GameWindowTest::tick(double seconds)
{
    // The clock moves before the timer message, so the frame sees exactly this much time passed,
    // however long the test really takes.
    fakeNow += std::chrono::round<GameWindow::Clock::duration>(std::chrono::duration<double>(seconds));
    post(WM_TIMER, GameWindow::frameTimerId, 0);
}

void GameWindowTest::playFor(double seconds)
{
    // Split into frames of at most 0.25 s: 0.6 s becomes 0.25, 0.25 and 0.1. The small limit keeps
    // a rounding remainder from adding one more frame.
    for (double left = seconds; left > 1e-9; left -= 0.25)
        tick(left < 0.25 ? left : 0.25);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
