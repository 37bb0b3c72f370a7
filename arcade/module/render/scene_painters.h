// Painters of the play panel's board. The card geometry is shared with the
// window's hit testing, so a click lands on the card drawn there.
#pragma once

#include "canvas.h"

#include "bwk/arcade/memory_state.h"

#include <cstdint>

// The box of card i: the grid fills {36, 166, 648, 300} with gaps of 8.
CanvasBox cardRect(const bwk::arcade::MemoryState& state, std::int32_t i);
