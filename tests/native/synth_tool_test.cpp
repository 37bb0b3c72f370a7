// Runs the real arcade-synth program and checks its output: FRAMES frames of
// two little-endian floats, each cue queued before its frame in argument
// order, the rate option, and usage errors for arguments it cannot read.
#include "bwk/arcade/sound_synth.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using bwk::arcade::SoundSynth;

struct ToolRun {
    int exitCode;
    std::vector<unsigned char> bytes;
};

ToolRun runSynth(const std::string& arguments)
{
    const ScratchFolder scratch;
    const std::string out = (scratch.path() / "synth.bin").string();
    const std::string cmd = std::string("\"") + ARCADE_SYNTH_PATH + "\" " + arguments + " > \"" + out + "\" 2>/dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream file(out, std::ios::binary);
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}};
    return run;
}

struct Cue {
    std::int32_t kind;
    int frame;
};

// The same render in process, as little-endian bytes.
std::vector<unsigned char> expectedBytes(int scene, int frames, const std::vector<Cue>& cues, double rate = 48000)
{
    SoundSynth synth;
    synth.prepare(rate);
    synth.scene = scene;
    std::vector<unsigned char> bytes;
    for (int f = 0; f < frames; ++f) {
        for (const Cue& cue : cues)
            if (cue.frame == f)
                synth.queueEffect(cue.kind);
        float samples[2];
        synth.renderFrame(samples[0], samples[1]);
        for (const float s : samples) {
            std::uint32_t bits;
            std::memcpy(&bits, &s, 4);
            for (int b = 0; b < 4; ++b)
                bytes.push_back(static_cast<unsigned char>(bits >> (8 * b)));
        }
    }
    return bytes;
}

TEST(SynthTool, WritesEachFrameAsTwoLittleEndianFloats)
{
    const ToolRun run = runSynth("4 3000 13@0 7@1000 2@1000");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.bytes.size(), 3000u * 8u);
    EXPECT_EQ(run.bytes, expectedBytes(4, 3000, {{13, 0}, {7, 1000}, {2, 1000}}));
}

TEST(SynthTool, QueuesCuesBeforeTheirFrameInArgumentOrder)
{
    // Same frame, other order: the effects take other pans and steps.
    const ToolRun a = runSynth("7 2000 8@500 3@500");
    const ToolRun b = runSynth("7 2000 3@500 8@500");
    EXPECT_EQ(a.bytes, expectedBytes(7, 2000, {{8, 500}, {3, 500}}));
    EXPECT_NE(a.bytes, b.bytes);
    // Cues given out of frame order are queued at their frames.
    EXPECT_EQ(runSynth("4 1500 2@900 13@100").bytes, expectedBytes(4, 1500, {{13, 100}, {2, 900}}));
    // A cue at or beyond FRAMES is never queued.
    EXPECT_EQ(runSynth("4 800 13@800").bytes, std::vector<unsigned char>(800 * 8, 0));
}

TEST(SynthTool, RenderesAtTheGivenRate)
{
    EXPECT_EQ(runSynth("4 1000 13@0 --rate 22050").bytes, expectedBytes(4, 1000, {{13, 0}}, 22050));
    EXPECT_EQ(runSynth("--rate 96000 4 1000 13@0").bytes, expectedBytes(4, 1000, {{13, 0}}, 96000));
    EXPECT_EQ(runSynth("4 0").bytes.size(), 0u);
}

TEST(SynthTool, RefusesArgumentsItCannotRead)
{
    for (const char* arguments : {"", "4", "x 10", "4 -1", "4 10 13", "4 10 13@", "4 10 @3", "4 10 a@3",
                                  "4 10 --rate", "4 10 --rate fast", "4 10 --rate nan"}) {
        const ToolRun run = runSynth(arguments);
        EXPECT_EQ(run.exitCode, 2) << '"' << arguments << '"';
        EXPECT_TRUE(run.bytes.empty()) << '"' << arguments << '"';
    }
}

} // namespace
