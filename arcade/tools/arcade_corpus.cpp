// arcade-corpus: writes generated runs of both games as "KIND SEED HEXLOG"
// lines for arcade-replay, the same lines on every run of the program: long
// lander flights, many shorter flights and memory runs, random command
// streams, runs whose last record is refused, and a few edge lines.
#include "run_generator.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bwk::arcade::GameRun;
namespace rungen = bwk::arcade::rungen;

std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

void writeLine(std::int32_t kind, std::uint32_t seed, const std::vector<std::uint8_t>& log)
{
    const std::string hex = log.empty() ? "-" : toHex(log);
    std::printf("%d %u %s\n", static_cast<int>(kind), static_cast<unsigned>(seed), hex.c_str());
}

void writeRun(const GameRun& run)
{
    writeLine(run.kind, run.seed, run.inputLog);
}

} // namespace

int main()
{
    rungen::Random random(0x5EED2024C0FFEEull);
    auto seed = [&random] { return static_cast<std::uint32_t>(random.next()); };

    // Long flights, up to the full hour.
    for (std::uint32_t frames : {20000u, 45000u, 80000u, 120000u, 160000u, 216000u, 216000u, 216000u})
        writeRun(rungen::flyLander(seed(), frames, 5 + random.below(25), random));

    for (int i = 0; i < 450; ++i)
        writeRun(rungen::flyLander(seed(), 300 + random.below(9000), random.below(60), random));

    for (int i = 0; i < 500; ++i)
        writeRun(rungen::playMemory(seed(), 10 + random.below(i % 10 == 0 ? 2000 : 300), random.below(101), random));

    for (int i = 0; i < 200; ++i)
        writeRun(rungen::playRandom(i % 2, seed(), 20 + random.below(400), random));

    // A refused record at the end (or in the middle) of an otherwise good log.
    static constexpr std::uint8_t refused[][3] = {
        {0, 0, 0}, {0, 0x59, 0x02}, {1, 36, 0}, {2, 8, 0}, {3, 1, 0}, {4, 0, 1}, {5, 0, 0}, {6, 0, 0}, {0xFF, 0xFF, 0xFF},
    };
    for (int i = 0; i < 60; ++i) {
        GameRun run = i % 2 ? rungen::flyLander(seed(), 200 + random.below(3000), 10, random)
                            : rungen::playMemory(seed(), 5 + random.below(60), 50, random);
        std::vector<std::uint8_t> log = run.inputLog;
        const auto& bad = refused[random.below(std::size(refused))];
        const std::size_t at = random.chance(50) ? log.size() : 3 * random.below(static_cast<std::uint32_t>(log.size() / 3 + 1));
        log.insert(log.begin() + static_cast<std::ptrdiff_t>(at), bad, bad + 3);
        writeLine(run.kind, run.seed, log);
    }

    // Edge lines: empty logs, seed 0 and the largest seed.
    writeLine(0, 0, {});
    writeLine(1, 0, {});
    writeLine(0, 4294967295u, {5, 0, 0});
    writeLine(1, 4294967295u, {5, 0, 0, 0, 0x58, 0x02});
    return 0;
}
