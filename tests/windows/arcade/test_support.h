// Helpers of the arcade tests: paths of the built artefacts as Windows paths,
// the message pump, a game window driven by posted messages with a clock
// that only moves when a test moves it, and access to the sound ring and
// the online status.
#pragma once

#include "game_window.h"
#include "online_test_support.h" // GameOnlineTestAccess

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The entries of a window's local top 10, as the tests write them.
using bwk::arcade::ScoreEntry;

// A Unix path of the build as the Windows program sees it (Wine's mapping).
std::wstring windowsPath(const char* unixPath);
std::wstring pastimoModulePath();
std::wstring gmpiHostPath();

// A fresh folder of its own under the build's scratch folder (Windows path).
std::wstring newScratchFolder();
void removeFolder(const std::wstring& folder);
// A file's bytes ("" when it cannot be read), and a file written whole.
std::string fileBytes(const std::wstring& path);
void writeFileBytes(const std::wstring& path, const std::string& bytes);

// Today's local date, "YYYY-MM-DD"; the date when the running test began.
std::string todayText();
std::string testDay();
// A top-10 line saved during the running test.
std::string topTenLine(std::int32_t score, std::int32_t level, const std::string& runId, const std::string& nickname);
// A top-10 file as if saved on `day`, the local date taken before the save:
// a save that ran after midnight wrote the next day's date.
std::string savedFile(const std::wstring& path, const std::string& day);

// The desktop that this program's windows live on (child processes are
// started on it too).
std::wstring testDesktopName();

// Dispatches everything queued for this thread.
void pumpPending();

// The class name of a window.
std::wstring windowClassName(HWND window);
std::wstring windowTitle(HWND window);
// Visible top-level game windows of this thread.
std::vector<HWND> gameWindowsOfThisThread();
// Lets a window skip its painting: a frame takes longer under Wine than the
// frame timer's period, so a painting window that plays would never let the
// pump run dry. The painting has tests of its own (render_tests.cpp).
void skipPainting(HWND window);

// Pumps this thread's messages until the condition holds or the time is up;
// the condition's last value.
bool pumpUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds = 20000);
// A plain visible top-level window of this thread, made its active window
// (so that a game window opened now has it as owner).
HWND createActiveOwner();
// Waits (bounded) until GetTickCount64 has moved on.
void waitForALaterTickCount();

// While it lives, a hook on this thread answers every message box at once
// (OK) and keeps its text, and, when asked, refuses to create game windows
// (so that opening one fails as it would for want of resources).
class DialogWatch {
public:
    DialogWatch();
    ~DialogWatch();
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    std::vector<std::wstring> messages; // texts of the boxes answered
    bool refuseGameWindows = false;

private:
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK handle = nullptr;
};

// While it lives, every operator new of this thread throws std::bad_alloc.
struct FailingAllocations {
    FailingAllocations();
    ~FailingAllocations();
};

// Cue codes pushed to a player since a mark, and the mark now; the state of
// its audio thread.
struct SoundPlayerTestAccess {
    static std::uint32_t mark(const SoundPlayer& player) { return player.writeIndex.load(); }
    static std::vector<std::int32_t> cuesSince(const SoundPlayer& player, std::uint32_t mark);
    static std::int32_t thrustEvents(const SoundPlayer& player) { return player.thrustCount.load(); }
    static void fail(SoundPlayer& player) { player.failed.store(true); }
    static bool failed(const SoundPlayer& player) { return player.failed.load(); }
    static bool running(const SoundPlayer& player) { return player.thread.joinable(); }
    static bool stopRequested(const SoundPlayer& player) { return player.stopRequested.load(); }
    // Every pushed event has been taken by the audio thread.
    static bool consumed(const SoundPlayer& player) { return player.readIndex.load() == player.writeIndex.load(); }
    // The audio thread's handle; null when none runs.
    static HANDLE audioThread(SoundPlayer& player);
};

using Bytes = std::vector<std::uint8_t>;

//==============================================================================
// A game window of the given kind, opened on this thread, whose frame clock
// is moved by the test. Tests share the desktop with other processes, whose
// windows take the focus when they open: the window is kept from hearing of
// focus loss, deactivation and cancel-mode unless the test posts them, and
// it does not paint.
class GameWindowTest : public ::testing::Test {
public:
    bool deliveringFocusMessages = false;

protected:
    void TearDown() override;

    GameWindow& openWindow(std::int32_t kind, bwk::arcade::TransportHook hook = {});
    // Opens the window object's window again (after it was closed).
    bool reopenWindow();

    void post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void keyDown(UINT key, bool repeat = false);
    void keyUp(UINT key);
    // Client pixel of a canvas point of the current client area.
    LPARAM pixelOf(float canvasX, float canvasY) const;
    void press(float canvasX, float canvasY);
    void release(float canvasX, float canvasY);
    void click(float canvasX, float canvasY);
    // Moves the clock and sends a frame-timer tick.
    void tick(double seconds);
    // Plays in ticks of 0.25 s.
    void playFor(double seconds);

    // The window's local application-data folder: a fresh folder of this
    // test, made on first use (openWindow gives it to the window).
    const std::wstring& appDataFolder();

    Bytes log() const { return window->run.inputLog; }
    std::int32_t status() const { return window->gameStatus(); }

    std::unique_ptr<GameWindow> window;
    GameWindow::Clock::time_point fakeNow{std::chrono::seconds(1000)};
    std::wstring appData;
};

Bytes concat(std::initializer_list<Bytes> parts);
