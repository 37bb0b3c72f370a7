// arcade-online: runs the module's scoreboard client (real WinHTTP and TLS to
// the built-in service host) from the command line.
//   arcade-online host
//   arcade-online world KIND
//   arcade-online share KIND SEED HEXLOG NICKHEX [TIMES]
// After each job it prints the client's status snapshot. Exit 0 when the jobs
// ran, 1 on a usage error, 2 when the client refused to start the share.
#include "run_text.h"

#include "bwk/arcade/game_online.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <io.h>

using namespace bwk::arcade;

namespace {

constexpr int usageError = 1;
constexpr int shareRefused = 2;

// Accepts plain decimal digits only; null, empty text, signs and blanks give nullopt. The limit is
// tested after each digit, so value cannot overflow however long the text is. max must fit in 32
// bits for the final cast to keep the value.
std::optional<std::uint32_t> parseNumber(const char* text, std::uint64_t max)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        if (value > max)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Polls every 5 ms with no time limit, so it returns only once the client reports that it is no
// longer busy.
void waitForJob(const GameOnline& online)
{
    while (online.status().busy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Writes one block per job, closed by "end". Entry fields are separated by tabs. The flush lets a
// program reading through a pipe see the block before the next job starts.
void printStatus(const OnlineStatus& status)
{
    std::printf("shared %d\nprogress %u\nstatus %s\nworld-text %s\n", status.shared ? 1 : 0,
                static_cast<unsigned>(status.progress), status.statusText.c_str(), status.worldText.c_str());
    for (const WorldEntry& entry : status.world)
        std::printf("entry %s\t%s\t%d\t%d\t%d\n", entry.nick.c_str(), entry.date.c_str(), static_cast<int>(entry.score),
                    static_cast<int>(entry.level), static_cast<int>(entry.seconds));
    std::printf("end\n");
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr, "usage: arcade-online host\n"
                         "       arcade-online world KIND\n"
                         "       arcade-online share KIND SEED HEXLOG NICKHEX [TIMES]\n");
    return usageError;
}

} // namespace

int main(int argc, char** argv)
{
    // In text mode the Windows runtime would write each LF as CR LF.
    _setmode(_fileno(stdout), _O_BINARY); // LF line ends

    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "host" && argc == 2) {
        std::printf("%s\n", scoreboardHost());
        return 0;
    }

    // Stays empty when the argument is missing or is not 0 or 1; both modes below then end in the
    // usage text.
    const std::optional<std::uint32_t> kind = argc > 2 ? parseNumber(argv[2], 1) : std::nullopt;
    if (mode == "world" && argc == 3 && kind) {
        GameOnline online(static_cast<std::int32_t>(*kind), TransportHook{});
        online.fetchWorld();
        waitForJob(online);
        printStatus(online.status());
        return 0;
    }

    if (mode != "share" || (argc != 6 && argc != 7) || !kind)
        return usage();
    const std::optional<std::uint32_t> seed = parseNumber(argv[3], 0xFFFFFFFFu);
    std::vector<std::uint8_t> log;
    std::vector<std::uint8_t> nick;
    // Without TIMES the run is shared once; a given 0 is refused below.
    const std::optional<std::uint32_t> times = argc == 7 ? parseNumber(argv[6], 1000000) : 1u;
    // The tests run left to right: log is filled before its length is checked, and times is known
    // to hold a value before it is read.
    if (!seed || !runtext::parseHex(argv[4], log) || log.size() % 3 != 0 || !runtext::parseHex(argv[5], nick) ||
        !times || *times == 0)
        return usage();

    GameRun run(static_cast<std::int32_t>(*kind), *seed);
    // Each record is a code byte and a 16-bit argument, low byte first: 05 58 02 gives code 5 with
    // argument 0x0258 = 600. The length check above keeps i + 2 inside the log.
    for (std::size_t i = 0; i < log.size(); i += 3)
        run.recordAndApply(log[i], static_cast<std::uint16_t>(log[i + 1] | (log[i + 2] << 8)));
    const std::string nickname(nick.begin(), nick.end());

    // One client serves all rounds, so its state carries over from one share to the next.
    GameOnline online(static_cast<std::int32_t>(*kind), TransportHook{});
    for (std::uint32_t i = 0; i < *times; ++i) {
        // A refusal ends the program at once with exit code 2; the status blocks of earlier rounds
        // are already printed.
        if (!online.share(run, nickname))
            return shareRefused;
        // The job must end before its status is printed and the next share starts.
        waitForJob(online);
        printStatus(online.status());
    }
    return 0;
}
