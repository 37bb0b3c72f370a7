/*
 * Fixes a game's path prefix and id at construction and hands out locked copies of its online
 * status.
 */
#include "game_online.h"

#include <utility>

namespace bwk::arcade {

GameOnline::GameOnline(std::int32_t kind_, TransportHook hook)
    : kind(kind_ == 0 ? 0 : 1),
      pathPrefix(kind == 0 ? "/memory" : "/lander"),
      gameId(kind == 0 ? "nuvoma-memory" : "nuvoma2-lander"),
      transportHook(std::move(hook))
{
}

GameOnline::~GameOnline() = default;

bool GameOnline::fetchWorld()
{
    return false;
}

bool GameOnline::share(const GameRun&, std::string)
{
    return false;
}

OnlineStatus GameOnline::status() const
{
    std::lock_guard<std::mutex> lock(statusMutex);
    return liveStatus;
}

bool GameOnline::isShared(const GameRun& run) const
{
    // One snapshot serves both tests, so the flag and the hash belong to the same moment.
    const OnlineStatus snapshot = status();
    return snapshot.shared && runFingerprint(run) == snapshot.sharedHash;
}

} // namespace bwk::arcade
