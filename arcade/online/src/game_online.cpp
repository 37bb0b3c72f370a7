/*
 * Runs the scoreboard jobs of a window: fetching the WORLD list and proving a finished run to the
 * service before publishing it. A job passes from fetchWorld or share through startWorker to
 * runJob on the worker thread, and its replies come back through request and checkResponse. A
 * share replays the input log locally, chunk by chunk, and each checkpoint reply must agree with
 * that replay and supplies the ticket for the next request. The window and the worker meet in
 * liveStatus under statusMutex, while requestMutex guards the handle that the destructor closes to
 * end a blocked request.
 */
#include "bwk/arcade/game_online.h"

#include "network_transport.h"
#include "online_protocol.h"

#include <chrono>
#include <exception>
#include <utility>

namespace bwk::arcade {
namespace {

// Records are 3 bytes, so a chunk of whole records encodes to Base64 without padding; a full one
// gives 5760 / 3 * 4 = 7680 characters.
constexpr std::size_t chunkBytes = 5760;     // 1920 records
constexpr std::uint32_t chunkFrames = 1920;
constexpr std::size_t maxShareBytes = 393216; // 131072 records
constexpr std::uint32_t pauseAfterFrames = 86400;
// 55 steps of 20 ms make a pause of 1.1 seconds per chunk, cut into steps so that a stop is
// noticed within about one step.
constexpr int pauseSteps = 55;
constexpr auto pauseStep = std::chrono::milliseconds(20);

bool endsRunOrLevel(const GameRun& run)
{
    const std::int32_t status = run.gameStatus();
    return status == 3 || status == 4;
}

// The end of the chunk that starts at pos: whole records, at most 5760 bytes
// and 1920 frames; the record that would pass 1920 frames begins the next.
std::size_t chunkEnd(const std::vector<std::uint8_t>& log, std::size_t pos)
{
    // Needs pos below log.size() and a log of whole records, which share checks before the job
    // starts. Advance records of 1000, 900 and 100 frames end the chunk after the second, since
    // 2000 would pass 1920.
    std::size_t end = pos;
    std::uint32_t frames = 0;
    while (end - pos < chunkBytes) {
        if (log[end] == command::advance) {
            // The argument is stored low byte first: the bytes 0x80 0x07 mean 1920 frames, which
            // still fit in one chunk. Records with other commands add no frames and count towards
            // the byte limit alone.
            frames += static_cast<std::uint32_t>(log[end + 1] | (log[end + 2] << 8));
            if (frames > chunkFrames)
                break;
        }
        end += 3;
        if (end == log.size())
            break;
    }
    // When the first record alone passes 1920 frames, end still equals pos; verifyAndPublish takes
    // that as an invalid recording, as its loop could not move on.
    return end;
}

Json::Value startBody(const GameRun& run)
{
    Json::Value body(Json::objectValue);
    body["protocol"] = 1;
    body["replay"] = true;
    body["seed"] = Json::UInt(run.seed);
    return body;
}

} // namespace

// Any nonzero kind becomes 1. The other initializers read the member kind, not the parameter, and
// rely on kind being declared before pathPrefix and gameId.
GameOnline::GameOnline(std::int32_t kind_, TransportHook hook)
    : kind(kind_ == 0 ? 0 : 1),
      pathPrefix(kind == 0 ? "/memory" : "/lander"),
      gameId(kind == 0 ? "nuvoma-memory" : "nuvoma2-lander"),
      transportHook(std::move(hook))
{
}

GameOnline::~GameOnline()
{
    // The flag must be set before requestMutex is taken. A request that publishes its handle later
    // then sees the flag under the same mutex and gives up, and one published earlier is found and
    // closed here.
    stopRequested.exchange(true);
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        if (openRequest != nullptr) {
            closeNetworkRequest(openRequest);
            openRequest = nullptr;
        }
    }
    // The worker uses this object's members, so it has to end before they are destroyed. A
    // transport hook has no handle to close, so a hook call in progress is waited for.
    if (worker.joinable())
        worker.join();
}

//==============================================================================
bool GameOnline::startWorker(Job job)
{
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        // Testing and setting busy under one lock lets a single caller win; the winner alone goes
        // on to touch the worker member.
        if (liveStatus.busy || stopRequested.load())
            return false;
        liveStatus.busy = true;
    }
    // A finished thread stays joinable, and assigning to a joinable std::thread terminates the
    // program. The wait is short, because the old worker clears busy as its last step.
    if (worker.joinable())
        worker.join();
    try {
        worker = std::thread([this, job = std::move(job)] { runJob(job); });
    } catch (...) {
        // Without this reset a failed thread start would leave busy set, and later jobs would be
        // refused.
        updateStatus([](OnlineStatus& s) { s.busy = false; });
        throw;
    }
    return true;
}

// Errors end here as status text, since an exception that leaves a thread function terminates the
// program. The message also goes to worldText when a WORLD fetch was running; a failed share
// leaves that text alone.
void GameOnline::runJob(const Job& job)
{
    try {
        job();
    } catch (const std::exception& error) {
        const std::string message = error.what();
        updateStatus([&](OnlineStatus& s) {
            s.statusText = message;
            if (s.loadingWorld)
                s.worldText = message;
        });
    }
    // Cleared after success and failure alike, and after the error text is stored, so a reader
    // that sees busy false also sees the final text.
    updateStatus([](OnlineStatus& s) {
        s.loadingWorld = false;
        s.busy = false;
    });
}

HttpResponse GameOnline::request(const std::string& endpoint, const std::string& body)
{
    // The empty reply has status 0, which checkResponse turns into an exception, so a stopped job
    // unwinds without further requests.
    if (stopRequested.load())
        return HttpResponse{};
    const std::string path = pathPrefix + endpoint;
    if (transportHook)
        return transportHook(path, body);
    return networkRequest(RequestSlot{requestMutex, openRequest, stopRequested}, path, body);
}

//==============================================================================
bool GameOnline::fetchWorld()
{
    return startWorker([this] {
        updateStatus([](OnlineStatus& s) {
            s.loadingWorld = true;
            s.worldText = onlineText::loadingWorld;
        });
        loadWorld();
    });
}

void GameOnline::loadWorld()
{
    const Json::Value root = checkResponse(request("/v1/scores", std::string()), gameId);
    const Json::Value& scores = root["scores"];
    // A missing or null list counts as an empty scoreboard; root is const, so looking up an absent
    // name yields null and adds nothing.
    if (!isIntInRange(root["protocol"], 1, 1) || !(scores.isNull() || (scores.isArray() && scores.size() <= 10)))
        throwOnlineError(onlineText::formatNotSupported);

    // Entries are collected locally first, so one bad entry throws before liveStatus changes and
    // the previous list stays visible.
    std::vector<WorldEntry> world;
    for (const Json::Value& element : scores)
        world.push_back(parseWorldEntry(element));

    updateStatus([&](OnlineStatus& s) {
        // The text is chosen before the move, which would leave the local list empty.
        s.worldText = world.empty() ? onlineText::emptyWorld : onlineText::verifiedWorld;
        s.world = std::move(world);
    });
}

OnlineStatus GameOnline::status() const
{
    std::lock_guard<std::mutex> lock(statusMutex);
    return liveStatus;
}

bool GameOnline::isShared(const GameRun& run) const
{
    // Works on one snapshot, so the flag and the hash belong together even while the worker
    // updates them.
    const OnlineStatus snapshot = status();
    return snapshot.shared && runFingerprint(run) == snapshot.sharedHash;
}

//==============================================================================
bool GameOnline::share(const GameRun& run, std::string nickname)
{
    // The score minimum of 1 matches parseWorldEntry, which rejects a lower score in the reply. A
    // refusal here leaves the status texts unchanged.
    if (run.kind != kind || !run.replayValid || run.seed == 0 || !endsRunOrLevel(run) || run.runScore() < 1)
        return false;
    const std::size_t logBytes = run.inputLog.size();
    if (logBytes == 0 || logBytes % 3 != 0 || logBytes > maxShareBytes)
        return false;
    if (isShared(run))
        return false;

    std::string cleaned = sanitizeNickname(nickname);
    // The job owns a copy of the run, so the caller may change or destroy its own while the worker
    // replays.
    return startWorker([this, copy = run, cleaned = std::move(cleaned)] {
        updateStatus([](OnlineStatus& s) {
            s.shared = false;
            s.progress = 0;
            s.statusText = onlineText::verifying;
        });
        verifyAndPublish(copy, cleaned);
    });
}

void GameOnline::verifyAndPublish(const GameRun& run, const std::string& nickname)
{
    const std::uint32_t hash = runFingerprint(run);
    std::string ticket;
    // A ticket kept from an earlier attempt at the same run skips the replay and goes straight to
    // the finish request. The empty test matters because the hash stays behind when the ticket is
    // cleared. Both fields are used by the worker alone and need no lock.
    if (hash == cachedRunHash && !cachedTicket.empty()) {
        ticket = cachedTicket;
    } else {
        const Json::Value start = checkResponse(request("/v1/start", writeRequestBody(startBody(run))), gameId);
        // The service must echo the seed and use the same limits as this client: 216000 frames at
        // 60 per second are 3600 seconds, the highest time parseWorldEntry accepts.
        if (!isIntInRange(start["protocol"], 1, 1) || !isUIntEqual(start["seed"], run.seed) ||
            !isIntInRange(start["chunkFrames"], 1920, 1920) || !isIntInRange(start["framesPerSecond"], 60, 60) ||
            !isIntInRange(start["maxFrames"], 216000, 216000))
            throwOnlineError(onlineText::needsUpdate);
        ticket = checkTicket(start["ticket"]);

        GameRun replay(kind, run.seed);
        replay.recording = false;
        const std::vector<std::uint8_t>& log = run.inputLog;
        for (std::size_t pos = 0; pos < log.size();) {
            if (stopRequested.load())
                return;
            const std::size_t end = chunkEnd(log, pos);
            if (end == pos)
                throwOnlineError(onlineText::invalidRecording);
            // The replay advances through the chunk before the request is built, so the score and
            // level sent are those at the chunk's end.
            for (std::size_t at = pos; at < end; at += 3) {
                const auto argument = static_cast<std::uint16_t>(log[at + 1] | (log[at + 2] << 8));
                if (!replay.apply(log[at], argument))
                    throwOnlineError(onlineText::incompleteRecording);
            }

            Json::Value body(Json::objectValue);
            body["inputs"] = base64Encode(log.data() + pos, end - pos);
            body["level"] = replay.runLevel();
            body["score"] = replay.runScore();
            body["ticket"] = ticket;

            // Runs of more than 86400 frames, 24 minutes at 60 per second, wait before each
            // checkpoint, including the first.
            if (run.frames > pauseAfterFrames) {
                for (int step = 0; step < pauseSteps; ++step) {
                    if (stopRequested.load())
                        return;
                    std::this_thread::sleep_for(pauseStep);
                }
                if (stopRequested.load())
                    return;
            }

            const Json::Value reply = checkResponse(request("/v1/checkpoint", writeRequestBody(body)), gameId);
            const Json::Value& terminal = reply["terminal"];
            // The service reports its own state after the chunk, and a difference in frames,
            // score, level or ending stops the share at that chunk. The type of terminal is tested
            // before its value is read.
            if (!isUIntEqual(reply["frames"], replay.frames) ||
                !isIntInRange(reply["score"], replay.runScore(), replay.runScore()) ||
                !isIntInRange(reply["level"], replay.runLevel(), replay.runLevel()) || !terminal.isBool() ||
                terminal.asBool() != endsRunOrLevel(replay))
                throwOnlineError(onlineText::serverMismatch);
            ticket = checkTicket(reply["ticket"]);

            // With 5760 of 17280 bytes done this gives 33. It reaches 100 after the last
            // checkpoint, before the finish request, so 100 does not mean shared.
            const auto progress = static_cast<std::uint32_t>(static_cast<std::uint64_t>(end) * 100 / log.size());
            updateStatus([&](OnlineStatus& s) { s.progress = progress; });
            pos = end;
        }

        // The service agreed with the replay; this ties the replay to the result the player saw.
        // It comes before the caching, so a ticket is kept for a matching run alone.
        if (replay.runScore() != run.runScore() || replay.runLevel() != run.runLevel() ||
            replay.frames != run.frames || !endsRunOrLevel(replay))
            throwOnlineError(onlineText::resultMismatch);
        cachedTicket = ticket;
        cachedRunHash = hash;
    }

    if (stopRequested.load())
        return;
    Json::Value finish(Json::objectValue);
    finish["nick"] = nickname;
    finish["ticket"] = ticket;
    const Json::Value reply = checkResponse(request("/v1/finish", writeRequestBody(finish)), gameId);
    const Json::Value& ok = reply["ok"];
    if (!ok.isBool() || !ok.asBool())
        throwOnlineError(onlineText::notConfirmed);
    const WorldEntry entry = parseWorldEntry(reply["entry"]);
    if (entry.score != run.runScore() || entry.level != run.runLevel())
        throwOnlineError(onlineText::notConfirmed);

    updateStatus([&](OnlineStatus& s) {
        s.shared = true;
        s.sharedHash = hash;
        s.progress = 100;
        s.statusText = onlineText::publishedAs + entry.nick;
    });
    // The ticket is spent once the score is published; had the finish failed, it would remain for
    // another attempt.
    cachedTicket.clear();

    // A failed refresh is caught here because runJob would overwrite the "Published as" text with
    // the error, although the score is online.
    try {
        loadWorld();
    } catch (const std::exception& error) {
        const std::string message = error.what();
        updateStatus([&](OnlineStatus& s) { s.worldText = message; });
    }
}

} // namespace bwk::arcade
