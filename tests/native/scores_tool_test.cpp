// Runs the real arcade-scores program (native build): "read" prints the
// loaded entries with the nickname in hex, "nick" answers the rule line by
// line, and "save" is refused without the Windows build.
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The exit code is -1 when the program did not end by a normal exit, so a crash can't be mistaken
// for one of the codes the tests expect.
struct ToolRun {
    int exitCode;
    std::string output;
};

ToolRun runTool(const ScratchFolder& folder, const std::string& arguments, const std::string& input = "")
{
    const std::filesystem::path in = folder.path() / "in.txt";
    const std::filesystem::path out = folder.path() / "out.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the shell opens it. With no input given, the program finds an empty stdin
    // instead of waiting on the terminal.
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd = std::string("\"") + ARCADE_SCORES_PATH + "\" " + arguments + " < \"" + in.string() +
                            "\" > \"" + out.string() + "\" 2>/dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream result(out, std::ios::binary);
    std::ostringstream bytes;
    bytes << result.rdbuf();
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, bytes.str()};
}

TEST(ScoresTool, ReadPrintsTheLoadedEntries)
{
    ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "scores.txt";
    // The second entry has score 0 and is dropped without ending the read. In the third, the
    // escaped quote is read and then removed by the nickname rule, so A"B comes out as 4142, the
    // hex of AB.
    std::ofstream(file, std::ios::binary) << "BWK_ARCADE_V3\r\n"
                                             "1500 4 2026-01-02 123-456 \"Zo\xC3\xAB\"\r\n"
                                             "0 4 2026-01-02 dropped \"X\"\r\n"
                                             "20 1 2026-01-03 7-8 \"A\\\"B\"\r\n";
    const ToolRun run = runTool(folder, "read \"" + file.string() + "\"");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "1500\t4\t2026-01-02\t123-456\t5a6fc3ab\n"
                          "20\t1\t2026-01-03\t7-8\t4142\n");
}

TEST(ScoresTool, ReadOfNothingPrintsNothing)
{
    ScratchFolder folder;
    const ToolRun run = runTool(folder, "read \"" + (folder.path() / "missing.txt").string() + "\"");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

TEST(ScoresTool, NickAnswersEachLine)
{
    ScratchFolder folder;
    // "  Star-Pilot_99.  ", "", "A*B", 0xFF, "café" with CR LF
    const ToolRun run = runTool(folder, "nick", "2020537461722d50696c6f745f39392e2020\n\n412a42\nff\r\n636166c3a9\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "537461722d50696c6f745f39392e\n504c41594552\n4142\n504c41594552\n636166c3a9\n");
}

TEST(ScoresTool, RefusesWhatItCannotDo)
{
    ScratchFolder folder;
    // ABCD has an even length, so its capitals are what is refused; abc is refused for its odd
    // digit count.
    EXPECT_EQ(runTool(folder, "nick", "ABCD\n").exitCode, 2);
    EXPECT_EQ(runTool(folder, "nick", "abc\n").exitCode, 2);
    EXPECT_EQ(runTool(folder, "").exitCode, 2);
    EXPECT_EQ(runTool(folder, "read").exitCode, 2);
    EXPECT_EQ(runTool(folder, "save x 0 1 1 r 41").exitCode, 2);
}

} // namespace
