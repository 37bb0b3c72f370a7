/*
 * Splits a fixed area evenly into card boxes, numbered row by row.
 */
#include "card_rects.h"

CanvasBox cardRect(const bwk::arcade::MemoryState& state, std::int32_t i)
{
    const std::int32_t c = state.cols;
    const std::int32_t r = state.rows;
    // Four columns give (648 - 24) / 4 = 156; card 5 then starts at x = 36 + 164 = 200.
    const float w = (648.0f - static_cast<float>(c - 1) * 8.0f) / static_cast<float>(c);
    const float h = (300.0f - static_cast<float>(r - 1) * 8.0f) / static_cast<float>(r);
    return CanvasBox{36.0f + static_cast<float>(i % c) * (w + 8.0f), 166.0f + static_cast<float>(i / c) * (h + 8.0f),
                     w, h};
}
