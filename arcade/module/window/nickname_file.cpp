// The game window's nickname file: one line beside the top-10 file, replaced
// through a temporary file without a lock.
#include "game_window.h"

#include "score_store.h"

#include "bwk/arcade/nickname.h"

#include <filesystem>

using namespace bwk::arcade;

namespace {

std::filesystem::path nicknameFile(const std::wstring& scoresPath, std::int32_t kind)
{
    return std::filesystem::path(folderOf(scoresPath)) / gameFiles(kind).player;
}

} // namespace

void GameWindow::loadPlayerName()
{
    // Without the game's folder there is no file of ours to read.
    if (scoresPath.empty())
        return;
    try {
        if (std::optional<std::string> name = loadNicknameFile(nicknameFile(scoresPath, kind)))
            nickname = std::move(*name);
    } catch (...) {
    }
}

bool GameWindow::saveNickname()
{
    if (nicknameEdit == nullptr || !IsWindow(nicknameEdit) || !IsWindowVisible(nicknameEdit))
        return false;
    try {
        wchar_t text[128] = {};
        const int length = GetWindowTextW(nicknameEdit, text, 128);
        const std::u16string units(text, text + (length > 0 ? length : 0));
        std::string utf8;
        // A text with an unpaired surrogate has no UTF-8 form: the nickname
        // and its file stay as they are.
        if (!utf16ToUtf8(units, utf8))
            return false;
        nickname = sanitizeNickname(utf8);
        if (scoresPath.empty())
            return false;
        std::filesystem::create_directories(folderOf(scoresPath));
        return replaceFile(nicknameFile(scoresPath, kind).wstring(), formatNicknameFile(nickname),
                           reinterpret_cast<std::uintptr_t>(this)) == ReplaceResult::replaced;
    } catch (...) {
        return false;
    }
}
