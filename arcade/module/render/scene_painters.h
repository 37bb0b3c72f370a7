// Painters of the board inside the play panel: the memory cards and the
// lander scene. The card geometry is shared with the window's hit testing,
// so a click lands on the card drawn there.
#pragma once

#include "canvas.h"
#include "gdiplus_handles.h"

#include "bwk/arcade/lander_state.h"
#include "bwk/arcade/memory_state.h"

#include <cstdint>

class GameWindow;

// The box of card i: the grid fills {36, 166, 648, 300} with gaps of 8.
CanvasBox cardRect(const bwk::arcade::MemoryState& state, std::int32_t i);

//==============================================================================
// memory_board.cpp
void drawMemoryBoard(gdip::GpGraphics* g, const GameWindow& window);
void drawCardBack(gdip::GpGraphics* g, const CanvasBox& box, bool hovered);
void drawCardFrame(gdip::GpGraphics* g, const CanvasBox& box, bool matched);
void drawCardGlyph(gdip::GpGraphics* g, std::int32_t face, const CanvasBox& box, gdip::ARGB colour);

//==============================================================================
// lander_scene.cpp: the world of 720 x 350 units mapped into the play panel.
void drawLanderScene(gdip::GpGraphics* g, const GameWindow& window);
void drawLanderBackground(gdip::GpGraphics* g, const bwk::arcade::LanderState& lander);
void drawMountainBand(gdip::GpGraphics* g, float baseY, std::int32_t seed, gdip::ARGB colour);
// In craft units around the origin; the caller has placed the transform.
void drawLander(gdip::GpGraphics* g, const bwk::arcade::LanderState& lander, std::int32_t status);
