// Painters of the board inside the play panel: the memory cards, each in its
// box of the card grid (card_rects.h), and the lander scene.
#pragma once

#include "canvas.h"
#include "card_rects.h"
#include "frame_view.h"
#include "gdiplus_handles.h"

#include "bwk/arcade/lander_state.h"
#include "bwk/arcade/memory_state.h"

#include <cstdint>

//==============================================================================
// memory_board.cpp
void drawMemoryBoard(gdip::GpGraphics* g, const FrameView& view);
void drawCardBack(gdip::GpGraphics* g, const CanvasBox& box, bool hovered);
void drawCardFrame(gdip::GpGraphics* g, const CanvasBox& box, bool matched);
void drawCardGlyph(gdip::GpGraphics* g, std::int32_t face, const CanvasBox& box, gdip::ARGB colour);

//==============================================================================
// lander_scene.cpp: the world of 720 x 350 units mapped into the play panel.
void drawLanderScene(gdip::GpGraphics* g, const FrameView& view);
void drawLanderBackground(gdip::GpGraphics* g, const bwk::arcade::LanderState& lander);
void drawMountainBand(gdip::GpGraphics* g, float baseY, std::int32_t seed, gdip::ARGB colour);
// In craft units around the origin; the caller has placed the transform.
void drawLander(gdip::GpGraphics* g, const bwk::arcade::LanderState& lander, std::int32_t status);
