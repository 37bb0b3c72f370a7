// The online scoreboard client of one game window. The window starts jobs and
// reads status snapshots; the jobs themselves (WORLD fetch, verified share)
// and their transport are not built yet, so every job is refused for now.
#pragma once

#include "bwk/arcade/game_run.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace bwk::arcade {

struct HttpResponse {
    std::int32_t status = 0; // HTTP status code, 0 without a complete response
    std::string body;
};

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

    std::int32_t kind;
    std::string pathPrefix;
    std::string gameId;
    mutable std::mutex statusMutex;
    OnlineStatus liveStatus;
    TransportHook transportHook;
};

} // namespace bwk::arcade
