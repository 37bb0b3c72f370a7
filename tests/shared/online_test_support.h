// Shared by the online client's tests (native and Windows): access to the
// client's internals, the service side's Base64 decoding, runs whose logs are
// written record by record, and a scoreboard service played by the hook.
#pragma once

#include "bwk/arcade/game_online.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <cstdint>
#include <string>
#include <vector>

namespace bwk::arcade {
struct GameOnlineTestAccess {
    static bool stopping(const GameOnline& online) { return online.stopRequested.load(); }
    static void setBusy(GameOnline& online, bool busy);
    static void setShared(GameOnline& online, std::uint32_t hash);
    static void setStatus(GameOnline& online, const OnlineStatus& status);
};
} // namespace bwk::arcade

// Standard Base64 decoding, as a service reads the checkpoints' inputs.
inline std::vector<std::uint8_t> decodeBase64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// The value of a string member of a compact JSON body without escapes.
inline std::string jsonStringMember(const std::string& body, const std::string& name)
{
    const std::string key = "\"" + name + "\":\"";
    const std::size_t at = body.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size();
    return body.substr(from, body.find('"', from) - from);
}

namespace onlinetest {

using namespace bwk::arcade;
namespace command = bwk::arcade::command;

inline constexpr std::chrono::seconds jobBound{30};

//==============================================================================
// Runs whose logs are written record by record, exactly as given.

inline void append(GameRun& run, std::uint8_t type, std::uint16_t arg)
{
    ASSERT_TRUE(run.apply(type, arg)) << "record " << int(type) << " " << arg;
    run.inputLog.push_back(type);
    run.inputLog.push_back(static_cast<std::uint8_t>(arg & 0xFF));
    run.inputLog.push_back(static_cast<std::uint8_t>(arg >> 8));
}

// Picks every pair of the current board (its preview must be over).
inline void clearBoard(GameRun& run)
{
    const std::vector<std::uint32_t> faces = run.memory.faces;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (run.memory.matched[i])
            continue;
        for (std::size_t j = i + 1; j < faces.size(); ++j)
            if (faces[j] == faces[i] && !run.memory.matched[j]) {
                append(run, command::pick, static_cast<std::uint16_t>(i));
                append(run, command::pick, static_cast<std::uint16_t>(j));
                break;
            }
    }
}

// A memory run: start, the given advances each followed by a retry, then
// 200 frames and the board cleared (status 3, a score above 0).
inline GameRun memoryRun(std::uint32_t seed, const std::vector<std::uint16_t>& advances, int extraRetries = 0)
{
    GameRun run(GameRun::memoryGame, seed);
    append(run, command::start, 0);
    for (int i = 0; i < extraRetries; ++i)
        append(run, command::retry, 0);
    for (const std::uint16_t frames : advances) {
        append(run, command::advance, frames);
        append(run, command::retry, 0);
    }
    append(run, command::advance, 200);
    clearBoard(run);
    return run;
}

// A memory run played to a game over with a score: one pair found, then
// misses, each pair left open until it turns back.
inline GameRun memoryGameOverRun(std::uint32_t seed)
{
    GameRun run(GameRun::memoryGame, seed);
    append(run, command::start, 0);
    append(run, command::advance, 200);
    const std::vector<std::uint32_t>& faces = run.memory.faces;
    std::uint16_t b = 1;
    while (faces[b] != faces[0])
        ++b;
    append(run, command::pick, 0);
    append(run, command::pick, b);
    while (run.gameStatus() == 1) {
        std::uint16_t first = 0;
        while (run.memory.matched[first])
            ++first;
        std::uint16_t second = static_cast<std::uint16_t>(first + 1);
        while (run.memory.matched[second] || faces[second] == faces[first])
            ++second;
        append(run, command::pick, first);
        append(run, command::pick, second);
        while (run.gameStatus() == 1 && run.memory.secondPick != -1)
            append(run, command::advance, 1);
    }
    return run;
}

inline GameRun finishedRun(std::uint32_t seed = 77)
{
    return memoryRun(seed, {});
}

inline std::string ticketText(int n)
{
    return std::string(120, 'T') + "-" + std::to_string(n);
}

//==============================================================================
// The scoreboard service played by the hook. Replies are JSON texts built
// here; `bend` may replace the reply of any request.

struct Request {
    std::string path;
    std::string body;
};

class FakeService {
public:
    explicit FakeService(std::int32_t kind) : kind(kind), prefix(kind == 0 ? "/memory" : "/lander"),
                                              game(kind == 0 ? "nuvoma-memory" : "nuvoma2-lander") {}

    // Called with (path, body, the reply the service would give); returns the reply.
    std::function<HttpResponse(const Request&, HttpResponse)> bend;
    std::string scoresReply = "";

    TransportHook hook()
    {
        return [this](const std::string& path, const std::string& body) { return handle(path, body); };
    }

    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        for (const Request& r : requests())
            out.push_back(r.path);
        return out;
    }

    std::string lastTicket;

private:
    HttpResponse handle(const std::string& path, const std::string& body)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back({path, body});
        }
        HttpResponse reply{200, answer(path, body)};
        return bend ? bend(Request{path, body}, reply) : reply;
    }

    std::string head() const { return "{\"game\":\"" + game + "\""; }

    std::string answer(const std::string& path, const std::string& body)
    {
        if (path == prefix + "/v1/start") {
            const std::size_t at = body.find("\"seed\":");
            const auto seed = static_cast<std::uint32_t>(std::stoul(body.substr(at + 7)));
            replay = std::make_unique<GameRun>(kind, seed);
            replay->recording = false;
            lastTicket = ticketText(++tickets);
            return head() + ",\"protocol\":1,\"seed\":" + std::to_string(seed) +
                   ",\"chunkFrames\":1920,\"framesPerSecond\":60,\"maxFrames\":216000,\"ticket\":\"" + lastTicket +
                   "\"}";
        }
        if (path == prefix + "/v1/checkpoint") {
            const std::vector<std::uint8_t> bytes = decodeBase64(jsonStringMember(body, "inputs"));
            for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3)
                replay->apply(bytes[i], static_cast<std::uint16_t>(bytes[i + 1] | (bytes[i + 2] << 8)));
            const std::int32_t status = replay->gameStatus();
            lastTicket = ticketText(++tickets);
            return head() + ",\"frames\":" + std::to_string(replay->frames) +
                   ",\"score\":" + std::to_string(replay->runScore()) +
                   ",\"level\":" + std::to_string(replay->runLevel()) +
                   ",\"terminal\":" + (status == 3 || status == 4 ? "true" : "false") + ",\"ticket\":\"" +
                   lastTicket + "\"}";
        }
        if (path == prefix + "/v1/finish") {
            const std::string nick = jsonStringMember(body, "nick");
            entry = "{\"nick\":\"" + nick + "\",\"date\":\"2026-12-26\",\"score\":" +
                    std::to_string(replay ? replay->runScore() : 0) + ",\"level\":" +
                    std::to_string(replay ? replay->runLevel() : 0) + ",\"seconds\":42}";
            return head() + ",\"ok\":true,\"entry\":" + entry + "}";
        }
        if (path == prefix + "/v1/scores")
            return scoresReply.empty() ? head() + ",\"protocol\":1,\"scores\":[" + entry + "]}" : scoresReply;
        return "{}";
    }

    std::int32_t kind;
    std::string prefix;
    std::string game;
    std::mutex mutex;
    std::vector<Request> received;
    std::unique_ptr<GameRun> replay;
    int tickets = 0;
    std::string entry;
};

// Waits, within a bound, until the client is idle again.
inline OnlineStatus waitIdle(const GameOnline& online)
{
    const auto until = std::chrono::steady_clock::now() + jobBound;
    while (online.status().busy && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OnlineStatus status = online.status();
    EXPECT_FALSE(status.busy) << "the job did not end";
    return status;
}

// A gate that holds a hook call until the test opens it.
class Gate {
public:
    void arrive()
    {
        std::unique_lock<std::mutex> lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(lock, [this] { return opened; });
    }
    bool waitArrived()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, jobBound, [this] { return arrived; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool opened = false;
};

inline std::string withGame(const std::string& game, const std::string& rest)
{
    return "{\"game\":\"" + game + "\"" + rest + "}";
}


} // namespace onlinetest
