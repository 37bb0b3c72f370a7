/*
 * Saves a run into a game's top 10 and supplies the folders, the date and the status text that go
 * with it. saveIntoTopTen holds the game's mutex from before the reload until after the
 * replacement, so no other holder can change the file between the two. New content is written out
 * in full to a temporary file first, so a failed write leaves the old scores untouched. Reading
 * the list and building the entry are the caller's callbacks, and both run while the mutex is
 * held.
 */
#include "score_store.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>

namespace bwk::arcade {
namespace {

constexpr GameFiles memoryFiles{L"Nuvoma", L"memory-scores-v3.txt", L"memory-scores-v2.txt", L"memory-player.txt",
                                L"Local\\BWK_PastimoMemory_Scores_v2"};
constexpr GameFiles landerFiles{L"Nuvoma2", L"lander-scores-v3.txt", L"lander-scores-v2.txt", L"lander-player.txt",
                                L"Local\\BWK_PastimoLander_Scores_v2"};
constexpr DWORD lockWaitMs = 250;

// The game's named mutex, owned for the life of this object when acquired.
class ScoresLock {
public:
    // Ownership is not requested here, because Windows ignores that request when the mutex already
    // exists; acquire takes it in either case.
    explicit ScoresLock(const wchar_t* name) : handle(CreateMutexW(nullptr, FALSE, name)) {}
    ~ScoresLock()
    {
        // Only the owning thread may release a mutex, so this is skipped after a timeout, and the
        // object must be destroyed on the thread that called acquire.
        if (owned)
            ReleaseMutex(handle);
        if (handle != nullptr)
            CloseHandle(handle);
    }
    // A copy would release and close the same handle a second time.
    ScoresLock(const ScoresLock&) = delete;
    ScoresLock& operator=(const ScoresLock&) = delete;

    bool opened() const { return handle != nullptr; }
    bool acquire()
    {
        const DWORD wait = WaitForSingleObject(handle, lockWaitMs);
        // Windows also hands an abandoned mutex to the waiter, so it must be recorded as owned or
        // the destructor would not release it.
        owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        return owned;
    }

private:
    HANDLE handle;
    bool owned = false;
};

// The process number and the owner keep two windows, in one process or in two, from writing the
// same temporary file. Process 4120 and owner 77 append ".4120.77.tmp" to the target.
std::wstring temporaryPath(const std::wstring& target, std::uintptr_t owner)
{
    return target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(static_cast<unsigned long long>(owner)) + L".tmp";
}

// Creates or truncates the file and writes the content; false when opening,
// writing or closing fails.
bool writeWhole(const std::wstring& path, std::string_view content)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                       written == content.size();
    // CloseHandle stands first so that the handle is closed even when the write failed.
    return CloseHandle(file) && wrote;
}

} // namespace

const GameFiles& gameFiles(std::int32_t kind)
{
    return kind == 1 ? landerFiles : memoryFiles;
}

std::wstring localAppDataFolder()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
    std::wstring folder;
    if (SUCCEEDED(result) && path != nullptr)
        folder = path;
    // The buffer has to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return folder;
}

std::wstring gameFolder(const std::wstring& localAppData, std::int32_t kind)
{
    return (std::filesystem::path(localAppData) / L"Brasswick" / gameFiles(kind).folder).wstring();
}

std::wstring folderOf(const std::wstring& file)
{
    return std::filesystem::path(file).parent_path().wstring();
}

ReplaceResult replaceFile(const std::wstring& target, std::string_view content, std::uintptr_t owner)
{
    const std::wstring temporary = temporaryPath(target, owner);
    if (!writeWhole(temporary, content))
        return ReplaceResult::writeFailed;
    // The temporary file lies in the target's own folder, so the move is a rename within one
    // volume.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return ReplaceResult::moveFailed;
    }
    return ReplaceResult::replaced;
}

std::string localDate()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return formatDate(now.wYear, now.wMonth, now.wDay);
}

const wchar_t* saveStatusText(SaveResult result)
{
    switch (result) {
    case SaveResult::saved:
        return L"Saved to local TOP 10. You can also share your result online.";
    case SaveResult::noScore:
        return L"Complete a level to earn points for the ranking.";
    case SaveResult::noLock:
        return L"Could not open local scores. Please try again.";
    case SaveResult::busy:
        return L"Scores are busy. Your game is still available.";
    case SaveResult::failed:
        // Shares the text after the switch, which also answers for a value outside the
        // enumeration.
        break;
    }
    return L"Could not save local scores.";
}

SaveResult saveIntoTopTen(std::int32_t kind, std::int32_t score, std::vector<ScoreEntry>& list,
                          const std::function<std::wstring()>& reload, const std::function<ScoreEntry()>& entry,
                          std::uintptr_t owner)
{
    if (score < 1)
        return SaveResult::noScore;
    // Declared outside the try block, so the mutex is still held while a failure is handled and is
    // released on return.
    ScoresLock lock(gameFiles(kind).mutex);
    if (!lock.opened())
        return SaveResult::noLock;
    if (!lock.acquire())
        return SaveResult::busy;
    // Any failure under the lock (no folder, file system, allocation) is
    // the one "could not save".
    try {
        const std::wstring path = reload();
        if (path.empty())
            return SaveResult::failed;
        mergeIntoTopTen(list, entry());
        // An existing folder is no error here; a real failure throws and ends in the handler
        // below.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return replaceFile(path, formatTopTen(list), owner) == ReplaceResult::replaced ? SaveResult::saved
                                                                                       : SaveResult::failed;
    } catch (...) {
        return SaveResult::failed;
    }
}

} // namespace bwk::arcade
