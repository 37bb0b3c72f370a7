// The layers that tell the player what state the run is in: the status
// overlay, the next-level button, the result panel with the nickname field,
// SAVE LOCAL and SHARE ONLINE, and the status line. They read one online
// status snapshot per frame, so all of them agree within a frame.
#pragma once

#include "frame_view.h"
#include "gdiplus_handles.h"

#include "bwk/arcade/game_online.h"

#include <string>

void drawStatusOverlay(gdip::GpGraphics* g, const FrameView& view);
void drawNextLevelButton(gdip::GpGraphics* g, const FrameView& view);
void drawResultPanel(gdip::GpGraphics* g, const FrameView& view, const bwk::arcade::OnlineStatus& online);
void drawStatusLine(gdip::GpGraphics* g, const FrameView& view, const bwk::arcade::OnlineStatus& online);
// The text of the status line for the window's state and the snapshot.
std::wstring statusLineText(const FrameView& view, const bwk::arcade::OnlineStatus& online);
