// arcade-synth: renders the games' effect synthesiser.
//
//   arcade-synth SCENE FRAMES [KIND@FRAME ...] [--rate R]
//
// Prepares one synthesiser at rate R (default 48000), sets its scene to
// SCENE, renders FRAMES frames one at a time and writes each frame as two
// little-endian 32-bit floats (left, right) to standard output. Before
// rendering frame F it queues each KIND given with @F, in argument order.
// A scene outside 1..65535 is clamped to it, as the sound player does.
// Exit code 2 with a usage text for arguments it cannot read.
#include "bwk/arcade/sound_synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Cue {
    std::int32_t kind;
    std::uint64_t frame;
};

template <typename T>
bool parseWhole(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && !text.empty();
}

bool parseRate(const char* text, double& rate)
{
    char* end = nullptr;
    rate = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(rate);
}

int usage()
{
    std::fputs("usage: arcade-synth SCENE FRAMES [KIND@FRAME ...] [--rate R]\n", stderr);
    return 2;
}

void putFloat(float value, std::FILE* out)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    std::fwrite(bytes, 1, sizeof bytes, out);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> positional;
    double rate = 48000.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rate") == 0) {
            if (i + 1 == argc || !parseRate(argv[i + 1], rate))
                return usage();
            ++i;
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    std::int64_t scene = 0;
    std::uint64_t frames = 0;
    if (positional.size() < 2 || !parseWhole(positional[0], scene) || !parseWhole(positional[1], frames))
        return usage();
    std::vector<Cue> cues;
    for (std::size_t i = 2; i < positional.size(); ++i) {
        const std::string_view text = positional[i];
        const std::size_t at = text.find('@');
        Cue cue{};
        if (at == std::string_view::npos || !parseWhole(text.substr(0, at), cue.kind) ||
            !parseWhole(text.substr(at + 1), cue.frame))
            return usage();
        cues.push_back(cue);
    }
    // In frame order, keeping the argument order within a frame.
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.frame < b.frame; });

#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    bwk::arcade::SoundSynth synth;
    synth.prepare(rate);
    synth.scene = static_cast<std::int32_t>(std::clamp<std::int64_t>(scene, 1, 65535));
    std::size_t next = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        for (; next < cues.size() && cues[next].frame == f; ++next)
            synth.queueEffect(cues[next].kind);
        float left = 0.0f;
        float right = 0.0f;
        synth.renderFrame(left, right);
        putFloat(left, stdout);
        putFloat(right, stdout);
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
