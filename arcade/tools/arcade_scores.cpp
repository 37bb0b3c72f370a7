// arcade-scores: the games' local top-10 and nickname code from the command
// line, for tests and checks.
//
//   arcade-scores read FILE
//     The entries the top-10 reader loads from FILE, in list order, one a line:
//     SCORE<TAB>LEVEL<TAB>DATE<TAB>RUNID<TAB>NICKHEX (the nickname's UTF-8
//     bytes in lowercase hex). Exit 0, also when nothing loads.
//   arcade-scores nick
//     For each line of lowercase hex on stdin (the UTF-8 bytes of one text;
//     an empty line is the empty text), the nickname rule's result in hex.
//   arcade-scores save FILE KIND SCORE LEVEL RUNID NICKHEX        (Windows)
//     Puts one finished run into the top 10 in FILE as the game window's save
//     does (KIND 0 memory or 1 lander picks the named mutex) and prints the
//     status text the window would show. Exit 0.
//
// Output lines end in LF alone. Usage errors exit 2.
#include "bwk/arcade/nickname.h"
#include "bwk/arcade/top_ten.h"
#include "run_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "score_store.h"

#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace bwk::arcade;

std::string toHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::optional<std::string> fromHex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    if (!runtext::parseHex(hex, bytes))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::int32_t> parseInt32(std::string_view text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

int usage()
{
    std::cerr << "usage: arcade-scores read FILE | nick | save FILE KIND SCORE LEVEL RUNID NICKHEX\n";
    return 2;
}

int readFile(const std::filesystem::path& file)
{
    for (const ScoreEntry& e : loadTopTen(file, {}))
        std::cout << e.score << '\t' << e.level << '\t' << e.date << '\t' << e.runId << '\t' << toHex(e.nickname)
                  << '\n';
    return 0;
}

int nick()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::optional<std::string> text = fromHex(line);
        if (!text) {
            std::cerr << "arcade-scores: not lowercase hex: " << line << '\n';
            return 2;
        }
        std::cout << toHex(sanitizeNickname(*text)) << '\n';
    }
    return 0;
}

bool isRunId(std::string_view id)
{
    if (id.empty() || id.size() > topTen::maxRunIdBytes)
        return false;
    for (char c : id) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            return false;
    }
    return true;
}

int save(const std::filesystem::path& file, const std::vector<std::string>& args)
{
    const std::optional<std::int32_t> kind = parseInt32(args[0]);
    const std::optional<std::int32_t> score = parseInt32(args[1]);
    const std::optional<std::int32_t> level = parseInt32(args[2]);
    const std::optional<std::string> nickname = fromHex(args[4]);
    // A run id with whitespace would break the entry lines that follow it.
    if (!kind || (*kind != 0 && *kind != 1) || !score || !level || !isRunId(args[3]) || !nickname)
        return usage();
#ifdef _WIN32
    std::vector<ScoreEntry> list;
    const std::wstring path = file.wstring();
    const SaveResult result = saveIntoTopTen(
        *kind, *score, list,
        [&] {
            list = loadTopTen(path, {});
            return path;
        },
        [&] {
            ScoreEntry entry;
            entry.score = *score;
            entry.level = *level;
            entry.date = localDate();
            entry.runId = args[3];
            entry.nickname = sanitizeNickname(*nickname);
            return entry;
        },
        reinterpret_cast<std::uintptr_t>(&list));
    for (const wchar_t* c = saveStatusText(result); *c != 0; ++c)
        std::cout << static_cast<char>(*c);
    std::cout << '\n';
    return 0;
#else
    std::cerr << "arcade-scores: save needs the Windows build\n";
    return 2;
#endif
}

int run(const std::vector<std::filesystem::path>& paths)
{
    std::vector<std::string> args;
    for (const std::filesystem::path& p : paths)
        args.push_back(p.u8string());
    if (args.size() == 2 && args[0] == "read")
        return readFile(paths[1]);
    if (args.size() == 1 && args[0] == "nick")
        return nick();
    if (args.size() == 7 && args[0] == "save")
        return save(paths[1], std::vector<std::string>(args.begin() + 2, args.end()));
    return usage();
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#else
int main(int argc, char** argv)
{
#endif
    try {
        return run(std::vector<std::filesystem::path>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "arcade-scores: " << e.what() << '\n';
        return 2;
    }
}
