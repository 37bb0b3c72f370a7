// Owners of GDI+ flat-API objects: each object a painter creates is released
// when its owner goes out of scope, also when a later call throws.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

namespace gdip {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

template <typename T, GpStatus(WINGDIPAPI* release)(T*)>
class Handle {
public:
    Handle() = default;
    explicit Handle(T* object) : p(object) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : p(other.p) { other.p = nullptr; }
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }

    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    void reset()
    {
        if (p != nullptr)
            release(p);
        p = nullptr;
    }

private:
    T* p = nullptr;
};

inline GpStatus WINGDIPAPI disposeBitmap(GpBitmap* bitmap)
{
    return GdipDisposeImage(bitmap);
}

using GraphicsPtr = Handle<GpGraphics, GdipDeleteGraphics>;
using BitmapPtr = Handle<GpBitmap, disposeBitmap>;
using BrushPtr = Handle<GpBrush, GdipDeleteBrush>;
using PenPtr = Handle<GpPen, GdipDeletePen>;
using PathPtr = Handle<GpPath, GdipDeletePath>;
using MatrixPtr = Handle<GpMatrix, GdipDeleteMatrix>;
using FontFamilyPtr = Handle<GpFontFamily, GdipDeleteFontFamily>;
using FontPtr = Handle<GpFont, GdipDeleteFont>;
using StringFormatPtr = Handle<GpStringFormat, GdipDeleteStringFormat>;

// Saves the surface state (transform and clip) and restores it on leaving.
class SavedState {
public:
    explicit SavedState(GpGraphics* graphics) : g(graphics) { GdipSaveGraphics(g, &state); }
    ~SavedState() { GdipRestoreGraphics(g, state); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    GpGraphics* g;
    GraphicsState state = 0;
};

} // namespace gdip
