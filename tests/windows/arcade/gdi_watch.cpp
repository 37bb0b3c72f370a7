/*
 * Passes the program's DeleteObject and GdipCreateBitmapFromScan0 calls on to the real functions
 * and, while a watch is on, notes what the tests ask about. The linker's --wrap leads calls to the
 * __wrap_ symbols, and the __real_ ones still reach the originals. The start and stop functions
 * switch the two watches independently: deletes are counted whichever thread makes them, bitmap
 * requests are recorded for one thread only.
 */
#include "gdi_watch.h"

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <atomic>
#include <vector>

extern "C" {
extern decltype(&DeleteObject) __real___imp_DeleteObject;
Gdiplus::GpStatus WINGDIPAPI __real_GdipCreateBitmapFromScan0(INT width, INT height, INT stride,
                                                              Gdiplus::PixelFormat format, BYTE* scan0,
                                                              Gdiplus::GpBitmap** bitmap);
}

namespace {

std::atomic<bool> watching{false};
std::atomic<long> deletedWhileSelected{0};

// A bitmap can be selected into one device context at a time.
bool selectedElsewhere(HGDIOBJ bitmap)
{
    const HDC probe = CreateCompatibleDC(nullptr);
    if (probe == nullptr)
        return false;
    // SelectObject returns null for a bitmap that another device context holds. On success the old
    // bitmap goes back in, so that the probe doesn't hold the one about to be deleted.
    const HGDIOBJ previous = SelectObject(probe, bitmap);
    if (previous != nullptr)
        SelectObject(probe, previous);
    DeleteDC(probe);
    return previous == nullptr;
}

BOOL WINAPI watchedDeleteObject(HGDIOBJ object)
{
    // The check comes before the real call, since afterwards the handle may no longer name a
    // bitmap.
    if (watching.load() && GetObjectType(object) == OBJ_BITMAP && selectedElsewhere(object))
        deletedWhileSelected.fetch_add(1);
    return __real___imp_DeleteObject(object);
}

// The thread whose bitmap requests are recorded; 0 while none is.
std::atomic<DWORD> requestingThread{0};
// Has no lock: only the thread in requestingThread appends, so start and stop belong on that same
// thread.
std::vector<test::BitmapSize> requested;

} // namespace

extern "C" {
Gdiplus::GpStatus WINGDIPAPI __wrap_GdipCreateBitmapFromScan0(INT width, INT height, INT stride,
                                                              Gdiplus::PixelFormat format, BYTE* scan0,
                                                              Gdiplus::GpBitmap** bitmap)
{
    if (requestingThread.load() == GetCurrentThreadId())
        requested.push_back(test::BitmapSize{width, height});
    return __real_GdipCreateBitmapFromScan0(width, height, stride, format, scan0, bitmap);
}

// The import pointer that every DeleteObject call of the program reads.
extern decltype(&DeleteObject) __wrap___imp_DeleteObject;
decltype(&DeleteObject) __wrap___imp_DeleteObject = watchedDeleteObject;
}

namespace test {

void startWatchingBitmapDeletes()
{
    deletedWhileSelected = 0;
    watching = true;
}

long stopWatchingBitmapDeletes()
{
    watching = false;
    return deletedWhileSelected.load();
}

void startWatchingBitmapRequests()
{
    requested.clear();
    requestingThread = GetCurrentThreadId();
}

std::vector<BitmapSize> stopWatchingBitmapRequests()
{
    requestingThread = 0;
    std::vector<BitmapSize> sizes;
    sizes.swap(requested);
    return sizes;
}

} // namespace test
