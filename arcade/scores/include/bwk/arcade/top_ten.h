// A game's local top 10 and its file: the entries, their order, the merge of
// a finished run, and the file format (header "BWK_ARCADE_V3", or the legacy
// "BWK_ARCADE_V2" without nicknames, then up to 10 entry lines, CR LF line
// ends). Reading never fails outward: what cannot be read is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bwk::arcade {

struct ScoreEntry {
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::string date;                // "YYYY-MM-DD"
    std::string runId;               // at most 64 bytes, no whitespace
    std::string nickname = "PLAYER"; // UTF-8, a result of sanitizeNickname
};

namespace topTen {
constexpr std::size_t maxEntries = 10;
constexpr std::size_t maxFileBytes = 16384;
constexpr std::int32_t maxScore = 2000000000;
constexpr std::int32_t maxLevel = 99999;
constexpr std::size_t dateBytes = 10;
constexpr std::size_t maxRunIdBytes = 64;
constexpr std::string_view currentHeader = "BWK_ARCADE_V3";
constexpr std::string_view legacyHeader = "BWK_ARCADE_V2";
} // namespace topTen

// a ranks before b: higher score, then higher level.
bool ranksBefore(const ScoreEntry& a, const ScoreEntry& b);
// Stable sort in top-10 order.
void sortTopTen(std::vector<ScoreEntry>& list);
// Puts a finished run into the list: overwrites, in place, the first entry of
// the same run id when the new score is not lower, appends it when the run is
// not listed; then sorts and cuts to 10 entries.
void mergeIntoTopTen(std::vector<ScoreEntry>& list, const ScoreEntry& entry);

// The entries of a file's content, in file order; at most 10.
std::vector<ScoreEntry> parseTopTen(std::string_view content);
// A file's content for the list: header and one line per entry, CR LF.
std::string formatTopTen(const std::vector<ScoreEntry>& list);

// Reads the current file, or the legacy file when the current one does not
// exist (an empty legacy path: none). Files over 16384 bytes and every
// file-system failure give what was read before it; never throws.
std::vector<ScoreEntry> loadTopTen(const std::filesystem::path& current, const std::filesystem::path& legacy);

// "YYYY-MM-DD".
std::string formatDate(unsigned year, unsigned month, unsigned day);

} // namespace bwk::arcade
