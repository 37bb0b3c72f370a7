// One frame of a game window painted off screen, through the same
// paintFrame as GameWindow::paint, into a 24-bit bitmap that can be probed
// pixel by pixel and saved as a PNG file. Used by the arcade-render tool
// and the tests.
#pragma once

#include <windows.h>

#include "frame_view.h"

#include <cstdint>
#include <string>
#include <vector>

// GDI+ for a process that paints without an open game window.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool started() const { return token != 0; }

private:
    ULONG_PTR token = 0;
};

struct FramePixels {
    int width = 0;
    int height = 0;
    int stride = 0;                 // bytes per row, a multiple of 4
    std::vector<std::uint8_t> bgr;  // top-down rows of blue, green, red bytes

    bool empty() const { return bgr.empty(); }
    // 0xRRGGBB of a pixel.
    std::uint32_t rgb(int x, int y) const;
};

// Paints one frame of a client area of width x height pixels; empty when no
// bitmap of that size, or no back buffer for it, can be made. A game window
// passes as its view.
FramePixels paintOffscreen(const FrameView& view, int width, int height);
// Writes the pixels as a 24-bit PNG file; false when it was not written.
bool savePng(const FramePixels& pixels, const std::wstring& path);
