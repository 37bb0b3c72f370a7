/*
 * Builds game windows frozen in named states for the painting tests. A scene is looked up by name
 * in a fixed table, and makeSceneWindow gives a new window a fixed seed and hands it to the
 * scene's prepare function. Most preparers drive the run through recordAndApply, while others
 * write the run or window fields directly to reach a state quickly. The helpers build on each
 * other: the paused scenes extend the playing ones, and the lander endings share one drop routine.
 */
#include "render_scenes.h"

#include "test_support.h"

#include <map>
#include <stdexcept>

using namespace bwk::arcade;

namespace {

// Card indices by face.
std::map<std::uint32_t, std::vector<std::int32_t>> cardsByFace(const MemoryState& memory)
{
    // Faces come out in ascending order and each face's card indices too, so the same deal yields
    // the same picks.
    std::map<std::uint32_t, std::vector<std::int32_t>> faces;
    for (std::size_t i = 0; i < memory.faces.size(); ++i)
        faces[memory.faces[i]].push_back(static_cast<std::int32_t>(i));
    return faces;
}

// The card must not be negative: the cast would turn -1 into 65535.
void pick(GameWindow& window, std::int32_t card)
{
    window.run.recordAndApply(command::pick, static_cast<std::uint16_t>(card));
}

void matchPairs(GameWindow& window, int pairs)
{
    // The map is a snapshot taken before the first pick, so the picks cannot disturb the loop. It
    // starts at the lowest face each time, so a second call on the same board would pick the same
    // pairs again.
    for (const auto& [face, cards] : cardsByFace(window.run.memory)) {
        if (pairs-- == 0)
            break;
        pick(window, cards[0]);
        pick(window, cards[1]);
    }
}

// Misses with two unmatched cards of different faces until the board is lost.
void missUntilOver(GameWindow& window)
{
    // Needs unmatched cards of at least two faces, otherwise second stays -1. With unmatched faces
    // 3, 3, 5 at indices 0 to 2, first is 0 and second is 2.
    while (window.gameStatus() == 1) {
        const MemoryState& m = window.run.memory;
        std::int32_t first = -1;
        std::int32_t second = -1;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(m.faces.size()) && second < 0; ++i) {
            if (m.matched[static_cast<std::size_t>(i)])
                continue;
            if (first < 0)
                first = i;
            else if (m.faces[static_cast<std::size_t>(i)] != m.faces[static_cast<std::size_t>(first)])
                second = i;
        }
        pick(window, first);
        pick(window, second);
        // The missed pair stays open until enough frames have passed. Waiting for secondPick to
        // clear lets the next two picks start a new turn; the status test ends the wait if the run
        // is lost.
        while (window.gameStatus() == 1 && window.run.memory.secondPick != -1)
            advanceFrames(window, 1);
    }
}

void memoryPlaying(GameWindow& window)
{
    startMemoryPastPreview(window);
    const auto faces = cardsByFace(window.run.memory);
    // This takes the lowest face, so the highest face used below is still unmatched as long as the
    // board has two faces or more.
    matchPairs(window, 1);
    // One card open as the first pick, the cursor on it, the mouse over a hidden card.
    pick(window, faces.rbegin()->second[0]);
    window.hoverId = faces.rbegin()->second[1];
    advanceFrames(window, 10);
}

void memoryPreview(GameWindow& window)
{
    window.run.recordAndApply(command::start, 0);
    // Well short of the 180 frames that startMemoryPastPreview plays, so the cards are still being
    // shown.
    advanceFrames(window, 30);
}

void memoryPaused(GameWindow& window)
{
    memoryPlaying(window);
    window.pauseAndRelease();
}

void memoryLevelComplete(GameWindow& window)
{
    startMemoryPastPreview(window);
    // Eight pairs are the whole 16-card first board.
    matchPairs(window, 8);
}

void memoryGameOver(GameWindow& window)
{
    startMemoryPastPreview(window);
    missUntilOver(window);
}

void memoryRunOver(GameWindow& window)
{
    startMemoryPastPreview(window);
    // Two matches before the misses set this apart from memoryGameOver: the status line then asks
    // for a nickname instead of telling the player to complete a level.
    matchPairs(window, 2);
    missUntilOver(window);
    window.nickname = "Zo\xc3\xab";
}

void memoryLargest(GameWindow& window)
{
    MemoryState& m = window.run.memory;
    // Level and deal are set directly, bypassing recordAndApply; the later frames and picks go
    // through it.
    m.level = 11;
    m.dealBoard(0x5eed, 1);
    advanceFrames(window, 120);
    matchPairs(window, 5);
    pick(window, 35);
}

// Drops the craft onto the ground from just above it, at the given x, at
// the given vertical speed; the core's touchdown rules decide the outcome.
void dropLander(GameWindow& window, double x, double vy)
{
    LanderState& l = window.run.lander;
    l.status = 1;
    l.x = x;
    l.y = LanderState::landedY - 3.0;
    l.vx = 0.0;
    l.vy = vy;
    l.angle = 0.0;
    l.left = l.right = l.thrust = false;
    // Single frames let the loop stop as soon as the status leaves 1; the limit of 120 keeps it
    // from running forever.
    for (int frame = 0; frame < 120 && window.gameStatus() == 1; ++frame)
        advanceFrames(window, 1);
}

void landerFlight(GameWindow& window)
{
    window.run.recordAndApply(command::start, 0);
    advanceFrames(window, 40);
    window.run.recordAndApply(command::controls, 4 | 2);
    advanceFrames(window, 25);
}

void landerPaused(GameWindow& window)
{
    landerFlight(window);
    window.pauseAndRelease();
}

// Starts the run on a mission with a banked score and drops the craft onto
// the pad or onto the rough ground left of it.
void touchDown(GameWindow& window, std::int32_t mission, std::int32_t score, bool onPad, double vy)
{
    LanderState& l = window.run.lander;
    window.run.recordAndApply(command::start, 0);
    // The setup follows the start command so that the chosen mission replaces the started one, and
    // precedes the score and padX, which must belong to that mission.
    l.setupMission(mission, 1, false);
    l.score = l.bankedScore = score;
    dropLander(window, onPad ? l.mission().padX : 250.0, vy);
}

void landerLanded(GameWindow& window)
{
    touchDown(window, 0, 0, true, 5.0);
}

void landerCrashed(GameWindow& window)
{
    touchDown(window, 0, 0, false, 80.0);
}

void landerRunOver(GameWindow& window)
{
    // Same crash as landerCrashed, but the banked 2345 points leave a result to rank.
    touchDown(window, 2, 2345, false, 80.0);
}

void landerAllComplete(GameWindow& window)
{
    touchDown(window, 5, 9100, true, 4.0);
}

void localBoard(GameWindow& window)
{
    window.localScores = fullLocalList();
    window.boardsView = true;
}

void emptyLocalBoard(GameWindow& window)
{
    window.boardsView = true;
}

void worldBoard(GameWindow& window)
{
    OnlineStatus status;
    const char* nicks[] = {"ASTRA", "bo", "Chlo\xc3\xa9", "D-4.x_y", "ELEVEN CHARS", "f", "Gus", "H", "Ida", "Jo"};
    // The modulo keeps the day to one digit after the fixed 0: i = 8 gives 09, and i = 9 wraps to
    // 01.
    for (int i = 0; i < 10; ++i)
        status.world.push_back(WorldEntry{nicks[i], "2026-12-0" + std::to_string(i % 9 + 1), 9000 - 700 * i, 10 - i,
                                          60 + i});
    status.worldText = "Verified list loaded.";
    GameOnlineTestAccess::setStatus(window.online, status);
    window.boardsView = true;
    window.worldTab = true;
}

void emptyWorldBoard(GameWindow& window)
{
    window.boardsView = true;
    window.worldTab = true;
}

void nothing(GameWindow&) {}

} // namespace

void advanceFrames(GameWindow& window, std::uint16_t frames)
{
    window.run.recordAndApply(command::advance, frames);
}

void startMemoryPastPreview(GameWindow& window)
{
    window.run.recordAndApply(command::start, 0);
    advanceFrames(window, 180);
}

std::vector<ScoreEntry> fullLocalList()
{
    std::vector<ScoreEntry> entries;
    const char* nicks[] = {"PLAYER", "WWWWWWWWWWWWWWWW", "Zo\xc3\xab", "Kai", "M_2", "Nia", "O.", "Pit", "Q", "Rae"};
    // Scores fall from 12000 to 3000, already in ranking order, and the run ids are distinct.
    for (int i = 0; i < 10; ++i)
        entries.push_back(ScoreEntry{12000 - 1000 * i, 12 - i, "2026-11-" + std::to_string(10 + i), "run-" + std::to_string(i),
                                     nicks[i]});
    return entries;
}

const std::vector<RenderScene>& renderScenes()
{
    // Built on the first call and kept until exit, so references into it stay valid. Names must be
    // unique, also after '-' becomes '_', since they form PNG file names and test names. The
    // number is the game: 0 memory, 1 lander.
    static const std::vector<RenderScene> scenes{
        {"memory-idle", 0, nothing},
        {"memory-preview", 0, memoryPreview},
        {"memory-playing", 0, memoryPlaying},
        {"memory-paused", 0, memoryPaused},
        {"memory-level-complete", 0, memoryLevelComplete},
        {"memory-game-over", 0, memoryGameOver},
        {"memory-run-over", 0, memoryRunOver},
        {"memory-largest", 0, memoryLargest},
        {"memory-boards-local", 0, localBoard},
        {"memory-boards-local-empty", 0, emptyLocalBoard},
        {"memory-boards-world", 0, worldBoard},
        {"memory-boards-world-empty", 0, emptyWorldBoard},
        {"lander-idle", 1, nothing},
        {"lander-flight", 1, landerFlight},
        {"lander-paused", 1, landerPaused},
        {"lander-landed", 1, landerLanded},
        {"lander-crashed", 1, landerCrashed},
        {"lander-run-over", 1, landerRunOver},
        {"lander-all-complete", 1, landerAllComplete},
        {"lander-boards-local", 1, localBoard},
        {"lander-boards-local-empty", 1, emptyLocalBoard},
        {"lander-boards-world", 1, worldBoard},
        {"lander-boards-world-empty", 1, emptyWorldBoard},
    };
    return scenes;
}

const RenderScene& renderScene(const std::string& name)
{
    for (const RenderScene& scene : renderScenes()) {
        if (name == scene.name)
            return scene;
    }
    // A misspelt name stops the test here instead of painting some other scene.
    throw std::invalid_argument("no scene " + name);
}

std::unique_ptr<GameWindow> makeSceneWindow(const RenderScene& scene)
{
    auto window = std::make_unique<GameWindow>(scene.kind, TransportHook{});
    // The fixed seed makes each scene repeatable. The reset must come before prepare, or it would
    // discard the state just built.
    window->run.reset(0x5eed1234u, false);
    scene.prepare(*window);
    return window;
}
