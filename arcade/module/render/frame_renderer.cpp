// Painting of a game window. For now every frame is the plain canvas colour.
#include "frame_renderer.h"
#include "game_window.h"

void GameWindow::paint(HDC hdc, int width, int height)
{
    const HBRUSH canvas = CreateSolidBrush(RGB((paletteCanvas >> 16) & 0xff, (paletteCanvas >> 8) & 0xff,
                                               paletteCanvas & 0xff));
    if (canvas == nullptr)
        return;
    const RECT area{0, 0, width, height};
    FillRect(hdc, &area, canvas);
    DeleteObject(canvas);
}
