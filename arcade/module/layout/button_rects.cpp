/*
 * Finds a button's box by linear scan; the pointer refers to static storage.
 */
#include "button_rects.h"

const CanvasBox* findButtonRect(std::int32_t id)
{
    for (const ButtonRect& button : buttonRects) {
        if (button.id == id)
            return &button.box;
    }
    return nullptr;
}
