// Where the memory cards lie on the canvas: the board painter draws each card
// in its box and the window's hit testing maps a click to the card there.
#pragma once

#include "canvas.h"

#include "bwk/arcade/memory_state.h"

#include <cstdint>

// The box of card i: the grid fills {36, 166, 648, 300} with gaps of 8.
CanvasBox cardRect(const bwk::arcade::MemoryState& state, std::int32_t i);
