// Stand-in for the nickname rule until the local-files library provides it:
// keeps ASCII letters and digits, letters from U+00C0 on, ' ', '-', '.', '_';
// at most 16 units, trimmed, "PLAYER" when empty or not valid UTF-8.
#include "online_protocol.h"

namespace bwk::arcade {
namespace {

// Decodes UTF-8 into code points; false when the text is not valid UTF-8.
bool decodeUtf8(std::string_view text, std::u32string& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of continuation bytes; a stray
        // continuation byte gives -1.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra))
            return false;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, surrogates and values past the Unicode range; C0 80 decodes to
        // 0, below the least value 0x80 for two bytes.
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool keeps(char32_t c)
{
    // 0xD7 and 0xF7 are the multiplication and division signs among the Latin letters. The upper
    // bound lets encodeUtf8 stop at three bytes.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '.' || c == '_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x10000);
}

void encodeUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string sanitizeNickname(std::string_view utf8)
{
    try {
        std::u32string text;
        if (!decodeUtf8(utf8, text))
            return "PLAYER";
        std::u32string kept;
        for (const char32_t c : text) {
            // The limit counts kept characters, not bytes, and applies before trimming: sixteen
            // spaces followed by "AB" give "PLAYER".
            if (kept.size() == 16)
                break;
            if (keeps(c))
                kept += c;
        }
        const std::size_t first = kept.find_first_not_of(U' ');
        if (first == std::u32string::npos)
            return "PLAYER";
        const std::size_t last = kept.find_last_not_of(U' ');
        std::string out;
        for (std::size_t i = first; i <= last; ++i)
            encodeUtf8(kept[i], out);
        return out;
    } catch (...) {
        // A failed allocation also ends in the default name instead of an exception.
        return "PLAYER";
    }
}

} // namespace bwk::arcade
