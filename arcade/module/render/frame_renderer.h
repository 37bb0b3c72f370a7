// The frame renderer: one whole frame of a game window painted from its view.
#pragma once

#include <windows.h>

#include "frame_view.h"

// Paints the frame for a client area of width x height pixels into hdc; false
// when no back buffer could be made (nothing was drawn or copied).
bool paintFrame(HDC hdc, int width, int height, const FrameView& view);
