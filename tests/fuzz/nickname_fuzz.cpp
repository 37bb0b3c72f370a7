// libFuzzer target: the nickname rule and the nickname file's first line on
// any bytes. A result is valid UTF-8 of 1 to 16 UTF-16 units, letters,
// digits and " -._" only, without a space at either end, and the rule keeps
// its own results unchanged.
#include "bwk/arcade/nickname.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace bwk::arcade;

namespace {

void checkName(const std::string& name)
{
    std::u16string units;
    if (!utf8ToUtf16(name, units) || units.empty() || units.size() > nickname::maxUnits || units.front() == u' ' ||
        units.back() == u' ')
        __builtin_trap();
    for (char16_t u : units) {
        if (!(isLetterOrDigit(u) || u == u' ' || u == u'-' || u == u'.' || u == u'_'))
            __builtin_trap();
    }
    if (sanitizeNickname(name) != name)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkName(sanitizeNickname(text));
    if (const std::optional<std::string> fromFile = parseNicknameFile(text))
        checkName(*fromFile);
    std::u16string units;
    std::string back;
    if (utf8ToUtf16(text, units) && (!utf16ToUtf8(units, back) || back != text))
        __builtin_trap();
    return 0;
}
