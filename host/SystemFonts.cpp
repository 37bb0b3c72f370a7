#include "SystemFonts.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace
{
    std::uint16_t readBig16 (const std::uint8_t* b)   { return (std::uint16_t) ((b[0] << 8) | b[1]); }

    std::uint32_t readBig32 (const std::uint8_t* b)
    {
        return ((std::uint32_t) b[0] << 24) | ((std::uint32_t) b[1] << 16) | ((std::uint32_t) b[2] << 8) | b[3];
    }

    std::wstring widen (const std::string& utf8)
    {
        std::wstring result ((size_t) MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0), L'\0');
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), result.data(), (int) result.size());
        return result;
    }

    /** The bytes of the font that GDI selects into the context, and the
        index of the selected face when they are a collection. */
    struct SelectedFont
    {
        std::vector<std::uint8_t> bytes;
        unsigned index = 0;
    };

    SelectedFont readSelectedFont (HDC dc)
    {
        SelectedFont result;

        // GetFontData with the tag 'ttcf' gives the whole collection when the
        // face comes from one; with the tag 0, the face's own tables.
        constexpr DWORD collectionTag = 0x66637474;
        const auto collectionSize = GetFontData (dc, collectionTag, 0, nullptr, 0);

        if (collectionSize != GDI_ERROR && collectionSize > 12)
        {
            result.bytes.resize (collectionSize);

            if (GetFontData (dc, collectionTag, 0, result.bytes.data(), collectionSize) == collectionSize
                 && readBig32 (result.bytes.data()) == 0x74746366)
            {
                // The selected face is the one whose table directory GDI gives for tag 0.
                std::uint8_t header[12] = {};

                if (GetFontData (dc, 0, 0, header, sizeof (header)) == sizeof (header))
                {
                    const auto directorySize = (DWORD) (12 + 16 * readBig16 (header + 4));
                    std::vector<std::uint8_t> directory (directorySize);

                    if (GetFontData (dc, 0, 0, directory.data(), directorySize) == directorySize)
                    {
                        const auto* data = result.bytes.data();
                        const auto size = result.bytes.size();
                        const auto count = readBig32 (data + 8);

                        for (std::uint32_t i = 0; i < count && 12 + 4 * (size_t) i + 4 <= size; ++i)
                        {
                            const auto offset = readBig32 (data + 12 + 4 * i);

                            if (offset + (size_t) directorySize <= size && std::memcmp (data + offset, directory.data(), directorySize) == 0)
                            {
                                result.index = i;
                                return result;
                            }
                        }
                    }
                }
            }
        }

        result.bytes.clear();
        const auto size = GetFontData (dc, 0, 0, nullptr, 0);

        if (size != GDI_ERROR && size > 0)
        {
            result.bytes.resize (size);

            if (GetFontData (dc, 0, 0, result.bytes.data(), size) != size)
                result.bytes.clear();
        }

        return result;
    }

    std::unique_ptr<text::FontFace> loadFace (const std::string& utf8Family, bool bold, bool italic, std::atomic<int>& loaded)
    {
        const auto family = widen (utf8Family);

        if (family.empty() || family.size() >= LF_FACESIZE)
            return {};

        LOGFONTW lf {};
        lf.lfHeight = -2048;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (BYTE) (italic ? TRUE : FALSE);
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
        lf.lfQuality = ANTIALIASED_QUALITY;
        family.copy (lf.lfFaceName, LF_FACESIZE - 1);

        auto dc = CreateCompatibleDC (nullptr);
        auto font = CreateFontIndirectW (&lf);
        auto previous = SelectObject (dc, font);
        auto selected = readSelectedFont (dc);
        SelectObject (dc, previous);
        DeleteObject (font);
        std::unique_ptr<text::FontFace> face;

        if (! selected.bytes.empty())
        {
            ++loaded;
            face = text::FontFace::create (std::make_shared<const std::vector<std::uint8_t>> (std::move (selected.bytes)),
                                           selected.index);

            // GDI gives another family for one it does not have: that one is missing.
            if (face != nullptr && ! face->namesFamily (utf8Family))
                face.reset();
        }

        DeleteDC (dc);
        return face;
    }
}

//==============================================================================
SystemFonts::SystemFonts() = default;
SystemFonts::~SystemFonts() = default;

const text::FontFace* SystemFonts::findFace (const std::string& utf8Family, bool bold, bool italic)
{
    const std::lock_guard<std::mutex> sl (lock);
    auto key = std::make_tuple (utf8Family, bold, italic);
    auto found = faces.find (key);

    if (found == faces.end())
        found = faces.emplace (std::move (key), loadFace (utf8Family, bold, italic, facesLoaded)).first;

    return found->second.get();
}
