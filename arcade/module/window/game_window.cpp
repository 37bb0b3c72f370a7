/*
 * Runs the top-level Win32 window of a game and drives its run from timers and messages.
 * windowProc finds the object through the window's user data, looks the message up in
 * messageRoutes and calls that handler; an empty result goes on to DefWindowProcW. armTimers
 * starts the frame timer while the run's status is 1, and onTick turns the elapsed time into fixed
 * frames until that status changes. Lost focus, minimising and full-screen switches go through
 * pauseAndRelease, which rearms the timers at its end. Once GDI+ is running, open hands its
 * failures to close, which releases only what exists, so both work on a half-built window.
 */
#include "game_window.h"

#include "draw_primitives.h"
#include "frame_renderer.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// WS_CLIPCHILDREN keeps the frame's drawing out of the area of the nickname edit, a child window
// that paints itself.
constexpr DWORD windowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD windowExStyle = WS_EX_TOOLWINDOW;
constexpr UINT_PTR nicknameSubclassId = 1;
constexpr double frameSeconds = 0.016666666666666666;
// Caps what one tick may add to the accumulator, so a long stall costs about 15 frames of catching
// up instead of the whole delay.
constexpr double largestTickSeconds = 0.25;

// Outer size of a window whose client area is the 720 x 650 canvas.
SIZE outerWindowSize()
{
    RECT r{0, 0, static_cast<LONG>(canvasWidth), static_cast<LONG>(canvasHeight)};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, windowExStyle);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// GetForegroundWindow may return a window of another program. open uses this check so that only a
// window of this process becomes the owner; null counts as not belonging.
bool belongsToThisProcess(HWND window)
{
    if (window == nullptr)
        return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId == GetCurrentProcessId();
}

// Subclass procedure of the nickname edit; the reference data is the GameWindow. Enter and Escape
// return 0 and never reach the edit, while other messages go on to DefSubclassProc, also after a
// handler threw. Exceptions are caught here because they must not leave a Win32 callback.
LRESULT CALLBACK nicknameEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                  DWORD_PTR referenceData)
{
    auto* self = reinterpret_cast<GameWindow*>(referenceData);
    try {
        switch (message) {
        case WM_KILLFOCUS:
            self->saveNickname();
            break;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                self->onCommand(commandId::saveLocal);
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                self->saveNickname();
                SetFocus(self->hwnd);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            // A subclass has to be removed before its window is gone, and this is the last message
            // the edit receives.
            RemoveWindowSubclass(edit, nicknameEditProc, subclassId);
            break;
        default:
            break;
        }
    } catch (...) {
        try {
            self->pauseAndRelease();
        } catch (...) {
        }
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

//==============================================================================
std::uint32_t GameWindow::freshSeed()
{
    return static_cast<std::uint32_t>(GetCurrentProcessId() * 0x9E3779B1u) ^
           static_cast<std::uint32_t>(GetTickCount64());
}

std::string GameWindow::freshRunId()
{
    // The id is the millisecond tick count, a dash and a 32-bit mix of process id and ticks, both
    // in decimal. saveLocalScore writes it into the score entry.
    const unsigned long long ticks = GetTickCount64();
    const std::uint32_t mixed = static_cast<std::uint32_t>(GetCurrentProcessId() * 0x9E3779B1u) ^
                                static_cast<std::uint32_t>(GetTickCount64());
    return std::to_string(ticks) + "-" + std::to_string(mixed);
}

// The class name contains the object's address, so two windows alive in one process never register
// the same class.
GameWindow::GameWindow(std::int32_t kind_, bwk::arcade::TransportHook hook)
    : kind(kind_),
      className(L"BWKPastimoArcade_" + std::to_wstring(reinterpret_cast<std::uintptr_t>(this))),
      run(kind_, freshSeed()),
      online(kind_, std::move(hook)),
      runId(freshRunId()),
      clockNow([] { return Clock::now(); })
{
    // Looks up the module that contains windowProc, which need not be the host's executable. The
    // reference count stays unchanged, so the handle needs no FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&GameWindow::windowProc), &moduleHandle);
    savedPlacement.length = sizeof(WINDOWPLACEMENT);
    sound.sceneWord.store(kind == 1 ? 7 : 4);
}

GameWindow::~GameWindow()
{
    // A destructor that lets an exception out ends the process, so whatever close throws stops
    // here.
    try {
        close();
    } catch (...) {
    }
}

GameWindow::Clock::time_point GameWindow::now() const
{
    return clockNow ? clockNow() : Clock::now();
}

void GameWindow::repaint()
{
    // FALSE asks for no background erase; the next WM_PAINT draws the frame.
    if (hwnd != nullptr)
        InvalidateRect(hwnd, nullptr, FALSE);
}

void GameWindow::killFrameTimer()
{
    if (hwnd != nullptr)
        KillTimer(hwnd, frameTimerId);
}

bool GameWindow::landerFlying() const
{
    return kind == 1 && run.lander.status == 1;
}

std::int32_t GameWindow::landerControlBits() const
{
    // Left and thrust held together give 1 + 4 = 5; 0 means that no control is held.
    return (run.lander.left ? 1 : 0) + (run.lander.right ? 2 : 0) + (run.lander.thrust ? 4 : 0);
}

void GameWindow::pauseRun()
{
    // Only status 1 becomes 2, so a finished run keeps its result. The control flags are cleared
    // without a recorded command; callers that need the release in the recording must issue it
    // first, while the lander still flies.
    if (kind == 1) {
        if (run.lander.status == 1)
            run.lander.status = 2;
        run.lander.left = run.lander.right = run.lander.thrust = run.lander.thrusting = false;
    } else if (run.memory.status == 1) {
        run.memory.status = 2;
    }
}

//==============================================================================
bool GameWindow::open()
{
    if (hwnd != nullptr) {
        ShowWindow(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
        return true;
    }

    // The token is kept until close, so GDI+ starts once per open window. This early return has
    // nothing else to undo.
    if (gdiplusToken == 0) {
        Gdiplus::GdiplusStartupInput input; // version 1, no callback, background thread, external codecs
        ULONG_PTR token = 0;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
            return false;
        gdiplusToken = token;
    }

    // A window destroyed from outside (with its owner) left its class
    // registered; now that no window of it is left, it can go.
    if (classRegistered && UnregisterClassW(className.c_str(), moduleHandle))
        classRegistered = false;

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &GameWindow::windowProc;
    windowClass.hInstance = moduleHandle;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className.c_str();
    if (RegisterClassExW(&windowClass) == 0) {
        close();
        return false;
    }
    classRegistered = true;

    // The host's active window is preferred as owner, then the foreground window if it is in this
    // process, otherwise none. Windows destroys an owned window together with its owner, a case
    // onNcDestroy handles.
    HWND owner = GetActiveWindow();
    if (!belongsToThisProcess(owner)) {
        owner = GetForegroundWindow();
        if (!belongsToThisProcess(owner))
            owner = nullptr;
    }

    const SIZE outer = outerWindowSize();
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        // Centres the window in the work area: 1920 wide from 0 with an outer width of 736 gives x
        // = (1920 - 736) / 2 = 592. Without monitor data, x and y stay CW_USEDEFAULT.
        x = work.left + ((work.right - work.left) - outer.cx) / 2;
        y = work.top + ((work.bottom - work.top) - outer.cy) / 2;
    }

    loadLocalScores();
    // The nickname has to be loaded before the edit is created below, which takes it as its first
    // text.
    loadPlayerName();

    const wchar_t* title = kind == 1 ? L"Nuvoma2 \u2014 Lander" : L"Nuvoma \u2014 Memory";
    // The last argument reaches windowProc in WM_NCCREATE, which stores it and sets hwnd. The
    // member is therefore valid before this call returns, and the handlers that run during
    // creation can use it.
    if (CreateWindowExW(windowExStyle, className.c_str(), title, windowStyle, x, y, outer.cx, outer.cy, owner, nullptr,
                        moduleHandle, this) == nullptr) {
        close();
        return false;
    }

    editBrush = CreateSolidBrush(RGB(0x20, 0x2F, 0x3D));

    // Created with no size and without WS_VISIBLE; layoutNicknameEdit places and shows it once
    // there is a score to sign.
    nicknameEdit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nicknameToWide(nickname).c_str(),
                                   WS_CHILD | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(nicknameEditId)), moduleHandle,
                                   nullptr);
    if (nicknameEdit == nullptr) {
        close();
        return false;
    }
    SendMessageW(nicknameEdit, EM_LIMITTEXT, 32, 0);
    SetWindowSubclass(nicknameEdit, nicknameEditProc, nicknameSubclassId, reinterpret_cast<DWORD_PTR>(this));

    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    armTimers();
    return true;
}

void GameWindow::close()
{
    // DestroyWindow below sends WM_NCDESTROY before it returns, and onNcDestroy would call close
    // again without this flag. The scope object resets it on each way out, exceptions included.
    closing = true;
    struct ClosingScope {
        bool& flag;
        ~ClosingScope() { flag = false; }
    } scope{closing};

    saveNickname();
    // Releasing held controls is recorded as a command before pauseRun clears the flags. In the
    // other order the bits would already be 0 and the recording would still show them held.
    if (landerFlying() && landerControlBits() != 0)
        run.recordAndApply(bwk::arcade::command::controls, 0);
    pauseRun();
    sound.stop();
    pressedId = -1;

    if (hwnd != nullptr) {
        KillTimer(hwnd, frameTimerId);
        KillTimer(hwnd, pollTimerId);
        DestroyWindow(hwnd);
        hwnd = nullptr;
        nicknameEdit = nullptr;
    }
    // The font and brush go after the window, because the edit uses both while it exists.
    if (editFont != nullptr) {
        DeleteObject(editFont);
        editFont = nullptr;
    }
    if (editBrush != nullptr) {
        DeleteObject(editBrush);
        editBrush = nullptr;
    }
    // Forces layoutNicknameEdit to make a font for the next edit, even at the same height as
    // before.
    editFontHeight = 0;
    // Fails while a window of the class still exists (a window destroyed
    // from outside closes from its WM_NCDESTROY); the class then stays.
    if (classRegistered && UnregisterClassW(className.c_str(), moduleHandle))
        classRegistered = false;
    if (gdiplusToken != 0) {
        Gdiplus::GdiplusShutdown(gdiplusToken);
        gdiplusToken = 0;
    }
    fullScreen = false;
}

//==============================================================================
const GameWindow::MessageRoute GameWindow::messageRoutes[] = {
    {WM_SIZE, &GameWindow::onSize},
    {WM_KILLFOCUS, &GameWindow::onFocusLost},
    {WM_CANCELMODE, &GameWindow::onFocusLost},
    {WM_ACTIVATEAPP, &GameWindow::onActivateApp},
    {WM_PAINT, &GameWindow::onPaint},
    {WM_ERASEBKGND, &GameWindow::onEraseBackground},
    {WM_CLOSE, &GameWindow::onClose},
    {WM_SETCURSOR, &GameWindow::onSetCursor},
    {WM_GETMINMAXINFO, &GameWindow::onGetMinMaxInfo},
    {WM_NCDESTROY, &GameWindow::onNcDestroy},
    {WM_KEYDOWN, &GameWindow::onKeyDown},
    {WM_KEYUP, &GameWindow::onKeyUp},
    {WM_TIMER, &GameWindow::onTimer},
    {WM_CTLCOLOREDIT, &GameWindow::onCtlColorEdit},
    {WM_MOUSEMOVE, &GameWindow::onMouseMove},
    {WM_LBUTTONDOWN, &GameWindow::onLeftButtonDown},
    // The class has CS_DBLCLKS: a quick second press arrives as a double click.
    {WM_LBUTTONDBLCLK, &GameWindow::onLeftButtonDown},
    {WM_LBUTTONUP, &GameWindow::onLeftButtonUp},
    {WM_CAPTURECHANGED, &GameWindow::onCaptureChanged},
    {WM_DPICHANGED, &GameWindow::onDpiChanged},
};

// Messages that arrive before WM_NCCREATE, or after onNcDestroy has cleared the user data, find no
// object and get default handling. A handler that throws pauses the game, and its message then
// goes to DefWindowProcW.
LRESULT CALLBACK GameWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GameWindow* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<GameWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        if (self != nullptr)
            self->hwnd = window;
    } else {
        self = reinterpret_cast<GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);

    const auto route = std::find_if(std::begin(messageRoutes), std::end(messageRoutes),
                                    [message](const MessageRoute& r) { return r.message == message; });
    if (route == std::end(messageRoutes))
        return DefWindowProcW(window, message, wParam, lParam);

    try {
        const MessageResult result = (self->*(route->handler))(wParam, lParam);
        if (result)
            return *result;
    } catch (...) {
        try {
            self->pauseAndRelease();
        } catch (...) {
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

GameWindow::MessageResult GameWindow::onSize(WPARAM wParam, LPARAM)
{
    if (wParam == SIZE_MINIMIZED) {
        pauseAndRelease();
    } else {
        layoutNicknameEdit();
        repaint();
    }
    return 0;
}

GameWindow::MessageResult GameWindow::onFocusLost(WPARAM, LPARAM)
{
    pauseAndRelease();
    return 0;
}

GameWindow::MessageResult GameWindow::onActivateApp(WPARAM wParam, LPARAM)
{
    // wParam is 0 when another application becomes active; activation itself does not resume the
    // run.
    if (wParam == 0)
        pauseAndRelease();
    return 0;
}

GameWindow::MessageResult GameWindow::onPaint(WPARAM, LPARAM)
{
    struct PaintScope {
        HWND window;
        // Must stay declared before hdc: members are initialised in declaration order, so ps is
        // zeroed first and then filled by BeginPaint. The destructor calls EndPaint even when
        // painting throws.
        PAINTSTRUCT ps{};
        HDC hdc;
        explicit PaintScope(HWND w) : window(w), hdc(BeginPaint(w, &ps)) {}
        ~PaintScope() { EndPaint(window, &ps); }
    } scope(hwnd);

    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (scope.hdc != nullptr && width > 0 && height > 0)
        paint(scope.hdc, width, height);
    return 0;
}

bool GameWindow::paint(HDC hdc, int width, int height)
{
    return paintFrame(hdc, width, height, *this);
}

GameWindow::operator FrameView() const
{
    // In the order of FrameView's members, which carry the same names.
    return FrameView{kind, run, online, localScores, statusText, nickname, nicknameEdit,
                     hoverId, fullScreen, soundOn, boardsView, worldTab, savedLocal, shareStarted};
}

GameWindow::MessageResult GameWindow::onEraseBackground(WPARAM, LPARAM)
{
    // A nonzero result tells Windows that the background is dealt with, so nothing is erased
    // between two frames.
    return 1;
}

GameWindow::MessageResult GameWindow::onClose(WPARAM, LPARAM)
{
    // close destroys the window itself, so the message must not go on to DefWindowProcW, which
    // would destroy it again.
    close();
    return 0;
}

GameWindow::MessageResult GameWindow::onSetCursor(WPARAM, LPARAM lParam)
{
    // Outside the client area the default handling picks the cursor, such as the resize arrows on
    // the border.
    if (LOWORD(lParam) != HTCLIENT)
        return std::nullopt;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

GameWindow::MessageResult GameWindow::onGetMinMaxInfo(WPARAM, LPARAM lParam)
{
    // The smallest outer size equals the opening size, so dragging the border cannot make the
    // client area smaller than the canvas.
    const SIZE outer = outerWindowSize();
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = outer.cx;
    info->ptMinTrackSize.y = outer.cy;
    return 0;
}

GameWindow::MessageResult GameWindow::onNcDestroy(WPARAM, LPARAM)
{
    // Detaches the object from the dying window, so later messages no longer reach it. hwnd must
    // be null before close runs, or close would destroy the window a second time.
    if (hwnd != nullptr)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd = nullptr;
    nicknameEdit = nullptr;
    // Destroyed from outside (its owner went away): pause and let go of the
    // rest as a close does.
    if (!closing)
        close();
    return std::nullopt;
}

GameWindow::MessageResult GameWindow::onTimer(WPARAM wParam, LPARAM)
{
    if (wParam == frameTimerId) {
        onTick();
    } else if (wParam == pollTimerId) {
        const bwk::arcade::OnlineStatus status = online.status();
        // shareShown lets a finished share switch to the world board only once; later polls leave
        // the player's choice of view alone.
        if (status.shared && !shareShown) {
            shareShown = true;
            boardsView = true;
            worldTab = true;
        }
        layoutNicknameEdit();
        repaint();
        // The timer stops only after the repaint request, so the final status still gets drawn.
        if (!status.busy && hwnd != nullptr)
            KillTimer(hwnd, pollTimerId);
    }
    return 0;
}

GameWindow::MessageResult GameWindow::onCtlColorEdit(WPARAM wParam, LPARAM lParam)
{
    if (nicknameEdit == nullptr || reinterpret_cast<HWND>(lParam) != nicknameEdit)
        return std::nullopt;
    const HDC hdc = reinterpret_cast<HDC>(wParam);
    SetTextColor(hdc, RGB(0xE6, 0xE9, 0xEC));
    SetBkColor(hdc, RGB(0x20, 0x2F, 0x3D));
    // Windows fills the edit with this brush, which has the same colour as the text background set
    // above. close owns its deletion.
    return reinterpret_cast<LRESULT>(editBrush);
}

GameWindow::MessageResult GameWindow::onDpiChanged(WPARAM, LPARAM lParam)
{
    // In full screen the window keeps covering the monitor instead of taking the suggested
    // rectangle.
    if (!fullScreen) {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

//==============================================================================
void GameWindow::onTick()
{
    const Clock::time_point current = now();
    const double dt =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(current - frameClock).count()) / 1e9;
    frameClock = current;
    const std::int32_t before = gameStatus();

    // Time that does not fill a frame carries over. With an 80 ms tick, 0.080 s gives 4 frames and
    // leaves about 0.0133 s; the next 80 ms make 0.0933 s, which gives 5 frames and leaves 0.01 s.
    frameAccumulator += std::clamp(dt, 0.0, largestTickSeconds);
    while (frameAccumulator >= frameSeconds) {
        // The run can end in the middle of a tick; the frames still due are then not played.
        if (gameStatus() != 1)
            break;
        if (run.frames == bwk::arcade::GameRun::frameLimit) {
            // Past the limit the run keeps playing but can no longer be replayed.
            run.replayValid = false;
            if (kind == 1)
                run.lander.update(frameSeconds);
            else
                run.memory.update(frameSeconds);
        } else {
            run.recordAndApply(bwk::arcade::command::advance, 1);
        }
        frameAccumulator -= frameSeconds;
    }

    const std::int32_t after = gameStatus();
    // True only on the tick in which play stops, so the ending cue starts once. Status 3 plays cue
    // 3; any other status plays 4 for the lander and 2 for memory.
    if (before == 1 && after != 1) {
        sound.stop();
        playCue(after == 3 ? 3 : (kind == 1 ? 4 : 2));
    } else if (kind == 1 && run.lander.thrusting) {
        playCue(5);
    }

    layoutNicknameEdit();
    // The timer does not restart by itself: whatever sets the run playing again has to call
    // armTimers.
    if (gameStatus() != 1)
        killFrameTimer();
    repaint();
}

void GameWindow::armTimers()
{
    if (hwnd == nullptr)
        return;
    KillTimer(hwnd, frameTimerId);
    // Restarting the clock and dropping the remainder keeps paused time out of the next tick's dt.
    frameClock = now();
    frameAccumulator = 0.0;
    // The timer period only sets how often onTick runs; game speed comes from the measured time.
    // The lander ticks every 16 ms, memory every 80 ms.
    if (gameStatus() == 1)
        SetTimer(hwnd, frameTimerId, kind == 1 ? 16 : 80, nullptr);
    if (online.status().busy)
        SetTimer(hwnd, pollTimerId, 100, nullptr);
    layoutNicknameEdit();
    repaint();
}

void GameWindow::pauseAndRelease()
{
    if (landerFlying() && landerControlBits() != 0)
        run.recordAndApply(bwk::arcade::command::controls, 0);
    pauseRun();
    const std::int32_t status = gameStatus();
    // In status 3 or 4 the sound goes on, so losing focus right after the end does not cut off the
    // cue that onTick started.
    if (status != 3 && status != 4)
        sound.stop();
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window at once.
    pressedId = -1;
    if (hwnd != nullptr && GetCapture() == hwnd)
        ReleaseCapture();
    armTimers();
}

void GameWindow::toggleFullScreen()
{
    if (hwnd == nullptr)
        return;
    pauseAndRelease();
    if (!fullScreen) {
        // Style and placement are read while the window still has its frame; the way back depends
        // on both. If the monitor query fails, the function returns with the window unchanged.
        savedStyle = GetWindowLongPtrW(hwnd, GWL_STYLE);
        savedPlacement.length = sizeof(WINDOWPLACEMENT);
        GetWindowPlacement(hwnd, &savedPlacement);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        const LONG_PTR frameBits = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        SetWindowLongPtrW(hwnd, GWL_STYLE, savedStyle & ~frameBits);
        const RECT& full = monitor.rcMonitor;
        // Set before the move, because moving can raise WM_DPICHANGED and onDpiChanged must
        // already see full screen.
        fullScreen = true;
        SetWindowPos(hwnd, nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED);
    } else {
        fullScreen = false;
        SetWindowLongPtrW(hwnd, GWL_STYLE, savedStyle);
        SetWindowPlacement(hwnd, &savedPlacement);
        // Moves and resizes nothing; SWP_FRAMECHANGED makes Windows recalculate the frame for the
        // restored style.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    repaint();
}

// Called from ticks, polls, resizes and armTimers, so repeated calls must not disturb someone
// typing a name.
void GameWindow::layoutNicknameEdit()
{
    if (hwnd == nullptr || nicknameEdit == nullptr)
        return;
    if (!runFinishedWithScore() || boardsView) {
        ShowWindow(nicknameEdit, SW_HIDE);
        return;
    }

    RECT client{};
    GetClientRect(hwnd, &client);
    const NicknameFieldLayout layout = nicknameFieldLayout(client.right - client.left, client.bottom - client.top);
    MoveWindow(nicknameEdit, layout.x, layout.y, layout.width, layout.height, TRUE);

    // A new font is made only when the height changes. The edit receives it before the old one is
    // deleted, so it never holds a deleted font; if creation fails, the old font stays and the
    // next layout tries again.
    if (layout.fontHeight != editFontHeight) {
        const HFONT font = CreateFontW(-layout.fontHeight, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                       L"Segoe UI");
        if (font != nullptr) {
            SendMessageW(nicknameEdit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            if (editFont != nullptr)
                DeleteObject(editFont);
            editFont = font;
            editFontHeight = layout.fontHeight;
        }
    }

    EnableWindow(nicknameEdit, online.status().busy ? FALSE : TRUE);

    // Text, focus and selection are set only when the field goes from hidden to shown. ShowWindow
    // comes before SetFocus for a reason: taking the focus sends WM_KILLFOCUS to the game window,
    // whose handler gets back here through armTimers and must find the field visible.
    if ((GetWindowLongPtrW(nicknameEdit, GWL_STYLE) & WS_VISIBLE) == 0) {
        SetWindowTextW(nicknameEdit, nicknameToWide(nickname).c_str());
        ShowWindow(nicknameEdit, SW_SHOW);
        // The field takes the focus only while the game window is active, so it does not pull the
        // keyboard from another window.
        if (GetActiveWindow() == hwnd) {
            SetFocus(nicknameEdit);
            SendMessageW(nicknameEdit, EM_SETSEL, 0, -1);
        }
    }
}
