/*
 * Paints a frame into memory instead of a window and can write the result to a PNG file.
 * paintOffscreen lets paintFrame draw into a 24-bit bitmap section and copies the bytes into a
 * FramePixels, which savePng wraps in a GDI+ bitmap and encodes. A GdiplusSession has to be alive
 * around this work, since GDI+ calls need a started library. When a step of the painting fails,
 * the frame comes back without pixels.
 */
#include "offscreen_frame.h"

#include "frame_renderer.h"
#include "gdiplus_handles.h"

#include <cstring>

using namespace gdip;

namespace {

// The PNG encoder of GDI+.
constexpr CLSID pngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

struct DeviceContext {
    HDC hdc = CreateCompatibleDC(nullptr);
    ~DeviceContext()
    {
        if (hdc != nullptr)
            DeleteDC(hdc);
    }
};

struct Section {
    HBITMAP bitmap = nullptr;
    ~Section()
    {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
};

// Keeps a bitmap selected into a device context for its scope: a bitmap that
// is still selected cannot be deleted.
struct Selection {
    HDC hdc;
    HGDIOBJ previous;
    // SelectObject returns the object that was selected before, which the destructor puts back.
    Selection(HDC dc, HGDIOBJ object) : hdc(dc), previous(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(hdc, previous); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
};

} // namespace

GdiplusSession::GdiplusSession()
{
    GdiplusStartupInput input;
    // A token of 0 marks a failed start, and the destructor then skips the shutdown.
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        token = 0;
}

GdiplusSession::~GdiplusSession()
{
    if (token != 0)
        GdiplusShutdown(token);
}

std::uint32_t FramePixels::rgb(int x, int y) const
{
    // Rows are stride bytes apart, not width * 3, and each pixel is stored blue, green, red. The
    // caller must keep x and y inside the frame.
    const std::uint8_t* p = bgr.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                            static_cast<std::size_t>(x) * 3;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

FramePixels paintOffscreen(const FrameView& view, int width, int height)
{
    FramePixels frame;
    if (width <= 0 || height <= 0)
        return frame;
    DeviceContext dc;
    if (dc.hdc == nullptr)
        return frame;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Declared after the device context, so the bitmap is deleted before the context, on the early
    // returns too.
    Section section;
    section.bitmap = CreateDIBSection(dc.hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section.bitmap == nullptr || bits == nullptr)
        return frame;
    {
        const Selection selected(dc.hdc, section.bitmap);
        if (!paintFrame(dc.hdc, width, height, view))
            return frame;
        // GDI may hold drawing calls back in a batch. The flush completes them before the bits are
        // read directly.
        GdiFlush();
    }

    frame.width = width;
    frame.height = height;
    // Rows of a bitmap section are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes
    // and takes 16.
    frame.stride = (width * 3 + 3) & ~3;
    const std::size_t size = static_cast<std::size_t>(frame.stride) * static_cast<std::size_t>(height);
    frame.bgr.resize(size);
    std::memcpy(frame.bgr.data(), bits, size);
    return frame;
}

bool savePng(const FramePixels& pixels, const std::wstring& path)
{
    if (pixels.empty())
        return false;
    GpBitmap* created = nullptr;
    // GDI+ doesn't copy the buffer but reads from it, so pixels must outlive the bitmap, as it
    // does within this call.
    if (GdipCreateBitmapFromScan0(pixels.width, pixels.height, pixels.stride, PixelFormat24bppRGB,
                                  const_cast<BYTE*>(pixels.bgr.data()), &created) != Ok)
        return false;
    const gdip::BitmapPtr bitmap(created);
    return GdipSaveImageToFile(created, path.c_str(), &pngEncoder, nullptr) == Ok;
}
