#include "gdi_watch.h"

#include <windows.h>

#include <atomic>

extern "C" {
extern decltype(&DeleteObject) __real___imp_DeleteObject;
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
    const HGDIOBJ previous = SelectObject(probe, bitmap);
    if (previous != nullptr)
        SelectObject(probe, previous);
    DeleteDC(probe);
    return previous == nullptr;
}

BOOL WINAPI watchedDeleteObject(HGDIOBJ object)
{
    if (watching.load() && GetObjectType(object) == OBJ_BITMAP && selectedElsewhere(object))
        deletedWhileSelected.fetch_add(1);
    return __real___imp_DeleteObject(object);
}

} // namespace

extern "C" {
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

} // namespace test
