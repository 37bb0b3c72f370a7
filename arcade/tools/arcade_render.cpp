// arcade-render: paints one frame of a game window off screen with the
// module's own painting code and saves it as a 24-bit PNG file.
//
//   arcade-render KIND SEED HEXLOG WIDTH HEIGHT OUT.png [--boards] [--world] [--hover ID] [--local FILE]
//                 [--paused] [--sound-off] [--full-screen]
//
// KIND 0 (memory) or 1 (lander); SEED a decimal uint32; HEXLOG the input log
// in lowercase hex of its 3-byte records, "-" for none, recorded into the
// run through its own recording path; WIDTH x HEIGHT the client area in
// pixels. --boards shows the boards view, --world its WORLD tab (else LOCAL),
// --hover the command id under the mouse, --local loads FILE as the local
// top 10, --paused pauses a playing run as the window's pause does,
// --sound-off and --full-screen set those window states.
// Exit codes: 0 the PNG was written, 1 usage error, 2 the frame could not be
// painted or written.
#include "game_window.h"
#include "offscreen_frame.h"
#include "run_text.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int usage(const wchar_t* problem)
{
    std::fwprintf(stderr,
                  L"arcade-render: %ls\n"
                  L"usage: arcade-render KIND SEED HEXLOG WIDTH HEIGHT OUT.png [--boards] [--world] [--hover ID]\n"
                  L"                     [--local FILE] [--paused] [--sound-off] [--full-screen]\n",
                  problem);
    return 1;
}

bool parseInteger(const wchar_t* text, long long low, long long high, long long& value)
{
    if (text[0] == L'\0')
        return false;
    bool negative = false;
    const wchar_t* p = text;
    if (*p == L'-') {
        negative = true;
        ++p;
    }
    if (*p == L'\0')
        return false;
    long long result = 0;
    for (; *p != L'\0'; ++p) {
        if (*p < L'0' || *p > L'9' || result > 10000000000LL)
            return false;
        result = result * 10 + (*p - L'0');
    }
    value = negative ? -result : result;
    return value >= low && value <= high;
}

// An ASCII argument as a narrow string; false for any other character.
bool asciiArgument(const wchar_t* text, std::string& out)
{
    out.clear();
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        if (*p > 0x7f)
            return false;
        out += static_cast<char>(*p);
    }
    return true;
}

struct Options {
    bool boards = false;
    bool world = false;
    bool paused = false;
    bool soundOff = false;
    bool fullScreen = false;
    std::int32_t hover = -1;
    const wchar_t* localFile = nullptr;
};

bool parseOptions(int argc, wchar_t** argv, int first, Options& options)
{
    for (int i = first; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--boards") {
            options.boards = true;
        } else if (option == L"--world") {
            options.world = true;
        } else if (option == L"--paused") {
            options.paused = true;
        } else if (option == L"--sound-off") {
            options.soundOff = true;
        } else if (option == L"--full-screen") {
            options.fullScreen = true;
        } else if (option == L"--hover" && i + 1 < argc) {
            long long id = 0;
            if (!parseInteger(argv[++i], -2147483648LL, 2147483647LL, id))
                return false;
            options.hover = static_cast<std::int32_t>(id);
        } else if (option == L"--local" && i + 1 < argc) {
            options.localFile = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 7)
        return usage(L"too few arguments");
    long long kind = 0;
    std::uint32_t seed = 0;
    long long width = 0;
    long long height = 0;
    std::vector<std::uint8_t> log;
    Options options;
    if (!parseInteger(argv[1], 0, 1, kind))
        return usage(L"KIND is 0 (memory) or 1 (lander)");
    std::string text;
    if (!asciiArgument(argv[2], text) || !runtext::parseSeed(text, seed))
        return usage(L"SEED is a decimal uint32");
    if (!asciiArgument(argv[3], text) || text.empty() || !runtext::parseLog(text, log))
        return usage(L"HEXLOG is hex of 3-byte records, or -");
    if (!parseInteger(argv[4], 1, 32767, width) || !parseInteger(argv[5], 1, 32767, height))
        return usage(L"WIDTH and HEIGHT are pixels, 1 to 32767");
    if (!parseOptions(argc, argv, 7, options))
        return usage(L"unknown option or missing option value");

    const GdiplusSession gdiplus;
    if (!gdiplus.started()) {
        std::fwprintf(stderr, L"arcade-render: GDI+ did not start\n");
        return 2;
    }

    GameWindow window(static_cast<std::int32_t>(kind), bwk::arcade::TransportHook{});
    window.run.reset(seed, false);
    for (std::size_t offset = 0; offset < log.size(); offset += 3)
        window.run.recordAndApply(log[offset], static_cast<std::uint16_t>(log[offset + 1] | log[offset + 2] << 8));

    if (options.localFile != nullptr) {
        window.scoresPath = options.localFile;
        window.loadLocalScores();
    }
    if (options.paused && window.gameStatus() == 1)
        window.pauseAndRelease();
    window.boardsView = options.boards;
    window.worldTab = options.world;
    window.hoverId = options.hover;
    window.soundOn = !options.soundOff;
    window.fullScreen = options.fullScreen;

    const FramePixels frame = paintOffscreen(window, static_cast<int>(width), static_cast<int>(height));
    if (frame.empty()) {
        std::fwprintf(stderr, L"arcade-render: no frame of %lldx%lld pixels could be painted\n", width, height);
        return 2;
    }
    if (!savePng(frame, argv[6])) {
        std::fwprintf(stderr, L"arcade-render: could not write %ls\n", argv[6]);
        return 2;
    }
    return 0;
}
