// Runs the real arcade-replay program on a prepared input and checks each
// output line: replays agree with in-process runs, refusals are reported at
// their offset, unreadable lines give "error", and --state adds a state hash.
#include "bwk/arcade/game_run.h"
#include "shared/hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using bwk::arcade::GameRun;
namespace command = bwk::arcade::command;

std::vector<std::string> runReplay(const std::string& input, const std::string& options = "")
{
    // A folder of its own per call: tests (and other checkouts) run at once.
    std::string folder = testing::TempDir() + "arcade_replay_XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    const std::string in = folder + "/in.txt";
    const std::string out = folder + "/out.txt";
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd = std::string("\"") + ARCADE_REPLAY_PATH + "\" " + options + " < \"" + in + "\" > \"" + out + "\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> lines;
    {
        std::ifstream result(out, std::ios::binary);
        for (std::string line; std::getline(result, line);)
            lines.push_back(line);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder.c_str());
    return lines;
}

std::string expectedLine(const GameRun& run)
{
    char fingerprint[9];
    std::snprintf(fingerprint, sizeof fingerprint, "%08x", bwk::arcade::runFingerprint(run));
    std::ostringstream line;
    line << run.frames << ' ' << run.runScore() << ' ' << run.runLevel() << ' ' << run.gameStatus() << ' '
         << fingerprint;
    return line.str();
}

GameRun recordedLander()
{
    GameRun run(GameRun::landerGame, 99);
    run.recordAndApply(command::start, 0);
    run.setControls(6);
    for (int i = 0; i < 300; ++i)
        run.recordAndApply(command::advance, 1);
    run.setControls(0);
    for (int i = 0; i < 5000 && run.gameStatus() == 1; ++i)
        run.recordAndApply(command::advance, 1);
    return run;
}

GameRun recordedMemory()
{
    GameRun run(GameRun::memoryGame, 12345);
    run.recordAndApply(command::start, 0);
    for (int i = 0; i < 200; ++i)
        run.recordAndApply(command::advance, 1);
    for (std::uint16_t card = 0; card < 16; ++card) {
        run.recordAndApply(command::pick, card);
        for (int i = 0; i < 70; ++i)
            run.recordAndApply(command::advance, 1);
    }
    return run;
}

TEST(ReplayTool, ReplaysRecordedRunsAndReportsRefusals)
{
    const GameRun lander = recordedLander();
    const GameRun memory = recordedMemory();
    ASSERT_NE(lander.gameStatus(), 1);

    std::vector<std::uint8_t> refusedLog = memory.inputLog;
    const std::size_t refusedOffset = refusedLog.size();
    refusedLog.insert(refusedLog.end(), {command::controls, 1, 0, command::advance, 1, 0});
    GameRun refusedFingerprint = memory;
    refusedFingerprint.inputLog = refusedLog;

    const std::string input = "1 99 " + hexOf(lander.inputLog) + "\n"
        + "0 12345 " + hexOf(memory.inputLog) + "\r\n"
        + "0 12345 " + hexOf(refusedLog) + "\n"
        + "1 0 -\n"
        + "0\t4294967295\n"
        + "1 7 \n";
    const std::vector<std::string> lines = runReplay(input);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], expectedLine(lander));
    EXPECT_EQ(lines[1], expectedLine(memory));
    EXPECT_EQ(lines[2], expectedLine(memory).substr(0, expectedLine(memory).size() - 8)
                            + expectedLine(refusedFingerprint).substr(expectedLine(refusedFingerprint).size() - 8)
                            + " refused-at " + std::to_string(refusedOffset));
    EXPECT_EQ(lines[3], "0 0 1 0 811c9dc4"); // seed 0 runs as seed 1
    EXPECT_EQ(lines[4], "0 0 1 0 " + std::string("7ee3623a")); // 0x811c9dc5 ^ 0xffffffff
    EXPECT_EQ(lines[5], "0 0 1 0 811c9dc2");
}

TEST(ReplayTool, UnreadableLinesGiveError)
{
    const char* const bad[] = {
        "",                 // nothing
        "1",                // no seed
        "2 5 -",            // unknown kind
        "01 5 -",           // kind spelled oddly
        "1 -5 -",           // negative seed
        "1 4294967296 -",   // seed out of range
        "1 5x -",           // seed not a number
        "1 5 05000",        // odd number of hex digits
        "1 5 0500",         // not whole records
        "1 5 05000g",       // not hex
        "1 5 050000 x",     // extra field
        "1 5 --",           // not the empty-log mark
    };
    std::string input;
    for (const char* line : bad)
        input += std::string(line) + "\n";
    input += "1 5 050000\n"; // a good line after them still replays
    const std::vector<std::string> lines = runReplay(input);
    ASSERT_EQ(lines.size(), std::size(bad) + 1);
    for (std::size_t i = 0; i < std::size(bad); ++i)
        EXPECT_EQ(lines[i], "error") << "line \"" << bad[i] << "\"";
    EXPECT_EQ(lines.back().substr(0, 8), "0 0 1 1 ");
}

TEST(ReplayTool, StateHashFollowsEveryAppliedRecord)
{
    const GameRun lander = recordedLander();
    const std::string hex = hexOf(lander.inputLog);
    // The same log once more, then with its last record (an advance) one frame
    // shorter, then the first line again without --state.
    std::string shorter = hex;
    ASSERT_EQ(lander.inputLog[lander.inputLog.size() - 3], command::advance);
    ASSERT_GT(lander.inputLog[lander.inputLog.size() - 2], 1);
    shorter[shorter.size() - 4] = "0123456789abcdef"[(lander.inputLog[lander.inputLog.size() - 2] - 1) >> 4];
    shorter[shorter.size() - 3] = "0123456789abcdef"[(lander.inputLog[lander.inputLog.size() - 2] - 1) & 0xF];
    const std::vector<std::string> lines = runReplay("1 99 " + hex + "\n1 99 " + hex + "\n1 99 " + shorter + "\n1 5 010000\nbad\n", "--state");
    ASSERT_EQ(lines.size(), 5u);
    const std::string plain = expectedLine(lander);
    ASSERT_EQ(lines[0].substr(0, plain.size() + 7), plain + " state ");
    EXPECT_EQ(lines[0].size(), plain.size() + 7 + 16);
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_NE(lines[2].substr(lines[2].size() - 16), lines[0].substr(lines[0].size() - 16));
    EXPECT_NE(lines[3].find(" refused-at 0 state "), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "error");
    EXPECT_EQ(runReplay("1 99 " + hex + "\n"), std::vector<std::string>{plain});
}

} // namespace
