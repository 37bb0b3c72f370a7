// The steps and log records shared by the game window's tests (lifecycle,
// commands, nickname field, recorded replays).
#pragma once

#include "test_support.h"

#include "button_rects.h"

#include <cstdint>

namespace windowtest {

inline const Bytes start{5, 0, 0};
inline const Bytes retry{4, 0, 0};
inline const Bytes nextLevel{3, 0, 0};
inline Bytes frames(std::uint16_t n)
{
    return Bytes{0, static_cast<std::uint8_t>(n & 0xff), static_cast<std::uint8_t>(n >> 8)};
}
inline Bytes controls(std::uint8_t bits)
{
    return Bytes{2, bits, 0};
}

// The frame timer runs; stops it in the asking.
inline bool frameTimerWasRunning(GameWindow& window)
{
    return KillTimer(window.hwnd, GameWindow::frameTimerId) != FALSE;
}

// A memory run that is over with the given score.
inline void finishMemoryRun(GameWindow& window, std::int32_t score)
{
    window.run.memory.status = 4;
    window.run.memory.score = score;
}

// Set-ups of a case: the window as opened, playing, and playing past the
// memory game's preview.
inline void idle(GameWindow&) {}
inline void playing(GameWindow& w)
{
    w.onCommand(commandId::primary);
}
inline void previewOver(GameWindow& w)
{
    playing(w);
    w.run.memory.elapsed = 3.0;
}

} // namespace windowtest
