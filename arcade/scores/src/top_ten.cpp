/*
 * Reads, ranks, merges and writes score lists. parseTopTen checks the header line and hands the
 * rest to a FieldReader, whose position moves forward with each field, so the fields must be
 * requested in the order in which formatTopTen writes them. Complete entries that break the
 * storable limits are skipped, while a missing or malformed field ends the reading. Loading does
 * not sort; mergeIntoTopTen does.
 */
#include "bwk/arcade/top_ten.h"

#include "bwk/arcade/nickname.h"
#include "file_bytes.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>

namespace bwk::arcade {
namespace {

// Independent of the locale and defined for negative char values, which UTF-8 bytes can be where
// char is signed; std::isspace guarantees neither.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The entry fields after the header: whitespace-separated, read in sequence
// whatever the line layout.
class FieldReader {
public:
    // Keeps a view, so the text must outlive the reader.
    explicit FieldReader(std::string_view text) : rest(text) {}

    // An optional sign and decimal digits, within int32.
    std::optional<std::int32_t> integer()
    {
        skipSpace();
        std::size_t i = 0;
        const bool negative = i < rest.size() && rest[i] == '-';
        if (i < rest.size() && (rest[i] == '-' || rest[i] == '+'))
            ++i;
        const std::size_t firstDigit = i;
        std::int64_t value = 0;
        // The negative limit is one larger, 2147483648. Testing after each digit stops long inputs
        // before the 64-bit value can overflow.
        const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                            : std::int64_t{std::numeric_limits<std::int32_t>::max()};
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
            value = value * 10 + (rest[i] - '0');
            if (value > limit)
                return std::nullopt;
            ++i;
        }
        // A lone sign or a non-digit gives nothing, and the position stays at that text.
        if (i == firstDigit)
            return std::nullopt;
        // Reading stops at the first non-digit without asking for whitespace: "12ab" gives 12 and
        // leaves "ab" for the next field.
        rest.remove_prefix(i);
        return static_cast<std::int32_t>(negative ? -value : value);
    }

    // The longest run of bytes that are not whitespace; none at the end.
    std::optional<std::string> word()
    {
        skipSpace();
        std::size_t i = 0;
        while (i < rest.size() && !isSpace(rest[i]))
            ++i;
        if (i == 0)
            return std::nullopt;
        std::string result(rest.substr(0, i));
        rest.remove_prefix(i);
        return result;
    }

    // "..." with backslash escapes, or a bare word; none when the closing
    // quote is missing.
    std::optional<std::string> quoted()
    {
        skipSpace();
        if (rest.empty() || rest.front() != '"')
            return word();
        std::string result;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            char c = rest[i];
            if (c == '"') {
                rest.remove_prefix(i + 1);
                return result;
            }
            // The byte after a backslash is taken literally, so \" does not end the text. A
            // backslash as the last byte leaves the quote unclosed.
            if (c == '\\') {
                if (++i == rest.size())
                    break;
                c = rest[i];
            }
            result.push_back(c);
        }
        return std::nullopt;
    }

private:
    void skipSpace()
    {
        while (!rest.empty() && isSpace(rest.front()))
            rest.remove_prefix(1);
    }

    std::string_view rest;
};

// The date is checked by length alone.
bool storable(const ScoreEntry& e)
{
    return e.score >= 1 && e.score <= topTen::maxScore && e.level >= 1 && e.level <= topTen::maxLevel &&
           e.date.size() == topTen::dateBytes && e.runId.size() <= topTen::maxRunIdBytes;
}

// The counterpart of FieldReader::quoted: escaping quotes and backslashes lets that method return
// the same bytes.
void appendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

} // namespace

// A strict order, as std::stable_sort requires: entries equal in score and level rank neither way
// and keep their list order.
bool ranksBefore(const ScoreEntry& a, const ScoreEntry& b)
{
    return a.score != b.score ? a.score > b.score : a.level > b.level;
}

void sortTopTen(std::vector<ScoreEntry>& list)
{
    std::stable_sort(list.begin(), list.end(), ranksBefore);
}

void mergeIntoTopTen(std::vector<ScoreEntry>& list, const ScoreEntry& entry)
{
    // A lower score for a listed run changes nothing. A new run is appended behind its equals, so
    // when it ties with the last of ten entries, the cut removes the new one.
    const auto same = std::find_if(list.begin(), list.end(), [&](const ScoreEntry& e) { return e.runId == entry.runId; });
    if (same == list.end())
        list.push_back(entry);
    else if (entry.score >= same->score)
        *same = entry;
    sortTopTen(list);
    if (list.size() > topTen::maxEntries)
        list.resize(topTen::maxEntries);
}

std::vector<ScoreEntry> parseTopTen(std::string_view content)
{
    std::vector<ScoreEntry> list;
    try {
        const std::size_t lineEnd = content.find('\n');
        std::string_view header = content.substr(0, lineEnd);
        if (lineEnd != std::string_view::npos && !header.empty() && header.back() == '\r')
            header.remove_suffix(1);
        if (content.empty() || (header != topTen::currentHeader && header != topTen::legacyHeader))
            return list;
        // Legacy entries keep the default nickname; asking for one would swallow the next entry's
        // score.
        const bool withNickname = header == topTen::currentHeader;
        FieldReader fields(lineEnd == std::string_view::npos ? std::string_view() : content.substr(lineEnd + 1));
        // Counts stored entries, so skipped ones do not use up places.
        while (list.size() < topTen::maxEntries) {
            ScoreEntry entry;
            const std::optional<std::int32_t> score = fields.integer();
            // Each field is read only after the one before it succeeded, so a failure carries
            // through to runId. Reading then stops, since line ends are plain whitespace here and
            // offer no point to resume at.
            const std::optional<std::int32_t> level = score ? fields.integer() : std::nullopt;
            std::optional<std::string> date = level ? fields.word() : std::nullopt;
            std::optional<std::string> runId = date ? fields.word() : std::nullopt;
            if (!runId)
                break;
            if (withNickname) {
                std::optional<std::string> nick = fields.quoted();
                if (!nick)
                    break;
                entry.nickname = std::move(*nick);
            }
            entry.score = *score;
            entry.level = *level;
            entry.date = std::move(*date);
            entry.runId = std::move(*runId);
            // The file may have been edited, so its nickname goes through the same rule as typed
            // text.
            entry.nickname = sanitizeNickname(entry.nickname);
            if (storable(entry))
                list.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
    }
    // When memory runs out, the entries completed so far are still returned.
    return list;
}

std::string formatTopTen(const std::vector<ScoreEntry>& list)
{
    std::string out(topTen::currentHeader);
    out += "\r\n";
    for (const ScoreEntry& e : list) {
        out += std::to_string(e.score);
        out += ' ';
        out += std::to_string(e.level);
        out += ' ';
        // Date and run id are written bare, so whitespace inside them would shift every later
        // field on reading. Nicknames may hold spaces and are therefore quoted.
        out += e.date;
        out += ' ';
        out += e.runId;
        out += ' ';
        appendQuoted(out, e.nickname);
        out += "\r\n";
    }
    return out;
}

std::vector<ScoreEntry> loadTopTen(const std::filesystem::path& current, const std::filesystem::path& legacy)
{
    try {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(current, error);
        // A missing file can set the error code as well, so it is told apart by its type. Other
        // failures return an empty list without trying the legacy file.
        if (error && status.type() != std::filesystem::file_type::not_found)
            return {};
        const bool useLegacy = status.type() == std::filesystem::file_type::not_found && !legacy.empty();
        std::string content;
        if (!detail::readSmallFile(useLegacy ? legacy : current, topTen::maxFileBytes, false, content))
            return {};
        return parseTopTen(content);
    } catch (...) {
        return {};
    }
}

std::string formatDate(unsigned year, unsigned month, unsigned day)
{
    char text[32];
    // The padding turns month 3 into "03", which keeps usual dates at the ten bytes that storable
    // demands.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    return text;
}

} // namespace bwk::arcade
