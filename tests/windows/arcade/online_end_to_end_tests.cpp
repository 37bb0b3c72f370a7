// The online client over real WinHTTP and TLS against the test scoreboard
// service. These cases run only inside tests/online/with-scoreboard.sh
// (which sets SCOREBOARD_RUN) and are skipped elsewhere:
//   OnlineEndToEnd: the real Pastimo.sem opens the memory game, which test
//     messages play to a game over with a score; SHARE ONLINE sends the run to
//     the service, whose own replay accepts it, and the window opens the WORLD
//     board; the service recorded every request (SCOREBOARD_RECORD). Also the
//     benchmark: a share of a 20-minute run.
//   OnlineSlowService (service with --fault slow): a job against a silent
//     service ends unavailable when the client's 5 s response timeout runs
//     out, long before the reply would come, and closing and destroying a
//     game window during a request return; the service recorded each
//     request (SCOREBOARD_RECORD).
#include "test_support.h"

#include "canvas.h"
#include "gmpi_host.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace bwk::arcade;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::wstring memoryId = L"BWK Nuvoma Memory";
constexpr std::int32_t breakItem = 7421;

bool insideServiceRun()
{
    return std::getenv("SCOREBOARD_RUN") != nullptr;
}

// The game window object of the module behind a window (the window's user
// data; the module is built from the same sources as this program), read
// only to know which card to pick and what the run holds.
const GameWindow& gameWindowOf(HWND window)
{
    return *reinterpret_cast<const GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Serves messages until done() holds or the bound passes. A pause caused by
// other programs taking the focus is resumed.
bool serveUntil(HWND window, const std::function<bool()>& done, std::chrono::seconds bound = 60s)
{
    const auto until = Clock::now() + bound;
    while (Clock::now() < until) {
        pumpPending();
        if (done())
            return true;
        if (IsWindow(window) && gameWindowOf(window).gameStatus() == 2) {
            PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
            pumpPending();
        }
        Sleep(2);
    }
    return done();
}

void key(HWND window, UINT code)
{
    PostMessageW(window, WM_KEYDOWN, code, 0);
    pumpPending();
}

// Picks a memory card with the keyboard: the cursor to it, then Enter.
bool pick(HWND window, std::int32_t card)
{
    const GameWindow& game = gameWindowOf(window);
    if (!serveUntil(window, [&] { return game.gameStatus() == 1; }))
        return false;
    for (int i = 0; i < 64 && game.run.memory.cursor != card; ++i)
        key(window, VK_RIGHT);
    const std::int32_t movesBefore = game.run.memory.moves;
    const bool firstBefore = game.run.memory.firstPick == -1;
    key(window, VK_RETURN);
    return firstBefore ? game.run.memory.firstPick == card : game.run.memory.moves == movesBefore + 1;
}

void clickCanvas(HWND window, float x, float y)
{
    RECT client{};
    GetClientRect(window, &client);
    const CanvasMapping m = canvasMapping(client.right, client.bottom);
    const LPARAM at = MAKELPARAM(static_cast<int>(x * m.scale + m.offsetX), static_cast<int>(y * m.scale + m.offsetY));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    pumpPending();
}

// Plays the memory game of the window to a game over with a score: one pair
// found, then misses until no attempt is left.
void playToGameOverWithAScore(HWND window)
{
    const GameWindow& game = gameWindowOf(window);
    const MemoryState& memory = game.run.memory;
    key(window, VK_SPACE);
    ASSERT_TRUE(serveUntil(window, [&] { return memory.status == 1 && memory.elapsed >= memory.previewTime(); }));

    std::int32_t a = 0;
    std::int32_t b = 1;
    while (memory.faces[static_cast<std::size_t>(b)] != memory.faces[0])
        ++b;
    ASSERT_TRUE(pick(window, a));
    ASSERT_TRUE(pick(window, b));
    ASSERT_GT(memory.score, 0);

    while (memory.status != 4) {
        // Two unmatched cards of different faces.
        a = 0;
        while (memory.matched[static_cast<std::size_t>(a)])
            ++a;
        b = a + 1;
        while (memory.matched[static_cast<std::size_t>(b)] ||
               memory.faces[static_cast<std::size_t>(b)] == memory.faces[static_cast<std::size_t>(a)])
            ++b;
        ASSERT_TRUE(pick(window, a));
        ASSERT_TRUE(pick(window, b));
        // The pair turns back, or the last miss ends the game.
        ASSERT_TRUE(serveUntil(window, [&] { return memory.secondPick == -1 || memory.status == 4; }))
            << "status " << memory.status << " frames " << game.run.frames << " misses " << memory.misses;
    }
    ASSERT_TRUE(game.runFinishedWithScore());
}

std::string readFile(const std::wstring& path)
{
    std::string bytes;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

struct RecordedRequest {
    std::string head;
    std::string body;
};

// The requests the service recorded, in order.
std::vector<RecordedRequest> recordedRequests()
{
    std::vector<RecordedRequest> requests;
    const char* dir = std::getenv("SCOREBOARD_RECORD");
    if (dir == nullptr)
        return requests;
    const std::wstring base = windowsPath(dir);
    for (int n = 1;; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"\\%03d", n);
        const std::string head = readFile(base + name + L".head");
        if (head.empty())
            return requests;
        requests.push_back({head, readFile(base + name + L".body")});
    }
}

std::string headOf(const char* method, const std::string& path)
{
    return std::string(method) + " " + path +
           "\nAccept: application/json\nContent-Type: application/json\nUser-Agent: NuvomaPastimo/1\n";
}

// Waits (bounded) until the service has recorded more than `count` requests;
// the last one's head.
std::string waitForRequestAfter(std::size_t count, std::chrono::seconds bound = 20s)
{
    const auto until = Clock::now() + bound;
    std::vector<RecordedRequest> requests = recordedRequests();
    while (requests.size() <= count && Clock::now() < until) {
        pumpPending();
        Sleep(5);
        requests = recordedRequests();
    }
    return requests.size() > count ? requests.back().head : std::string();
}

OnlineStatus waitForJob(const GameOnline& online, std::chrono::seconds bound = 60s)
{
    const auto until = Clock::now() + bound;
    while (online.status().busy && Clock::now() < until)
        Sleep(2);
    return online.status();
}

class OnlineService : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!insideServiceRun())
            GTEST_SKIP() << "runs inside tests/online/with-scoreboard.sh";
        std::wstring error;
        module = gmpihost::ModuleLibrary::load(pastimoModulePath(), error);
        ASSERT_TRUE(module) << std::string(error.begin(), error.end());
    }

    void TearDown() override
    {
        element.reset();
        pumpPending();
        module.reset();
    }

    // Opens the memory game of a new element; its window.
    HWND openMemoryGame()
    {
        std::int32_t result = 1;
        element = gmpihost::Element::create(*module, memoryId, gmpihost::CreateCall::createInstance2, host, result);
        if (!element || element->attach(120.0f, 40.0f) != 0 || element->chooseMenuItem(breakItem) != 0)
            return nullptr;
        const std::vector<HWND> games = gameWindowsOfThisThread();
        if (games.size() != 1)
            return nullptr;
        skipPainting(games[0]);
        pumpPending();
        return games[0];
    }

    gmpihost::HostObject host;
    std::unique_ptr<gmpihost::ModuleLibrary> module;
    std::unique_ptr<gmpihost::Element> element;
};

class OnlineEndToEnd : public OnlineService {};
class OnlineSlowService : public OnlineService {};

} // namespace

//==============================================================================
TEST_F(OnlineEndToEnd, PastimoSharesAFinishedRunThatTheServiceReplaysAndShowsTheWorldBoard)
{
    const HWND window = openMemoryGame();
    ASSERT_NE(window, nullptr);
    const GameWindow& game = gameWindowOf(window);
    ASSERT_NO_FATAL_FAILURE(playToGameOverWithAScore(window));
    ASSERT_TRUE(serveUntil(window, [&] { return IsWindowVisible(game.nicknameEdit) != FALSE; }));

    SetWindowTextW(game.nicknameEdit, L"Zo\u00eb");
    clickCanvas(window, 330 + 123, 390 + 18); // SHARE ONLINE
    EXPECT_TRUE(game.shareStarted);
    ASSERT_TRUE(serveUntil(window, [&] { return game.shareShown; }));
    EXPECT_TRUE(game.boardsView);
    EXPECT_TRUE(game.worldTab);
    // The field's text becomes the nickname (GameWindow::saveNickname); the
    // share sends what the window holds.
    const std::string nick = "Zo\xC3\xAB";
    EXPECT_EQ(game.nickname, nick);

    // The service's list holds the entry it published from its own replay.
    GameOnline reader(0, TransportHook{});
    ASSERT_TRUE(reader.fetchWorld());
    const OnlineStatus world = waitForJob(reader);
    EXPECT_EQ(world.statusText, "");
    EXPECT_EQ(world.worldText, "Verified online results");
    bool found = false;
    for (const WorldEntry& entry : world.world)
        found = found || (entry.nick == nick && entry.score == game.run.memory.score &&
                          entry.level == game.run.memory.level);
    EXPECT_TRUE(found);

    // What the service received: method, path and the header lines of each
    // request, the start body, the whole log across the checkpoints, and the
    // nickname as raw UTF-8.
    const std::vector<RecordedRequest> requests = recordedRequests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0].head, headOf("POST", "/memory/v1/start"));
    EXPECT_EQ(requests[0].body, "{\"protocol\":1,\"replay\":true,\"seed\":" + std::to_string(game.run.seed) + "}\n");
    std::vector<std::uint8_t> sentLog;
    std::size_t i = 1;
    for (; i < requests.size() && requests[i].head == headOf("POST", "/memory/v1/checkpoint"); ++i) {
        const std::vector<std::uint8_t> chunk = decodeBase64(jsonStringMember(requests[i].body, "inputs"));
        sentLog.insert(sentLog.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(sentLog, game.run.inputLog);
    ASSERT_LT(i + 2, requests.size());
    EXPECT_EQ(requests[i].head, headOf("POST", "/memory/v1/finish"));
    EXPECT_EQ(requests[i].body.rfind("{\"nick\":\"" + nick + "\",\"ticket\":\"", 0), 0u) << requests[i].body;
    EXPECT_EQ(requests[i + 1].head, headOf("GET", "/memory/v1/scores"));
    EXPECT_EQ(requests[i + 1].body, "");
}

TEST_F(OnlineEndToEnd, ShareOfTwentyMinutesOfPlayBenchmark)
{
    // A memory run of about 72000 frames: boards cleared with a second
    // between picks, level after level, then misses to a game over.
    GameRun run(GameRun::memoryGame, 424242);
    auto apply = [&](std::uint8_t type, std::uint16_t arg) { ASSERT_TRUE(run.recordAndApply(type, arg)); };
    apply(command::start, 0);
    while (run.frames < 72000 && run.memory.level < MemoryState::maxLevel) {
        apply(command::advance, 200);
        const std::vector<std::uint32_t> faces = run.memory.faces;
        for (std::size_t i = 0; i < faces.size() && run.gameStatus() == 1; ++i)
            for (std::size_t j = i + 1; j < faces.size() && !run.memory.matched[i]; ++j)
                if (faces[j] == faces[i]) {
                    apply(command::pick, static_cast<std::uint16_t>(i));
                    apply(command::advance, 60);
                    apply(command::pick, static_cast<std::uint16_t>(j));
                    if (run.gameStatus() == 1)
                        apply(command::advance, 60);
                }
        apply(command::nextLevel, 0);
    }
    apply(command::advance, 200);
    while (run.gameStatus() == 1) {
        std::uint16_t a = 0;
        while (run.memory.matched[a])
            ++a;
        std::uint16_t b = static_cast<std::uint16_t>(a + 1);
        while (run.memory.matched[b] || run.memory.faces[b] == run.memory.faces[a])
            ++b;
        apply(command::pick, a);
        apply(command::pick, b);
        while (run.gameStatus() == 1 && run.memory.secondPick != -1) // the pair turns back, or the game ends
            apply(command::advance, 1);
    }
    ASSERT_TRUE(run.runFinishedWithScore());
    ASSERT_TRUE(run.replayValid);
    ASSERT_LE(run.frames, 86400u);

    GameOnline online(0, TransportHook{});
    const auto started = Clock::now();
    ASSERT_TRUE(online.share(run, "Bench"));
    const OnlineStatus status = waitForJob(online, 120s);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_EQ(status.statusText, "Published as Bench");
    std::size_t checkpoints = 0;
    for (const RecordedRequest& r : recordedRequests())
        checkpoints += r.head.rfind("POST /memory/v1/checkpoint\n", 0) == 0 ? 1 : 0;
    std::printf("benchmark: share of %u frames (%.1f min, %zu log bytes): %.3f s wall, %zu checkpoints\n",
                static_cast<unsigned>(run.frames), run.frames / 3600.0, run.inputLog.size(), seconds, checkpoints);
    RecordProperty("wall_seconds", std::to_string(seconds));
    RecordProperty("checkpoints", std::to_string(checkpoints));
}

//==============================================================================
TEST_F(OnlineSlowService, AJobAgainstASilentServiceEndsUnavailableBeforeTheReplyComes)
{
    GameOnline online(0, TransportHook{});
    const std::size_t before = recordedRequests().size();
    const auto started = Clock::now();
    ASSERT_TRUE(online.fetchWorld());
    const OnlineStatus status = waitForJob(online);
    const auto took = Clock::now() - started;
    EXPECT_FALSE(status.busy);
    EXPECT_EQ(status.statusText, "Online ranking unavailable. Your local result is kept.");
    EXPECT_EQ(status.worldText, "Online ranking unavailable. Your local result is kept.");
    // The service got the request and holds its reply back for 30 s; the
    // client gave up when its 5 s response timeout ran out.
    EXPECT_EQ(waitForRequestAfter(before, 1s), headOf("GET", "/memory/v1/scores"));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_GE(ms, 4500);
    EXPECT_LT(ms, 20000);
    std::printf("silent service: the job ended after %.2f s\n", std::chrono::duration<double>(took).count());
}

TEST_F(OnlineSlowService, ClosingAndDestroyingTheGameWindowDuringARequestReturn)
{
    HWND window = openMemoryGame();
    ASSERT_NE(window, nullptr);
    // Closing without a request, for comparison (Wine's X11 driver waits a
    // while for a window to be withdrawn when there is no window manager).
    auto started = Clock::now();
    PostMessageW(window, WM_CLOSE, 0, 0);
    pumpPending();
    const auto baseline = Clock::now() - started;
    ASSERT_EQ(element->chooseMenuItem(breakItem), 0);
    window = gameWindowsOfThisThread().at(0);
    skipPainting(window);
    pumpPending();

    const GameWindow& game = gameWindowOf(window);
    const std::size_t before = recordedRequests().size();
    clickCanvas(window, 588 + 54, 46 + 15);  // TOP 10
    clickCanvas(window, 538 + 67, 164 + 15); // WORLD tab: the fetch waits for the service
    ASSERT_TRUE(game.worldTab);
    // The service has the request and the fetch still waits for its reply.
    EXPECT_EQ(waitForRequestAfter(before), headOf("GET", "/memory/v1/scores"));
    ASSERT_TRUE(game.online.status().busy);

    started = Clock::now();
    PostMessageW(window, WM_CLOSE, 0, 0);
    pumpPending();
    const auto closed = Clock::now();
    EXPECT_FALSE(IsWindow(window));
    element.reset(); // destroys the game window object and its online client
    const auto destroyed = Clock::now();
    // The reply would come after 30 s.
    EXPECT_LT(closed - started, baseline + 2s);
    EXPECT_LT(destroyed - closed, 20s);
    std::printf("close: %.3f s without a request, %.3f s during one; destruction during it: %.2f s\n",
                std::chrono::duration<double>(baseline).count(), std::chrono::duration<double>(closed - started).count(),
                std::chrono::duration<double>(destroyed - closed).count());
}
