// What the painters may read of a game window: a const view of its state,
// made by the window for each frame (GameWindow::paint) and read by nothing
// but the renderer. The view refers to the window's own fields; it lives no
// longer than the call that paints with it.
#pragma once

#include <windows.h>

#include "bwk/arcade/game_online.h"
#include "bwk/arcade/game_run.h"
#include "bwk/arcade/top_ten.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameView {
    std::int32_t kind; // 0 memory, 1 lander
    const bwk::arcade::GameRun& run;
    const bwk::arcade::GameOnline& online; // read once per frame, through status()
    const std::vector<bwk::arcade::ScoreEntry>& localScores;
    const std::wstring& statusText;
    const std::string& nickname;
    HWND nicknameEdit; // the field whose text the result panel shows; null when none
    std::int32_t hoverId;
    bool fullScreen;
    bool soundOn;
    bool boardsView;
    bool worldTab;
    bool savedLocal;
    bool shareStarted;

    std::int32_t gameStatus() const { return run.gameStatus(); }
    bool isLevelComplete() const { return run.isLevelComplete(); }
    bool isRunOver() const { return run.isRunOver(); }
    bool runFinishedWithScore() const { return run.runFinishedWithScore(); }
};
