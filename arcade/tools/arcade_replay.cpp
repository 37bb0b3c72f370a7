// arcade-replay: replays recorded game runs from their seed and input log.
//
// Reads lines "KIND SEED HEXLOG" from stdin: KIND 0 (memory) or 1 (lander),
// SEED a decimal uint32, HEXLOG the log bytes in hex ("-" or nothing for an
// empty log). Writes one line per input line:
//   frames score level status fingerprint[ refused-at N]
// with the fingerprint of the whole given log as 8 lowercase hex digits, and
// " refused-at N" when the record at byte offset N was refused (the replay
// stops there). A line that cannot be read gives "error".
//
// With --state, each replayed line ends in " state H": 16 hex digits of a
// 64-bit FNV-1a hash over the bits of the active game's state after every
// applied record, so that two builds whose replays differ in any bit on the
// way (even one that a later retry wipes out) print different lines.
#include "run_text.h"

#include "bwk/arcade/game_run.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using bwk::arcade::GameRun;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Splits on runs of blanks; false when there are more than maxFields fields.
bool splitFields(std::string_view line, std::string_view* fields, int maxFields, int& count)
{
    count = 0;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i == line.size())
            return true;
        if (count == maxFields)
            return false;
        const std::size_t begin = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        fields[count++] = line.substr(begin, i - begin);
    }
}

void appendDecimal(std::string& out, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

class StateHash {
public:
    template <typename T>
    void add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes)
            hash = (hash ^ b) * 0x100000001B3ull;
    }

    void addRun(const GameRun& run)
    {
        add(run.frames);
        add(run.rngState);
        if (run.kind == GameRun::landerGame) {
            const bwk::arcade::LanderState& l = run.lander;
            for (double v : {l.x, l.y, l.vx, l.vy, l.angle, l.fuel, l.time})
                add(v);
            for (std::int32_t v : {l.status, l.missionIndex, l.score, l.bankedScore})
                add(v);
            add(static_cast<std::uint8_t>(l.left | l.right << 1 | l.thrust << 2 | l.thrusting << 3));
        } else {
            const bwk::arcade::MemoryState& m = run.memory;
            for (double v : {m.elapsed, m.hideAt, m.feedback})
                add(v);
            for (std::int32_t v : {m.status, m.level, m.score, m.levelStartScore, m.firstPick, m.secondPick,
                                   m.pairsFound, m.misses, m.streak, m.moves})
                add(v);
            for (std::uint32_t face : m.faces)
                add(face);
        }
    }

    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 0xCBF29CE484222325ull;
};

void appendHex(std::string& out, std::uint64_t value, int digitCount)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (int shift = 4 * (digitCount - 1); shift >= 0; shift -= 4)
        out += digits[(value >> shift) & 0xF];
}

void replayLine(std::string_view line, bool withState, std::vector<std::uint8_t>& log, std::string& out)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::string_view fields[3];
    int count = 0;
    std::uint32_t seed = 0;
    if (!splitFields(line, fields, 3, count) || count < 2 || (fields[0] != "0" && fields[0] != "1")
        || !runtext::parseSeed(fields[1], seed) || !runtext::parseLog(count == 3 ? fields[2] : std::string_view{}, log)) {
        out += "error\n";
        return;
    }

    GameRun run(fields[0] == "1" ? GameRun::landerGame : GameRun::memoryGame, seed);
    run.recording = false;
    StateHash state;
    std::int64_t refusedAt = -1;
    for (std::size_t offset = 0; offset < log.size(); offset += 3) {
        const auto arg = static_cast<std::uint16_t>(log[offset + 1] | (log[offset + 2] << 8));
        if (!run.apply(log[offset], arg)) {
            refusedAt = static_cast<std::int64_t>(offset);
            break;
        }
        if (withState)
            state.addRun(run);
    }

    appendDecimal(out, run.frames);
    out += ' ';
    appendDecimal(out, run.runScore());
    out += ' ';
    appendDecimal(out, run.runLevel());
    out += ' ';
    appendDecimal(out, run.gameStatus());
    out += ' ';
    appendHex(out, bwk::arcade::runFingerprint(log.data(), log.size(), run.seed), 8);
    if (refusedAt >= 0) {
        out += " refused-at ";
        appendDecimal(out, refusedAt);
    }
    if (withState) {
        state.addRun(run);
        out += " state ";
        appendHex(out, state.value(), 16);
    }
    out += '\n';
}

} // namespace

int main(int argc, char** argv)
{
    bool withState = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--state") {
            withState = true;
        } else {
            std::fprintf(stderr, "usage: arcade-replay [--state] < runs\n");
            return 2;
        }
    }
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string out;
    std::vector<std::uint8_t> log;
    while (std::getline(std::cin, line)) {
        replayLine(line, withState, log, out);
        if (out.size() >= 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
