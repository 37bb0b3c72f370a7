/*
 * Converts between client pixels and canvas units, using one scale for both axes.
 */
#include "canvas.h"

#include "button_rects.h"

#include <algorithm>

CanvasMapping canvasMapping(std::int32_t clientWidth, std::int32_t clientHeight)
{
    const float w = static_cast<float>(clientWidth);
    const float h = static_cast<float>(clientHeight);
    // The tighter axis decides: a 1600 x 1300 client gives min(2, 2.22) = 2, leaving 80 pixels at
    // the left and right and none above.
    const float s = std::min(h / canvasHeight, w / canvasWidth);
    return CanvasMapping{s, (w - canvasWidth * s) * 0.5f, (h - canvasHeight * s) * 0.5f};
}

CanvasPoint clientPointToCanvas(std::int32_t x, std::int32_t y, std::int32_t clientWidth, std::int32_t clientHeight)
{
    const CanvasMapping m = canvasMapping(clientWidth, clientHeight);
    // Both client sides must be above zero, since the scale divides. Points in the letterbox land
    // outside the canvas.
    return CanvasPoint{(static_cast<float>(x) - m.offsetX) / m.scale, (static_cast<float>(y) - m.offsetY) / m.scale};
}

NicknameFieldLayout nicknameFieldLayout(std::int32_t clientWidth, std::int32_t clientHeight)
{
    const CanvasMapping m = canvasMapping(clientWidth, clientHeight);
    // The table holds this id, so the result is not null.
    const CanvasBox& box = *findButtonRect(commandId::nickname);
    return NicknameFieldLayout{
        static_cast<std::int32_t>(box.x * m.scale + m.offsetX),
        static_cast<std::int32_t>(box.y * m.scale + m.offsetY),
        static_cast<std::int32_t>(box.width * m.scale),
        static_cast<std::int32_t>(box.height * m.scale),
        std::max<std::int32_t>(12, static_cast<std::int32_t>(16.0f * m.scale)),
    };
}
