/*
 * Decodes, filters and re-encodes nicknames, and turns them into and out of a one-line file.
 * Loading runs from readSmallFile through parseNicknameFile to sanitizeNickname, which converts to
 * UTF-16, filters single units, trims and converts back. The two converters report bad input by
 * returning false, and the callers here turn that into the default name. No state is shared beyond
 * the constant range table.
 */
#include "bwk/arcade/nickname.h"

#include "file_bytes.h"

#include <algorithm>
#include <iterator>

namespace bwk::arcade {
namespace {

struct UnitRange {
    char16_t first;
    char16_t last;
};

constexpr UnitRange letterOrDigitRanges[] = {
#include "letter_table.inc"
};

bool keptPunctuation(char16_t unit)
{
    return unit == u' ' || unit == u'-' || unit == u'.' || unit == u'_';
}

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

} // namespace

// Needs ranges sorted by first unit and not overlapping. The search finds the first range starting
// above the unit, so only the range before it can hold the unit; at the beginning there is none.
// For ':' (0x3A), the range before ends at or before '9', so the result is false.
bool portableLetterOrDigit(char16_t unit)
{
    const auto after = std::upper_bound(std::begin(letterOrDigitRanges), std::end(letterOrDigitRanges), unit,
                                        [](char16_t u, const UnitRange& r) { return u < r.first; });
    return after != std::begin(letterOrDigitRanges) && unit <= std::prev(after)->last;
}

// After false, out holds the units decoded before the bad sequence and must not be used as a
// result.
bool utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length;
        char32_t c;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            // 0x80 to 0xBF cannot lead a sequence, 0xC0 and 0xC1 could start only overlong forms,
            // and 0xF5 upward would pass U+10FFFF.
            return false;
        }
        // Keeps the reads at i + k inside the text when it ends in the middle of a sequence.
        if (utf8.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, so slot 0 is a filler. E0 9F BF decodes to 0x7FF, below the
        // 0x800 for three bytes, and is refused as overlong.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || isSurrogate(c))
            return false;
        if (c >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper ten bits give 0xD83D and its lower ten
            // 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return true;
}

bool utf16ToUtf8(std::u16string_view utf16, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A low surrogate met here has no partner, because a valid pair is consumed whole below.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                return false;
            // The increment takes the low unit, and the loop's own step then moves past the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

std::string sanitizeNickname(std::string_view utf8)
{
    try {
        std::u16string units;
        if (!utf8ToUtf16(utf8, units))
            return std::string(nickname::defaultName);
        std::u16string kept;
        for (char16_t unit : units) {
            // Spaces count towards the limit because trimming comes later: two leading spaces and
            // 20 letters give a name of 14 letters.
            if (kept.size() == nickname::maxUnits)
                break;
            if (keptPunctuation(unit) || isLetterOrDigit(unit))
                kept.push_back(unit);
        }
        const std::size_t first = kept.find_first_not_of(u' ');
        if (first == std::u16string::npos)
            return std::string(nickname::defaultName);
        const std::size_t last = kept.find_last_not_of(u' ');
        std::string result;
        // Fails if the filter or the length limit left half of a surrogate pair.
        if (!utf16ToUtf8(std::u16string_view(kept).substr(first, last - first + 1), result))
            return std::string(nickname::defaultName);
        return result;
    } catch (...) {
        return std::string(nickname::defaultName);
    }
}

std::optional<std::string> parseNicknameFile(std::string_view content)
{
    if (content.empty())
        return std::nullopt;
    const std::size_t lineEnd = content.find('\n');
    // Without a line end, lineEnd is npos and substr takes the whole content. A content of just CR
    // LF gives an empty line, hence the default name and not nullopt.
    std::string_view line = content.substr(0, lineEnd);
    if (lineEnd != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return sanitizeNickname(line);
}

// Writes the name as given. A sanitized name takes at most 16 * 3 bytes, so with CR LF the file
// has at most 50 bytes, well within the loader's limit.
std::string formatNicknameFile(std::string_view name)
{
    std::string content(name);
    content += "\r\n";
    return content;
}

std::optional<std::string> loadNicknameFile(const std::filesystem::path& file)
{
    try {
        std::string content;
        if (!detail::readSmallFile(file, nickname::maxFileBytes, true, content))
            return std::nullopt;
        return parseNicknameFile(content);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace bwk::arcade
