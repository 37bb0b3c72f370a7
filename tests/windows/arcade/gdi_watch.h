// Watches on the module's GDI and GDI+ calls, made by wrapping them at link
// time (--wrap): every call of the program goes through the watch, which
// passes it on unchanged.
//  - Bitmaps deleted while still selected into a device context. Windows
//    refuses to delete those, so each one stays for the life of the process
//    (Wine deletes it later, when its device context goes). The watch wraps
//    the module's DeleteObject import (--wrap=__imp_DeleteObject).
//  - The sizes of the GDI+ bitmaps asked for (GdipCreateBitmapFromScan0,
//    --wrap=GdipCreateBitmapFromScan0), made or not: the back buffer of a
//    frame is one of them.
#pragma once

#include <vector>

namespace test {

void startWatchingBitmapDeletes();
// Bitmaps deleted while selected since the start.
long stopWatchingBitmapDeletes();

struct BitmapSize {
    int width;
    int height;
};

// Records the GDI+ bitmaps that the calling thread asks for from now on.
void startWatchingBitmapRequests();
// The sizes asked for since the start, in order.
std::vector<BitmapSize> stopWatchingBitmapRequests();

} // namespace test
