#pragma once

// The free fonts that the test prefix installs under the Windows family
// names, read straight from Debian's files: a font provider for the host's
// text layout on the build machine.

#include "text/LineLayout.h"

#include <fstream>
#include <iterator>
#include <map>

class TestFonts final : public text::FontProvider
{
public:
    TestFonts()
    {
        const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          wqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                          symbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

        files = { { "Verdana", dejavu }, { "Segoe UI", dejavu },
                  { "Yu Gothic UI", wqy }, { "Microsoft YaHei UI", wqy }, { "Microsoft JhengHei UI", wqy },
                  { "Malgun Gothic", wqy },
                  { "Nirmala UI", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf" },
                  { "Leelawadee UI", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf" },
                  { "Segoe UI Emoji", symbola }, { "Segoe UI Symbol", symbola } };
    }

    /** Each family a face of its own (also where two share a file), so that
        the face tells the family. */
    const text::FontFace* findFace (const std::string& family, bool, bool) override
    {
        ++lookups[family];
        auto file = files.find (family);

        if (file == files.end())
            return nullptr;

        auto& face = faces[family];

        if (face == nullptr)
            face = text::FontFace::create (read (file->second), 0);

        return face.get();
    }

    const text::FontFace* face (const std::string& family)   { return findFace (family, false, false); }

    /** A family's face made from other bytes (before its first use). */
    void use (const std::string& family, text::FontBytes bytes)   { faces[family] = text::FontFace::create (std::move (bytes), 0); }

    static text::FontBytes read (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        return std::make_shared<const std::vector<std::uint8_t>> (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }

    std::map<std::string, int> lookups;   // calls of findFace by family

private:
    std::map<std::string, std::string> files;
    std::map<std::string, std::unique_ptr<text::FontFace>> faces;
};
