// The logical canvas of a game window: 720 x 650 units, scaled uniformly and
// centred in the client area.
#pragma once

#include <cstdint>

constexpr float canvasWidth = 720.0f;
constexpr float canvasHeight = 650.0f;

// A box {x, y, width, height} on the canvas; holds x <= px < x + width and
// y <= py < y + height.
struct CanvasBox {
    float x;
    float y;
    float width;
    float height;

    bool contains(float px, float py) const { return x <= px && px < x + width && y <= py && py < y + height; }
};

struct CanvasPoint {
    float x;
    float y;
};

// Client pixels = canvas units x scale + offset.
struct CanvasMapping {
    float scale;
    float offsetX;
    float offsetY;
};

CanvasMapping canvasMapping(std::int32_t clientWidth, std::int32_t clientHeight);
CanvasPoint clientPointToCanvas(std::int32_t x, std::int32_t y, std::int32_t clientWidth, std::int32_t clientHeight);

// Pixel rectangle and font height of the nickname field for a client size.
struct NicknameFieldLayout {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t fontHeight; // never below 12
};

NicknameFieldLayout nicknameFieldLayout(std::int32_t clientWidth, std::int32_t clientHeight);
