// The TOP 10 boards view over the play panel: the LOCAL list of this
// computer or the verified WORLD list of the frame's online snapshot.
#pragma once

#include "frame_view.h"
#include "gdiplus_handles.h"

#include "bwk/arcade/game_online.h"

void drawBoardsView(gdip::GpGraphics* g, const FrameView& view, const bwk::arcade::OnlineStatus& online);
