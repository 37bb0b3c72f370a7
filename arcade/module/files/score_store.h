// The Windows side of a game's local files: the game's folder in the local
// application data, the named mutex of its top 10, and files replaced in one
// step through a temporary file beside them. The game window and the
// arcade-scores tool save through saveIntoTopTen.
#pragma once

#include "bwk/arcade/top_ten.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bwk::arcade {

struct GameFiles {
    const wchar_t* folder;       // under "Brasswick"
    const wchar_t* scores;       // the current top-10 file
    const wchar_t* legacyScores; // read only when there is no current file
    const wchar_t* player;       // the nickname file
    const wchar_t* mutex;        // held while the top-10 file is rewritten
};
// Kind 1 is the lander game, any other kind the memory game.
const GameFiles& gameFiles(std::int32_t kind);

// The known folder FOLDERID_LocalAppData; empty when there is none.
std::wstring localAppDataFolder();
// localAppData\Brasswick\<the game's folder>.
std::wstring gameFolder(const std::wstring& localAppData, std::int32_t kind);
// The folder part of a file path.
std::wstring folderOf(const std::wstring& file);

enum class ReplaceResult { replaced, writeFailed, moveFailed };
// Writes the content to the owner's temporary file beside the target (the
// target's name, ".", the process number, ".", the owner, ".tmp") and moves
// it over the target (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). After a
// failed write the temporary file stays; after a failed move it is deleted.
ReplaceResult replaceFile(const std::wstring& target, std::string_view content, std::uintptr_t owner);

// The local date, "YYYY-MM-DD".
std::string localDate();

enum class SaveResult { saved, noScore, noLock, busy, failed };
// The status line for a save's result.
const wchar_t* saveStatusText(SaveResult result);

// Puts a run's entry into the game's top 10: refuses a score below 1; takes
// the game's named mutex (250 ms at most; an abandoned one counts as taken);
// under it reloads the list (reload refills it and returns the file's path,
// empty when there is none), then builds the entry (after the reload, which
// may have read the nickname), merges, sorts, cuts, writes the temporary file
// and replaces the file. The list holds the merged list from the merge on,
// whatever follows. Never throws.
SaveResult saveIntoTopTen(std::int32_t kind, std::int32_t score, std::vector<ScoreEntry>& list,
                          const std::function<std::wstring()>& reload, const std::function<ScoreEntry()>& entry,
                          std::uintptr_t owner);

} // namespace bwk::arcade
