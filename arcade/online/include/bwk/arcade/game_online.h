// The online scoreboard client of one game window. The window starts a job
// (a WORLD fetch or the verified share of a finished run) and reads copies of
// the status; the job runs on the client's own worker thread, one at a time.
// Every request goes through a transport hook when one is set, otherwise
// over HTTPS to the service host (network_transport.h).
#pragma once

#include "bwk/arcade/game_run.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bwk::arcade {

struct HttpResponse {
    std::int32_t status = 0; // HTTP status code, 0 without a complete response
    std::string body;
};

// The service host built into this program.
const char* scoreboardHost();

// Replaces the HTTPS transport when set: (full request path, body) -> reply.
using TransportHook = std::function<HttpResponse(const std::string& path, const std::string& body)>;

struct WorldEntry {
    std::string nick;
    std::string date;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t seconds = 0;
};

struct OnlineStatus {
    bool busy = false;
    bool loadingWorld = false;
    bool shared = false;
    std::uint32_t progress = 0;
    std::uint32_t sharedHash = 0;
    std::string statusText;
    std::string worldText;
    std::vector<WorldEntry> world;
};

class GameOnline {
public:
    GameOnline(std::int32_t kind, TransportHook hook);
    // Stops the job: closes the request in flight, then joins the worker.
    ~GameOnline();
    GameOnline(const GameOnline&) = delete;
    GameOnline& operator=(const GameOnline&) = delete;

    // Starts the WORLD fetch; false when refused.
    bool fetchWorld();
    // Starts the verified share of a finished run; false when refused.
    bool share(const GameRun& run, std::string nickname);
    // A copy of the live status.
    OnlineStatus status() const;
    // The run is the one the last share published.
    bool isShared(const GameRun& run) const;

private:
    friend struct GameOnlineTestAccess;

    using Job = std::function<void()>;

    bool startWorker(Job job);
    void runJob(const Job& job);
    HttpResponse request(const std::string& endpoint, const std::string& body);
    void loadWorld();
    void verifyAndPublish(const GameRun& run, const std::string& nickname);
    // Sets the fields of liveStatus under statusMutex.
    template <typename Update>
    void updateStatus(Update update)
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        update(liveStatus);
    }

    std::int32_t kind;
    std::string pathPrefix;
    std::string gameId;
    mutable std::mutex statusMutex;
    std::mutex requestMutex;
    OnlineStatus liveStatus;
    TransportHook transportHook;
    std::thread worker;
    std::atomic<bool> stopRequested{false};
    void* openRequest = nullptr; // the platform's request handle in flight
    std::string cachedTicket;
    std::uint32_t cachedRunHash = 0;
};

} // namespace bwk::arcade
