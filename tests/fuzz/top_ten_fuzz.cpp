// libFuzzer target: the top-10 reader on any content. What it loads is at
// most 10 storable entries with rule-made nicknames, and writing them and
// reading that back gives the same entries.
#include "bwk/arcade/nickname.h"
#include "bwk/arcade/top_ten.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace bwk::arcade;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::vector<ScoreEntry> list = parseTopTen(content);
    if (list.size() > topTen::maxEntries)
        __builtin_trap();
    for (const ScoreEntry& e : list) {
        if (e.score < 1 || e.score > topTen::maxScore || e.level < 1 || e.level > topTen::maxLevel ||
            e.date.size() != topTen::dateBytes || e.runId.size() > topTen::maxRunIdBytes ||
            sanitizeNickname(e.nickname) != e.nickname)
            __builtin_trap();
    }
    const std::vector<ScoreEntry> again = parseTopTen(formatTopTen(list));
    if (again.size() != list.size())
        __builtin_trap();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ScoreEntry& a = list[i];
        const ScoreEntry& b = again[i];
        if (a.score != b.score || a.level != b.level || a.date != b.date || a.runId != b.runId ||
            a.nickname != b.nickname)
            __builtin_trap();
    }
    return 0;
}
