// The game window of one GUI element: owns a game run, the online client,
// the sound player, the local top 10, the nickname and the status line, and
// runs a top-level Win32 window on the host's GUI thread. Timer ticks become
// fixed 1/60 s frames; focus loss, minimising and the boards view pause.
// The window is the top of the module: it calls painting (from a view of its
// state), files and sound, which never see the window itself.
#pragma once

#include <windows.h>

#include "button_rects.h"
#include "canvas.h"
#include "sound_player.h"

#include "bwk/arcade/game_online.h"
#include "bwk/arcade/game_run.h"
#include "bwk/arcade/top_ten.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FrameView;

class GameWindow {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr UINT_PTR frameTimerId = 1;
    static constexpr UINT_PTR pollTimerId = 2;
    static constexpr int nicknameEditId = 1001;

    GameWindow(std::int32_t kind, bwk::arcade::TransportHook hook);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    //==============================================================================
    // Window
    bool open();   // shows the window, creating it when needed
    void close();  // saves the nickname, pauses and destroys the window; the game state stays
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onTick();
    void armTimers();
    void pauseAndRelease();
    void toggleFullScreen();
    void layoutNicknameEdit();

    //==============================================================================
    // Status of the run
    std::int32_t gameStatus() const { return run.gameStatus(); }
    bool isLevelComplete() const { return run.isLevelComplete(); }
    bool isRunOver() const { return run.isRunOver(); }
    bool runFinishedWithScore() const { return run.runFinishedWithScore(); }

    //==============================================================================
    // Commands and game flow
    void onCommand(std::int32_t id);
    void primaryAction();
    void newGame();
    void retryLevel();
    void playCue(std::int32_t code);
    void focusNicknameEdit();

    //==============================================================================
    // Input mapping
    CanvasPoint clientToCanvas(LPARAM lParam) const;
    std::int32_t hitTest(float x, float y) const;
    void pressControl(std::int32_t id, bool down);

    //==============================================================================
    // Painting, local top 10 and nickname file
    // False when no back buffer could be made: nothing was drawn or copied.
    bool paint(HDC hdc, int width, int height);
    // What the painters read of the window (frame_view.h).
    operator FrameView() const;
    void loadLocalScores();
    void saveLocalScore();
    void loadPlayerName();
    bool saveNickname();

    //==============================================================================
    std::int32_t kind;
    HWND hwnd = nullptr;
    HWND nicknameEdit = nullptr;
    HFONT editFont = nullptr;
    HBRUSH editBrush = nullptr;
    std::int32_t editFontHeight = 0;
    bool shareShown = false;
    bool shareStarted = false;
    HMODULE moduleHandle = nullptr;
    std::wstring className;
    ULONG_PTR gdiplusToken = 0;
    bool classRegistered = false;
    bool fullScreen = false;
    bool savedLocal = false;
    bool soundOn = true;
    bool boardsView = false;
    WINDOWPLACEMENT savedPlacement{};
    LONG_PTR savedStyle = 0;
    bwk::arcade::GameRun run;
    bwk::arcade::GameOnline online;
    SoundPlayer sound;
    std::vector<bwk::arcade::ScoreEntry> localScores;
    std::string runId;
    std::string nickname = "PLAYER";
    bool worldTab = false;
    double frameAccumulator = 0.0;
    std::wstring statusText;
    Clock::time_point frameClock{};
    std::int32_t pressedId = -1;
    std::int32_t hoverId = -1;
    std::wstring scoresPath;

    // Time source of the frame timer (the steady clock; replaceable for tests).
    std::function<Clock::time_point()> clockNow;
    // The local application-data folder; empty: the known folder
    // FOLDERID_LocalAppData (replaceable for tests).
    std::function<std::wstring()> localAppData;

private:
    // Message handlers; an empty result passes the message on to DefWindowProcW.
    using MessageResult = std::optional<LRESULT>;
    using MessageHandler = MessageResult (GameWindow::*)(WPARAM, LPARAM);
    struct MessageRoute {
        UINT message;
        MessageHandler handler;
    };
    static const MessageRoute messageRoutes[];

    MessageResult onSize(WPARAM, LPARAM);
    MessageResult onFocusLost(WPARAM, LPARAM);
    MessageResult onActivateApp(WPARAM, LPARAM);
    MessageResult onPaint(WPARAM, LPARAM);
    MessageResult onEraseBackground(WPARAM, LPARAM);
    MessageResult onClose(WPARAM, LPARAM);
    MessageResult onSetCursor(WPARAM, LPARAM);
    MessageResult onGetMinMaxInfo(WPARAM, LPARAM);
    MessageResult onNcDestroy(WPARAM, LPARAM);
    MessageResult onKeyDown(WPARAM, LPARAM);
    MessageResult onKeyUp(WPARAM, LPARAM);
    MessageResult onTimer(WPARAM, LPARAM);
    MessageResult onCtlColorEdit(WPARAM, LPARAM);
    MessageResult onMouseMove(WPARAM, LPARAM);
    MessageResult onLeftButtonDown(WPARAM, LPARAM);
    MessageResult onLeftButtonUp(WPARAM, LPARAM);
    MessageResult onCaptureChanged(WPARAM, LPARAM);
    MessageResult onDpiChanged(WPARAM, LPARAM);

    // What NEW GAME and RETRY both do before the run's own command.
    void leaveResult();
    void memoryKey(UINT key, bool repeat);
    void landerKey(UINT key, bool repeat);

    // Playing (flying) becomes paused, not as a command; the lander's control
    // flags are cleared.
    void pauseRun();
    // The lander's control bits: 1 left, 2 right, 4 thrust.
    std::int32_t landerControlBits() const;
    bool landerFlying() const;
    void repaint();
    void killFrameTimer();
    Clock::time_point now() const;

    static std::uint32_t freshSeed();
    static std::string freshRunId();

    bool closing = false; // inside close(), which destroys the window itself
};
