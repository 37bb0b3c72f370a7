// Game window states for the painting tests: every scene of both games,
// reached through the run's own commands where the rules allow it, and by
// placing the craft over the terrain where a real flight would take long.
#pragma once

#include "game_window.h"

#include <memory>
#include <string>
#include <vector>

struct RenderScene {
    const char* name;
    std::int32_t kind;
    void (*prepare)(GameWindow& window);
};

// Every scene of both games, named "<game>-<scene>".
const std::vector<RenderScene>& renderScenes();
const RenderScene& renderScene(const std::string& name);
// A game window object of the scene (not shown), in the scene's state.
std::unique_ptr<GameWindow> makeSceneWindow(const RenderScene& scene);

// Memory: start, and play past the preview.
void startMemoryPastPreview(GameWindow& window);
// Advances the run by whole frames through its recording path.
void advanceFrames(GameWindow& window, std::uint16_t frames);
// Ten local entries, the second with a nickname wider than its column.
std::vector<bwk::arcade::ScoreEntry> fullLocalList();
