// The game window's local top 10: loaded from the game's file, and saved
// under the game's named mutex through a temporary file (score_store.h).
#include "game_window.h"

#include "score_store.h"

#include <filesystem>

using namespace bwk::arcade;

void GameWindow::loadLocalScores()
{
    try {
        const GameFiles& files = gameFiles(kind);
        if (scoresPath.empty()) {
            const std::wstring base = localAppData ? localAppData() : localAppDataFolder();
            if (base.empty())
                return;
            scoresPath = (std::filesystem::path(gameFolder(base, kind)) / files.scores).wstring();
            loadPlayerName();
        }
        localScores = loadTopTen(scoresPath, std::filesystem::path(folderOf(scoresPath)) / files.legacyScores);
    } catch (...) {
    }
}

void GameWindow::saveLocalScore()
{
    if (savedLocal || !isRunOver())
        return;
    SaveResult result = SaveResult::failed;
    try {
        result = saveIntoTopTen(
            kind, run.runScore(), localScores,
            [this] {
                loadLocalScores();
                return scoresPath;
            },
            [this] {
                // After the reload: the first load that finds the folder
                // also reads the nickname file.
                ScoreEntry entry;
                entry.score = run.runScore();
                entry.level = run.runLevel();
                entry.date = localDate();
                entry.runId = runId;
                entry.nickname = nickname;
                return entry;
            },
            reinterpret_cast<std::uintptr_t>(this));
    } catch (...) {
    }
    if (result != SaveResult::noScore)
        savedLocal = result == SaveResult::saved;
    statusText = saveStatusText(result);
}
