/*
 * Wraps GDI+ in small drawing calls that take canvas boxes and colours. The painters call the
 * composite ones (button, panel, stat), which build on the rounded rectangle, gradient and text
 * helpers below them. Each GDI+ object goes into an owning pointer as soon as it is created, so it
 * is released on every way out. The only state that outlives a call is the thread's current text
 * log, which drawText feeds.
 */
#include "draw_primitives.h"

#include <algorithm>
#include <locale>
#include <sstream>

using namespace gdip;

namespace {

// The innermost living log of this thread; drawText appends to this one only, not to the logs
// around it.
thread_local DrawnTextLog* drawnTextLog = nullptr;

FontFamilyPtr fontFamily(bool semibold)
{
    GpFontFamily* family = nullptr;
    // Semibold is a font family of its own, not a style, so the weight is chosen by name. When the
    // name is not installed, both weights fall back to the same generic sans serif.
    if (GdipCreateFontFamilyFromName(semibold ? L"Segoe UI Semibold" : L"Segoe UI", nullptr, &family) == Ok)
        return FontFamilyPtr(family);
    family = nullptr;
    GdipGetGenericFontFamilySansSerif(&family);
    return FontFamilyPtr(family);
}

FontPtr sizedFont(GpFontFamily* family, float size)
{
    GpFont* font = nullptr;
    // Reached with a null family when even the generic lookup gave nothing. UnitPixel keeps the
    // size independent of the monitor's dpi.
    if (family != nullptr && GdipCreateFont(family, size, FontStyleRegular, UnitPixel, &font) == Ok)
        return FontPtr(font);
    GpFontFamily* generic = nullptr;
    GdipGetGenericFontFamilySansSerif(&generic);
    const FontFamilyPtr fallback(generic);
    font = nullptr;
    GdipCreateFont(fallback.get(), size, FontStyleRegular, UnitPixel, &font);
    return FontPtr(font);
}

} // namespace

//==============================================================================
DrawnTextLog::DrawnTextLog() : outer(drawnTextLog)
{
    // Logs nest like a stack: each remembers the one before it and puts it back when destroyed.
    // They must therefore end in reverse order, on the thread that created them.
    drawnTextLog = this;
}

DrawnTextLog::~DrawnTextLog()
{
    drawnTextLog = outer;
}

//==============================================================================
RectF rectF(const CanvasBox& box)
{
    return RectF(box.x, box.y, box.width, box.height);
}

ARGB withAlpha(std::uint32_t rgb, int alpha)
{
    // The cast comes before the shift because 255 << 24 does not fit a signed int. The mask drops
    // whatever the colour has in its top byte: 0x123456 with alpha 300 becomes 0xff123456.
    return static_cast<ARGB>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xffffffu);
}

BrushPtr solidBrush(ARGB colour)
{
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(colour, &brush);
    return BrushPtr(brush);
}

BrushPtr boxGradient(const CanvasBox& box, ARGB from, ARGB to, LinearGradientMode mode)
{
    const RectF rect = rectF(box);
    GpLineGradient* brush = nullptr;
    GdipCreateLineBrushFromRect(&rect, from, to, mode, WrapModeTile, &brush);
    return BrushPtr(brush);
}

BrushPtr pointGradient(PointF a, PointF b, ARGB from, ARGB to)
{
    GpLineGradient* brush = nullptr;
    GdipCreateLineBrush(&a, &b, from, to, WrapModeTile, &brush);
    return BrushPtr(brush);
}

PenPtr makePen(ARGB colour, float width)
{
    GpPen* pen = nullptr;
    // UnitWorld makes the line width grow with the canvas scale, as the shapes do.
    GdipCreatePen1(colour, width, UnitWorld, &pen);
    return PenPtr(pen);
}

PathPtr makePath()
{
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    return PathPtr(path);
}

PathPtr roundRectPath(const CanvasBox& box, float radius)
{
    PathPtr path = makePath();
    addRoundRect(path.get(), box, radius);
    return path;
}

void fillRoundRect(GpGraphics* g, GpBrush* brush, const CanvasBox& box, float radius)
{
    const PathPtr path = roundRectPath(box, radius);
    GdipFillPath(g, brush, path.get());
}

void fillBox(GpGraphics* g, ARGB colour, const CanvasBox& box)
{
    const BrushPtr brush = solidBrush(colour);
    GdipFillRectangle(g, brush.get(), box.x, box.y, box.width, box.height);
}

void fillEllipse(GpGraphics* g, ARGB colour, const CanvasBox& box)
{
    const BrushPtr brush = solidBrush(colour);
    GdipFillEllipse(g, brush.get(), box.x, box.y, box.width, box.height);
}

std::wstring nicknameToWide(const std::string& utf8)
{
    // MultiByteToWideChar fails on a length of zero, which would turn an empty name into "PLAYER".
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // With no output buffer the call only counts the characters needed. The flag makes it return 0
    // on malformed bytes instead of replacing them.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return L"PLAYER";
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) != length)
        return L"PLAYER";
    return wide;
}

std::wstring widenBytes(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xB0
    // becomes U+00B0, not U+FFB0.
    for (char c : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

//==============================================================================
void addRoundRect(GpPath* path, const CanvasBox& box, float radius)
{
    // The corner diameter is held to the shorter side so that opposite arcs cannot overlap: radius
    // 6 in a 20 x 8 box gives 8, not 12.
    const float d = std::min({2.0f * radius, box.width, box.height});
    // Written as a negation so that a NaN radius also ends in the plain rectangle.
    if (!(d > 0.0f)) {
        // Windows adds no arc of no size: the figure would be empty.
        GdipAddPathRectangle(path, box.x, box.y, box.width, box.height);
        return;
    }
    const float right = box.x + box.width - d;
    const float bottom = box.y + box.height - d;
    // GDI+ joins each arc to the previous one with a straight line, which draws the top, right and
    // bottom edges; closing the figure adds the left one. The order of the arcs therefore matters.
    GdipAddPathArc(path, box.x, box.y, d, d, 180.0f, 90.0f);
    GdipAddPathArc(path, right, box.y, d, d, 270.0f, 90.0f);
    GdipAddPathArc(path, right, bottom, d, d, 0.0f, 90.0f);
    GdipAddPathArc(path, box.x, bottom, d, d, 90.0f, 90.0f);
    GdipClosePathFigure(path);
}

void strokeRoundRect(GpGraphics* g, ARGB colour, const CanvasBox& box, float radius, float penWidth)
{
    const PathPtr path = roundRectPath(box, radius);
    const PenPtr pen = makePen(colour, penWidth);
    GdipDrawPath(g, pen.get(), path.get());
}

void drawText(GpGraphics* g, const std::wstring& text, const CanvasBox& box, float size, ARGB colour, int align,
              bool semibold, bool wrap)
{
    // Logged before any GDI+ call, so the entry is there whatever becomes of the drawing.
    if (drawnTextLog != nullptr)
        drawnTextLog->texts.push_back(DrawnText{text, box, size, colour, align, semibold, wrap});
    const FontFamilyPtr family = fontFamily(semibold);
    const FontPtr font = sizedFont(family.get(), size);
    const BrushPtr brush = solidBrush(colour);
    GpStringFormat* created = nullptr;
    GdipCreateStringFormat(0, LANG_NEUTRAL, &created);
    const StringFormatPtr format(created);
    GdipSetStringFormatLineAlign(format.get(), StringAlignmentCenter);
    // Any value other than centre is drawn left-aligned.
    GdipSetStringFormatAlign(format.get(), align == textAlign::centre ? StringAlignmentCenter : StringAlignmentNear);
    if (!wrap)
        GdipSetStringFormatFlags(format.get(), StringFormatFlagsNoWrap);
    GdipSetStringFormatTrimming(format.get(), StringTrimmingEllipsisCharacter);
    const RectF rect = rectF(box);
    // The length -1 means that the text ends at its first null character.
    GdipDrawString(g, text.c_str(), -1, font.get(), &rect, format.get(), brush.get());
}

void drawButton(GpGraphics* g, const CanvasBox& box, const std::wstring& label, bool accent, bool pressed, bool hover,
                bool enabled)
{
    constexpr float radius = 5.0f;
    {
        // The shadow is painted first and two units lower, so the body leaves just a strip of it
        // showing below.
        const BrushPtr shadow = solidBrush(0x4103090f);
        fillRoundRect(g, shadow.get(), CanvasBox{box.x, box.y + 2.0f, box.width, box.height}, radius);
    }
    // A disabled button ignores accent, pressed and hover.
    if (!enabled) {
        const BrushPtr fill = solidBrush(0xff25313c);
        fillRoundRect(g, fill.get(), box, radius);
        strokeRoundRect(g, 0xff40505d, box, radius, 1.0f);
        drawText(g, label, box, 13.5f, 0xff7e92a1, textAlign::centre, false, false);
        return;
    }
    // A held button takes the same light fill as an accented one, and hover does not change that
    // fill.
    if (accent || pressed) {
        const BrushPtr fill = boxGradient(box, 0xffeff6f9, 0xff9fb4c4, LinearGradientModeVertical);
        fillRoundRect(g, fill.get(), box, radius);
        drawText(g, label, box, 14.5f, paletteInk, textAlign::centre, true, false);
    } else {
        const BrushPtr fill = hover ? boxGradient(box, 0xff445868, 0xff2b3d4d, LinearGradientModeVertical)
                                 : boxGradient(box, 0xff314250, 0xff202f3d, LinearGradientModeVertical);
        fillRoundRect(g, fill.get(), box, radius);
        drawText(g, label, box, 13.5f, paletteText, textAlign::centre, false, false);
    }
    // Hover wins over accent for the frame; a button that is pressed but not accented keeps the
    // plain frame.
    strokeRoundRect(g, hover ? 0xffb1dae7 : (accent ? 0xffd8e7f1 : 0xff516779), box, radius, 1.0f);
}

void drawPanel(GpGraphics* g, const CanvasBox& box)
{
    constexpr float radius = 10.0f;
    {
        const BrushPtr shadow = solidBrush(0x6e03080d);
        fillRoundRect(g, shadow.get(), CanvasBox{box.x, box.y + 5.0f, box.width, box.height}, radius);
    }
    {
        const BrushPtr body = boxGradient(box, 0xff2d3944, 0xff17212b, LinearGradientModeForwardDiagonal);
        fillRoundRect(g, body.get(), box, radius);
    }
    strokeRoundRect(g, 0xff8496a3, box, radius, 1.0f);
    const PenPtr highlight = makePen(0x2aebf5fa, 1.0f);
    // The inset of 11 is one more than the corner radius, which keeps the highlight on the
    // straight part of the top edge.
    GdipDrawLine(g, highlight.get(), box.x + 11.0f, box.y + 1.0f, box.x + box.width - 11.0f, box.y + 1.0f);
}

void drawStat(GpGraphics* g, float x, const std::wstring& caption, const std::wstring& value, float width)
{
    drawText(g, caption, CanvasBox{x, 96.0f, width, 19.0f}, 12.5f, paletteMuted, textAlign::left, false, false);
    drawText(g, value, CanvasBox{x, 117.0f, width, 29.0f}, 19.0f, paletteText, textAlign::left, false, false);
}

std::wstring formatFixed(double value, int decimals)
{
    std::wostringstream out;
    // Without this a global locale could bring in a decimal comma or digit grouping. With one
    // decimal, -12.34 gives "-12.3".
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals);
    out << value;
    return out.str();
}
