// The local top-10 and nickname files with the real Windows code under Wine:
// the nickname rule with GetStringTypeW; the real arcade-scores.exe run as
// child processes (its verbs byte for byte, many saves at once, a lock held
// past 250 ms or abandoned by a killed holder, saves killed at random
// moments); and the game window's SAVE LOCAL, SHARE ONLINE and nickname
// field on real files in the prefix.
#include "test_support.h"

#include "button_rects.h"
#include "shared/child_process.h"
#include "shared/hex.h"
#include "shared/nickname_cases.h"

#include "bwk/arcade/nickname.h"
#include "bwk/arcade/top_ten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace {

using bwk::arcade::parseTopTen;

// The expected texts are written out here instead of being taken from the program, so a changed
// wording fails the tests. The tool prints a text followed by one line feed; the window holds it
// in statusText, without one.
const std::string savedText = "Saved to local TOP 10. You can also share your result online.";
const std::string busyText = "Scores are busy. Your game is still available.";
const std::string failedText = "Could not save local scores.";
// The two games lock separately: a save with kind 0 takes this mutex, one with kind 1 takes the
// next. "Local\" keeps the names within the session, so the test, its children and a game window
// of one session meet on the same object.
const wchar_t* const memoryMutex = L"Local\\BWK_PastimoMemory_Scores_v2";
const wchar_t* const landerMutex = L"Local\\BWK_PastimoLander_Scores_v2";

// The moves of files that this process asks for while a watch lives (the
// program's MoveFileExW import, linked with --wrap=__imp_MoveFileExW).
struct FileMove {
    std::wstring from;
    std::wstring to;
    DWORD flags;
};

} // namespace

extern "C" {
// With --wrap the linker sends references to __imp_MoveFileExW to the __wrap_ name and keeps the
// original under the __real_ name. An __imp_ symbol is the import slot, a pointer to the function,
// which is why both are declared as pointers and not as functions.
extern decltype(&MoveFileExW) __real___imp_MoveFileExW;
}

namespace {

// Null while no watch lives. There is one slot, so a second MoveWatch would take over the
// recording and its end would clear the slot for both; watches are used one at a time.
std::vector<FileMove>* watchedMoves = nullptr;

// Records the request before passing it on, so a move that fails is listed too. The real call
// comes last and its result is returned directly, so the caller sees its return value and last
// error untouched.
BOOL WINAPI watchedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (watchedMoves != nullptr)
        watchedMoves->push_back({from != nullptr ? from : L"", to != nullptr ? to : L"", flags});
    return __real___imp_MoveFileExW(from, to, flags);
}

} // namespace

extern "C" {
extern decltype(&MoveFileExW) __wrap___imp_MoveFileExW;
// A function's address is a constant initializer, so the slot is filled before any constructor of
// a global object could move a file. The C linkage gives the symbol the unmangled name that the
// linker option looks for.
decltype(&MoveFileExW) __wrap___imp_MoveFileExW = watchedMoveFileExW;
}

namespace {

// Lists the moves made through this program's own import, which covers a window in this process
// but not the moves of child processes. It cannot be copied because the global slot holds the
// address of this object's list, and the end of a copy would clear that slot.
class MoveWatch {
public:
    MoveWatch() { watchedMoves = &moves; }
    ~MoveWatch() { watchedMoves = nullptr; }
    MoveWatch(const MoveWatch&) = delete;
    MoveWatch& operator=(const MoveWatch&) = delete;
    std::vector<FileMove> moves;
};

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end()); // the status texts are ASCII
}

std::wstring join(const std::wstring& folder, const std::wstring& name)
{
    // The path's operator/ puts in the separator; a name that is itself absolute would replace the
    // folder.
    return (std::filesystem::path(folder) / name).wstring();
}

//==============================================================================
using test::ChildProcess;

// A child process's standard output and error in a file (and its standard
// input from one).
test::ChildOptions inFiles(const std::wstring& output, const std::wstring& input = {}, bool suspended = false)
{
    // A suspended child runs nothing until resume(), which lets a test create many processes first
    // and then start them close together.
    test::ChildOptions options;
    options.output = output;
    options.input = input;
    options.suspended = suspended;
    return options;
}

// Bounds a child that hangs, so a test fails instead of blocking for good. It costs nothing in a
// normal run, because the waits return as soon as the child ends.
constexpr DWORD childTimeoutMs = 60000;

// The exit code starts as STILL_ACTIVE, which is 259, so a tool that could not be started does not
// pass for one that ended with 0.
struct ToolRun {
    DWORD exitCode = STILL_ACTIVE;
    std::string output;
};

// Runs the real arcade-scores.exe to its end.
ToolRun runScoresTool(const std::wstring& scratch, const std::vector<std::wstring>& args, const std::string& input = "")
{
    // The running number gives each call files of its own within the scratch folder: the first
    // call uses tool-out-1.txt and tool-in-1.txt, so a later run in the same test does not
    // overwrite what an earlier one wrote.
    static std::atomic<int> count{0};
    const std::wstring tag = std::to_wstring(++count);
    const std::wstring out = join(scratch, L"tool-out-" + tag + L".txt");
    const std::wstring in = join(scratch, L"tool-in-" + tag + L".txt");
    writeFileBytes(in, input);
    ToolRun run;
    {
        // The inner block ends the child object before its output file is read.
        ChildProcess child(windowsPath(ARCADE_SCORES_PATH), args, inFiles(out, in));
        EXPECT_TRUE(child.started()) << child.describe();
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // ToolRun. The failure is noted with EXPECT and the empty run goes back to the caller.
        if (!child.started())
            return run;
        EXPECT_TRUE(child.wait(childTimeoutMs)) << child.describe();
        run.exitCode = child.exitCode();
    }
    run.output = fileBytes(out);
    return run;
}

// Builds the arguments in the order the tool reads them: verb, file, kind, score, level, run id,
// nickname. The nickname goes as the hex of its bytes, "A" as 41, so spaces, quotes and non-ASCII
// bytes pass the command line unchanged. The run id is widened byte by byte, which is right for
// ASCII ids.
std::vector<std::wstring> saveArgs(const std::wstring& file, int kind, std::int32_t score, std::int32_t level,
                                   const std::string& runId, const std::string& nickname)
{
    return {L"save", file, std::to_wstring(kind), std::to_wstring(score), std::to_wstring(level),
            std::wstring(runId.begin(), runId.end()), [&] {
                const std::string h = hexOf(nickname);
                return std::wstring(h.begin(), h.end());
            }()};
}

// The lock-holder fixture owning a named mutex until released or killed,
// or, given a time, until it lets go on its own after that long.
class HeldLock {
public:
    HeldLock(const std::wstring& scratch, const wchar_t* mutexName, DWORD letGoAfterMs = 0)
    {
        // The process id and the running number keep the event names apart when several test
        // processes, or several locks in one test, exist at once.
        static std::atomic<int> count{0};
        const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
        const std::wstring ownedName = L"Local\\nuvoma-test-owned-" + tag;
        const std::wstring releaseName = L"Local\\nuvoma-test-release-" + tag;
        // Both events exist under their names before the holder starts, so it can find them. They
        // are manual-reset and start unset: once set they stay set, so released() can look at the
        // release event many times without using it up.
        ownedEvent = CreateEventW(nullptr, TRUE, FALSE, ownedName.c_str());
        releaseEvent = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
        std::vector<std::wstring> args{mutexName, ownedName, releaseName};
        if (letGoAfterMs > 0)
            args.push_back(std::to_wstring(letGoAfterMs));
        holder = std::make_unique<ChildProcess>(windowsPath(LOCK_HOLDER_PATH), args,
                                                inFiles(join(scratch, L"holder-" + tag + L".txt")));
        // Waits until the holder reports that it has the mutex; without this a test could run its
        // save before the lock is taken. If the holder does not start or does not report in time,
        // owned stays false, and the tests assert on it before going on.
        owned = holder->started() && WaitForSingleObject(ownedEvent, childTimeoutMs) == WAIT_OBJECT_0;
    }
    ~HeldLock()
    {
        // The holder is told to let go and waited for while the events are still open. This also
        // works after an explicit release(), since setting an event that is set already changes
        // nothing.
        release();
        CloseHandle(ownedEvent);
        CloseHandle(releaseEvent);
    }

    void release()
    {
        // Waits for the holder's process to end, not just for the signal, so the mutex is no
        // longer held when this returns.
        SetEvent(releaseEvent);
        if (holder && holder->started())
            holder->wait(childTimeoutMs);
    }
    // Ends the holder without setting the release event. The process dies while its thread owns
    // the mutex, which is what makes Windows mark the mutex as abandoned.
    void kill()
    {
        if (holder && holder->started())
            holder->kill();
    }
    // The holder has let go (or been told to).
    bool released() const { return WaitForSingleObject(releaseEvent, 0) == WAIT_OBJECT_0; }

    // True once the holder has reported ownership. It is not cleared by release() or kill(), so it
    // tells how the lock began and not whether it is still held.
    bool owned = false;

private:
    HANDLE ownedEvent = nullptr;
    HANDLE releaseEvent = nullptr;
    std::unique_ptr<ChildProcess> holder;
};

// A handle of this process on a named mutex, opened without taking it.
class KeptMutex {
public:
    // CreateMutexW opens the mutex if the name exists and creates it otherwise. FALSE asks for no
    // ownership, so the object lives on through this handle while others take it and give it back.
    explicit KeptMutex(const wchar_t* name) : handle(CreateMutexW(nullptr, FALSE, name)) {}
    ~KeptMutex()
    {
        // A mutex may be released only by the thread that owns it, so this object must end on the
        // thread that called waitFor().
        if (taken)
            ReleaseMutex(handle);
        if (handle != nullptr)
            CloseHandle(handle);
    }
    KeptMutex(const KeptMutex&) = delete;
    KeptMutex& operator=(const KeptMutex&) = delete;

    bool opened() const { return handle != nullptr; }
    // The wait's result; the mutex is this process's until it ends.
    DWORD waitFor(DWORD milliseconds) const
    {
        const DWORD result = WaitForSingleObject(handle, milliseconds);
        // WAIT_ABANDONED hands over ownership just as WAIT_OBJECT_0 does, so both must lead to a
        // release; a timeout must not. Ownership counts up with each successful wait and the
        // destructor releases once, so a caller takes the mutex once. The flag is mutable because
        // the tests keep this object const.
        taken = taken || result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        return result;
    }

private:
    HANDLE handle;
    mutable bool taken = false;
};

// Gives each test a fresh folder and removes it afterwards, so files and locks' output from one
// test do not reach the next.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override { scratch = newScratchFolder(); }
    void TearDown() override { removeFolder(scratch); }
    std::wstring scratch;
    const std::string day = todayText(); // before any save of the test
};

// "score runId nickname" per entry, " | " between entries.
std::string describe(const std::vector<bwk::arcade::ScoreEntry>& list)
{
    // Level and date are left out, so a comparison through this text checks order, score, run id
    // and nickname: "900 new New | 5 old Old". Tests that care about the other two fields compare
    // the file's bytes instead.
    std::string out;
    for (const auto& e : list)
        out += (out.empty() ? "" : " | ") + std::to_string(e.score) + " " + e.runId + " " + e.nickname;
    return out;
}

} // namespace

//==============================================================================
class NicknameRuleUnderWine : public ::testing::TestWithParam<NicknameCase> {};

TEST_P(NicknameRuleUnderWine, KeepsWhatGetStringTypeCallsLettersAndDigits)
{
    EXPECT_EQ(bwk::arcade::sanitizeNickname(GetParam().input), GetParam().result);
}

// The generator's result becomes part of the test's name, so the names in the table must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, NicknameRuleUnderWine, ::testing::ValuesIn(nicknameCases),
                         [](const ::testing::TestParamInfo<NicknameCase>& info) { return std::string(info.param.name); });

TEST(PortableLetterOrDigit, AgreesWithGetStringTypeOnEveryUnit)
{
    std::string differences;
    int count = 0;
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end. Surrogates are included and judged as single units.
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const char16_t u = static_cast<char16_t>(unit);
        // The count goes up for each unit that differs, but only the first 20 are listed, which
        // keeps the message readable if a whole range disagrees. A unit is shown high byte first,
        // so U+00E9 appears as 00e9.
        if (bwk::arcade::isLetterOrDigit(u) != bwk::arcade::portableLetterOrDigit(u) && ++count <= 20)
            differences += " " + hexOf(std::string{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)});
    }
    EXPECT_EQ(count, 0) << "units:" << differences;
}

using ScoresToolUnderWine = ScratchTest;

TEST_F(ScoresToolUnderWine, NickAnswersTheWholeTableInHex)
{
    std::string input, expected;
    // The whole table goes through one process, one nickname per line. The answers must therefore
    // come in the order of the input, and a missing or extra line shifts the comparison and fails
    // it.
    for (const NicknameCase& c : nicknameCases) {
        input += hexOf(c.input) + "\n";
        expected += hexOf(c.result) + "\n";
    }
    const ToolRun run = runScoresTool(scratch, {L"nick"}, input);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, expected);
}

TEST_F(ScoresToolUnderWine, ReadPrintsTheLoadedEntriesWithLineFeeds)
{
    const std::wstring file = join(scratch, L"scores.txt");
    // The second entry has score 0 and is left out, though its level and date equal those of the
    // first, which is kept. The last nickname stands in the file as A\"B and comes out as 4142,
    // "AB": neither the backslash nor the quote survives.
    writeFileBytes(file, "BWK_ARCADE_V3\r\n"
                         "1500 4 2026-01-02 123-456 \"Zo\xC3\xAB\"\r\n"
                         "0 4 2026-01-02 dropped \"X\"\r\n"
                         "20 1 2026-01-03 7-8 \"A\\\"B\"\r\n");
    ToolRun run = runScoresTool(scratch, {L"read", file});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "1500\t4\t2026-01-02\t123-456\t5a6fc3ab\n"
                          "20\t1\t2026-01-03\t7-8\t4142\n");
    // A missing file counts as an empty list and not as an error, so the exit code is still 0.
    run = runScoresTool(scratch, {L"read", join(scratch, L"missing.txt")});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "");
}

//==============================================================================
// These take the games' named mutexes (ctest runs them one at a time).
using LocalFilesTool = ScratchTest;

TEST_F(LocalFilesTool, SaveAnswersWithTheWindowsStatusTexts)
{
    // The folder does not exist yet and its name holds a space and two non-ASCII characters. The
    // save must create it, and the path must come whole through the command line.
    const std::wstring file = join(join(scratch, L"new folder \u00E9\u4E2D"), L"memory-scores-v3.txt");
    // The nickname rule is applied by the save as well: the outer spaces and the asterisk go, so "
    // Zo*e " is stored as "Zoe".
    ToolRun run = runScoresTool(scratch, saveArgs(file, 0, 700, 2, "11-22", "  Zo*e "));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, savedText + "\n");
    EXPECT_EQ(savedFile(file, day), "BWK_ARCADE_V3\r\n700 2 " + day + " 11-22 \"Zoe\"\r\n");

    run = runScoresTool(scratch, saveArgs(file, 1, 0, 2, "33-44", "Max"));
    EXPECT_EQ(run.output, "Complete a level to earn points for the ranking.\n");
    // The target here is the scratch folder itself. A directory cannot be replaced by a file, so
    // the save reaches its last step and fails there.
    run = runScoresTool(scratch, saveArgs(scratch, 1, 5, 2, "33-44", "Max"));
    EXPECT_EQ(run.output, failedText + "\n");
    EXPECT_EQ(savedFile(file, day), "BWK_ARCADE_V3\r\n700 2 " + day + " 11-22 \"Zoe\"\r\n");

    // Four calls the tool must refuse with exit code 2: a kind other than 0 or 1, a run id with a
    // space, a run id of 65 characters, and a score that is not a number. An entry line separates
    // its fields with spaces, so a space inside the run id would shift the fields after it.
    for (const std::vector<std::wstring>& bad : {saveArgs(file, 2, 5, 1, "r", "A"), saveArgs(file, 0, 5, 1, "a b", "A"),
                                                 saveArgs(file, 0, 5, 1, std::string(65, 'r'), "A"),
                                                 std::vector<std::wstring>{L"save", file, L"0", L"x", L"1", L"r", L"41"}})
        EXPECT_EQ(runScoresTool(scratch, bad).exitCode, 2u);
}

TEST_F(LocalFilesTool, ManySimultaneousSavesLoseNoEntryOfTheTopTen)
{
    // More processes than the list has places, so if all of them save, two entries must drop out.
    constexpr int processes = 12;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::wstring file = join(scratch, L"round" + std::to_wstring(round) + L".txt");
        std::vector<std::unique_ptr<ChildProcess>> children;
        std::vector<std::int32_t> scores;
        for (int i = 0; i < processes; ++i) {
            // 7 and 12 have no common factor, so i * 7 modulo 12 takes each value from 0 to 11
            // once and the scores are distinct. In round 0 the first three are 1000, 1070 and
            // 1020. With equal scores the order would depend on which process came first.
            scores.push_back(1000 + ((i * 7 + round * 3) % processes) * 10);
            // Each child is created suspended, so the time it takes to create twelve processes
            // does not spread their saves out.
            children.push_back(std::make_unique<ChildProcess>(
                windowsPath(ARCADE_SCORES_PATH),
                saveArgs(file, 0, scores.back(), 1, "run-" + std::to_string(i), "P" + std::to_string(i)),
                inFiles(join(scratch, L"out" + std::to_wstring(round) + L"-" + std::to_wstring(i) + L".txt"), {},
                        true)));
            ASSERT_TRUE(children.back()->started()) << children.back()->describe();
        }
        for (auto& child : children)
            child->resume();
        std::vector<std::pair<std::int32_t, std::string>> saved;
        for (int i = 0; i < processes; ++i) {
            ASSERT_TRUE(children[i]->wait(childTimeoutMs)) << children[i]->describe();
            const std::string output =
                fileBytes(join(scratch, L"out" + std::to_wstring(round) + L"-" + std::to_wstring(i) + L".txt"));
            // A save that does not get the lock within its wait may answer busy, and how many do
            // depends on the machine. What matters is that a save which reported success is in the
            // list.
            EXPECT_TRUE(output == savedText + "\n" || output == busyText + "\n") << output;
            if (output == savedText + "\n")
                saved.emplace_back(scores[i], "run-" + std::to_string(i));
        }
        // If every save had been refused, the comparison below would have nothing to check.
        ASSERT_FALSE(saved.empty());
        RecordProperty("saved_round_" + std::to_string(round), static_cast<int>(saved.size()));
        // Works out the expected list independently of the program: the successful saves by
        // falling score, cut to ten.
        std::sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (saved.size() > 10)
            saved.resize(10);
        std::string expected;
        // The nickname is rebuilt from the run id: substr(4) drops "run-", so "run-7" gives "P7".
        for (const auto& [score, id] : saved)
            expected += (expected.empty() ? "" : " | ") + std::to_string(score) + " " + id + " P" + id.substr(4);
        // Equality in both directions: no successful save is lost, and no save that answered busy
        // has left an entry.
        EXPECT_EQ(describe(parseTopTen(fileBytes(file))), expected);
    }
}

TEST_F(LocalFilesTool, LockHeldPast250msRefusesTheSaveAndWritesNothing)
{
    const std::wstring file = join(scratch, L"memory-scores-v3.txt");
    // An entry is there beforehand, so the test can tell an untouched file from one that was
    // emptied or written anew.
    writeFileBytes(file, "BWK_ARCADE_V3\r\n5 1 2026-01-01 old \"Old\"\r\n");
    {
        HeldLock lock(scratch, memoryMutex);
        ASSERT_TRUE(lock.owned);
        EXPECT_EQ(runScoresTool(scratch, saveArgs(file, 0, 900, 1, "new", "New")).output, busyText + "\n");
        EXPECT_EQ(fileBytes(file), "BWK_ARCADE_V3\r\n5 1 2026-01-01 old \"Old\"\r\n");
        // The other game's mutex is free.
        EXPECT_EQ(runScoresTool(scratch, saveArgs(join(scratch, L"lander.txt"), 1, 900, 1, "l", "L")).output,
                  savedText + "\n");
        lock.release();
    }
    // The same save, with the same run id, goes through once the lock is free, so the refusal left
    // nothing behind that stands in its way.
    EXPECT_EQ(runScoresTool(scratch, saveArgs(file, 0, 900, 1, "new", "New")).output, savedText + "\n");
    EXPECT_EQ(describe(parseTopTen(fileBytes(file))), "900 new New | 5 old Old");
}

TEST_F(LocalFilesTool, MutexAbandonedByAKilledProcessDoesNotStopTheNextSave)
{
    const std::wstring file = join(scratch, L"lander-scores-v3.txt");
    // This process keeps a handle open across the kill, as another game
    // window would: the mutex outlives its owner and the save's wait meets
    // it abandoned (with the owner's handle the last one, the mutex would
    // go with it and the save would simply make a new one).
    const KeptMutex kept(landerMutex);
    ASSERT_TRUE(kept.opened());
    HeldLock lock(scratch, landerMutex);
    ASSERT_TRUE(lock.owned);
    lock.kill();
    // A wait that meets an abandoned mutex returns WAIT_ABANDONED and owns it. A save that
    // accepted only WAIT_OBJECT_0 would fail here.
    EXPECT_EQ(runScoresTool(scratch, saveArgs(file, 1, 42, 3, "after", "A")).output, savedText + "\n");
    EXPECT_EQ(describe(parseTopTen(fileBytes(file))), "42 after A");
    // The save gave the lock back: taken now, it is neither held nor abandoned.
    EXPECT_EQ(kept.waitFor(0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(LocalFilesTool, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFileWhole)
{
    const std::wstring file = join(scratch, L"memory-scores-v3.txt");
    // Recorded and shown in the trace, so a failing run's scores and delays can be drawn again.
    // The moment a kill lands still depends on the machine's timing.
    const unsigned seed = static_cast<unsigned>(GetTickCount());
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 random(seed);
    // A save writes the file near the end of its process's life: the kills
    // fall from half to 1.1 times the usual life of a save here (the median
    // of five saves left to end), so that some land inside the save.
    std::vector<DWORD> lives;
    // These saves measure the usual life and also fill the file with scores 1 to 5, so the first
    // kill already has an old file to spare or replace.
    for (int i = 0; i < 5; ++i) {
        const DWORD start = GetTickCount();
        ASSERT_EQ(runScoresTool(scratch, saveArgs(file, 0, 1 + i, 1, "calm" + std::to_string(i), "C")).output,
                  savedText + "\n");
        // The unsigned subtraction stays right even if the tick count wraps between the two
        // readings.
        lives.push_back(GetTickCount() - start);
    }
    // Puts the middle of the five values at index 2. One slow start, such as the first load of the
    // program, does not move the median as it would an average.
    std::nth_element(lives.begin(), lives.begin() + 2, lives.end());
    // The tick count moves in steps of several milliseconds, so a fast save may measure 0. The
    // lower bound keeps a usable range of delays.
    const DWORD life = std::max<DWORD>(4, lives[2]);
    RecordProperty("usual_life_ms", static_cast<int>(life));

    int killed = 0, completed = 0, replaced = 0;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE("run " + std::to_string(i) + " seed " + std::to_string(seed));
        const std::string before = fileBytes(file);
        // Lies between 2 and 2 + 99999 * 13 + 99 = 1300088, which fits in 32 bits and stays below
        // the score of the closing save.
        const std::int32_t score = 2 + static_cast<std::int32_t>(random() % 100000) * 13 + i;
        {
            ChildProcess child(windowsPath(ARCADE_SCORES_PATH), saveArgs(file, 0, score, 1, "run" + std::to_string(i), "K"),
                               inFiles(join(scratch, L"kill-out.txt")));
            ASSERT_TRUE(child.started()) << child.describe();
            // With a life of 100 ms the wait is 50 plus 0 to 60, so 50 to 110 ms. A child that
            // ends within it has completed its save; any other is killed wherever it happens to
            // be.
            if (child.wait(life / 2 + random() % (life * 6 / 10 + 1))) {
                ++completed;
            } else {
                child.kill();
                ++killed;
            }
        }
        const std::string after = fileBytes(file);
        // Unchanged bytes mean that the kill came before the file was replaced, or that the save
        // completed with a score too low for a full list. Both are allowed, so the run has nothing
        // more to check.
        if (after == before)
            continue;
        ++replaced;
        // The new file: the old entries and this run, top 10 by score, whole.
        std::vector<std::pair<std::int32_t, std::string>> expected;
        for (const auto& e : parseTopTen(before))
            expected.emplace_back(e.score, e.runId);
        expected.emplace_back(score, "run" + std::to_string(i));
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (expected.size() > 10)
            expected.resize(10);
        const std::vector<bwk::arcade::ScoreEntry> list = parseTopTen(after);
        // An assertion and not an expectation: the loop below indexes both lists with one counter.
        // It also stops the test before an empty file could reach the substr() further down, since
        // at least this run's entry is expected.
        ASSERT_EQ(list.size(), expected.size()) << after;
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(std::make_pair(list[k].score, list[k].runId), expected[k]);
        // One line for the header and one per entry, each ended. This checks the raw bytes, so a
        // torn line that the parser might skip over would still show.
        EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), static_cast<long>(list.size() + 1));
        EXPECT_EQ(after.substr(after.size() - 2), "\r\n");
    }
    RecordProperty("killed", killed);
    RecordProperty("completed", completed);
    RecordProperty("replaced", replaced);
    // Without a single kill the test would have shown nothing. How many kills fell inside the save
    // is left to chance, so the number of replaced files is recorded but not required.
    EXPECT_GT(killed, 0);

    // Stray temporary files beside the target break neither a load nor a save.
    std::size_t strays = 0;
    for (const auto& item : std::filesystem::directory_iterator(scratch))
        strays += item.path().extension() == L".tmp";
    RecordProperty("stray_temporary_files", static_cast<int>(strays));
    // Has the shape of a save's temporary name, the target's name plus two numbers and .tmp, so
    // the last save runs beside at least one stray file even if the kills left none.
    writeFileBytes(file + L".1.2.tmp", "garbage");
    const std::string before = fileBytes(file);
    const std::size_t entries = parseTopTen(before).size();
    ASSERT_GE(entries, 1u);
    // Higher than any score drawn above and still below the 32-bit limit of 2147483647, so this
    // entry must come first whatever the kills left in the list.
    EXPECT_EQ(runScoresTool(scratch, saveArgs(file, 0, 2000000000, 1, "last", "L")).output, savedText + "\n");
    const std::vector<bwk::arcade::ScoreEntry> list = parseTopTen(fileBytes(file));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().runId, "last");
    // A list of 4 grows to 5; a full list of 10 stays at 10 and loses its last entry.
    EXPECT_EQ(list.size(), std::min<std::size_t>(10, entries + 1));
}

//==============================================================================
// The game window on real files: its local application-data folder is a
// fresh folder of each test (one test uses the known folder itself).
namespace {

// Puts the run straight into a state the save accepts, without playing it. The level is not
// touched, so the saved entry has level 1 unless a test changes missionIndex.
void finishRun(GameWindow& w, std::int32_t score)
{
    if (w.kind == 1) {
        w.run.lander.status = 4;
        w.run.lander.score = score;
    } else {
        w.run.memory.status = 4;
        w.run.memory.score = score;
    }
}

std::wstring fieldText(HWND field)
{
    // Holds up to 127 characters and the closing zero; GetWindowTextW cuts off a longer text.
    wchar_t text[128] = {};
    GetWindowTextW(field, text, 128);
    return text;
}

// The window's temporary file beside its top-10 file.
std::wstring temporaryPathOf(const GameWindow& w)
{
    // Rebuilds the name the window uses: the target's path, the process id and the window object's
    // address, both in decimal. Two windows saving the same file thus write to different temporary
    // files. With an empty scoresPath the result is a relative name such as .123.456.tmp.
    return w.scoresPath + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(reinterpret_cast<std::uintptr_t>(&w)) + L".tmp";
}

std::wstring folderOfFile(const std::wstring& file)
{
    return std::filesystem::path(file).parent_path().wstring();
}

} // namespace

class LocalFilesWindow : public GameWindowTest {
protected:
    // Kind 0 is the memory game and any other value the lander game. The paths are built here from
    // literal names, so a file that the program starts to keep elsewhere fails the tests.
    std::wstring gameFolder(std::int32_t kind) { return join(join(appDataFolder(), L"Brasswick"), kind ? L"Nuvoma2" : L"Nuvoma"); }
    std::wstring scoresFile(std::int32_t kind)
    {
        return join(gameFolder(kind), kind ? L"lander-scores-v3.txt" : L"memory-scores-v3.txt");
    }
    std::wstring playerFile(std::int32_t kind)
    {
        return join(gameFolder(kind), kind ? L"lander-player.txt" : L"memory-player.txt");
    }
    // An entry line saved during the test, and a file read as of the test's day.
    std::string line(std::int32_t score, std::int32_t level, const std::string& runId, const std::string& nick)
    {
        return std::to_string(score) + " " + std::to_string(level) + " " + day + " " + runId + " \"" + nick + "\"\r\n";
    }
    std::string saved(const std::wstring& file) { return savedFile(file, day); }

    const std::string day = todayText(); // before any save of the test
};

TEST_F(LocalFilesWindow, SaveLocalWritesTheEntryTheStatusAndTheList)
{
    openWindow(0);
    EXPECT_EQ(window->scoresPath, scoresFile(0));
    finishRun(*window, 700);
    window->onCommand(commandId::saveLocal);
    EXPECT_TRUE(window->savedLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(700, 1, window->runId, "PLAYER"));
    EXPECT_EQ(describe(window->localScores), "700 " + window->runId + " PLAYER");

    // Saved already: a second save does nothing.
    window->statusText = L"kept";
    // Calls the save directly and not through the command. The marker text would be overwritten by
    // any outcome that sets a status, so its survival shows that the call returned early.
    window->saveLocalScore();
    EXPECT_EQ(window->statusText, L"kept");
}

TEST_F(LocalFilesWindow, EachSaveMovesItsTemporaryFileOverTheTargetWrittenThrough)
{
    // Wine's moves reach the disk at once whatever the flags say, so the
    // write-through can be seen only in what the save asks for.
    openWindow(1);
    finishRun(*window, 330);
    for (const char* save : {"new file", "over the file"}) {
        SCOPED_TRACE(save);
        // The first pass sets this flag, and with it set the second call would return without
        // writing. The first pass finds no target and the second replaces one, yet both must ask
        // for the same single move.
        window->savedLocal = false;
        // Declared inside the loop, so each pass starts with an empty list.
        MoveWatch watch;
        window->saveLocalScore();
        EXPECT_EQ(narrow(window->statusText), savedText);
        ASSERT_EQ(watch.moves.size(), 1u);
        EXPECT_EQ(watch.moves[0].from, temporaryPathOf(*window));
        EXPECT_EQ(watch.moves[0].to, scoresFile(1));
        EXPECT_EQ(watch.moves[0].flags, static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    }
    EXPECT_EQ(saved(scoresFile(1)), "BWK_ARCADE_V3\r\n" + line(330, 1, window->runId, "PLAYER"));
}

TEST_F(LocalFilesWindow, SaveMergesWhatOtherProcessesSavedSinceTheLoad)
{
    openWindow(1);
    // Written after the window opened, so its list in memory knows nothing of these entries. They
    // survive only if the save reads the file again before it writes.
    writeFileBytes(scoresFile(1), "BWK_ARCADE_V3\r\n"
                                  "900 6 2026-01-01 other-1 \"Ann\"\r\n"
                                  "300 2 2026-01-01 other-2 \"Bob\"\r\n");
    finishRun(*window, 300);
    // The file counts levels from 1, so index 1 is saved as level 2 and the entry ties with Bob's
    // in both score and level.
    window->run.lander.missionIndex = 1;
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    // Equal in score and level: the new entry goes after the listed one.
    EXPECT_EQ(saved(scoresFile(1)), "BWK_ARCADE_V3\r\n"
                                    "900 6 2026-01-01 other-1 \"Ann\"\r\n"
                                    "300 2 2026-01-01 other-2 \"Bob\"\r\n" +
                                        line(300, 2, window->runId, "PLAYER"));
}

TEST_F(LocalFilesWindow, TheSameRunSavedAgainKeepsOneEntry)
{
    openWindow(0);
    finishRun(*window, 500);
    window->onCommand(commandId::saveLocal);
    window->nickname = "Later";
    // The command saves again although the run is saved already, while a direct call of
    // saveLocalScore() would do nothing. The run id ties the two saves together: with an equal
    // score the new entry takes the place of the old one, so the nickname changes.
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(500, 1, window->runId, "Later"));
    // A lower score of the same run rewrites the file unchanged and reports success.
    window->run.memory.score = 100;
    window->nickname = "Lower";
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(500, 1, window->runId, "Later"));
}

TEST_F(LocalFilesWindow, LegacyFileIsReadAndNeverWritten)
{
    const std::string legacy = "BWK_ARCADE_V2\r\n30 2 2026-01-01 a\r\n900 1 2026-01-01 b\r\n10 1 2026-01-01 c\r\n";
    writeFileBytes(join(gameFolder(0), L"memory-scores-v2.txt"), legacy);
    openWindow(0);
    // The older format has no nicknames, so the entries get the default one. The loaded list keeps
    // the file's order, 30, 900, 10; it is the save that sorts, giving 900, 40, 30, 10.
    EXPECT_EQ(describe(window->localScores), "30 a PLAYER | 900 b PLAYER | 10 c PLAYER");
    finishRun(*window, 40);
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n900 1 2026-01-01 b \"PLAYER\"\r\n" + line(40, 1, window->runId, "PLAYER") +
                                        "30 2 2026-01-01 a \"PLAYER\"\r\n10 1 2026-01-01 c \"PLAYER\"\r\n");
    EXPECT_EQ(fileBytes(join(gameFolder(0), L"memory-scores-v2.txt")), legacy);
}

TEST_F(LocalFilesWindow, SaveNeedsARunThatIsOverWithAScore)
{
    openWindow(0);
    // The run is still going, so the call returns without even a status. A finished run with score
    // 0 gets the hint instead, and neither of the two creates a file.
    window->saveLocalScore();
    EXPECT_TRUE(window->statusText.empty());
    finishRun(*window, 0);
    window->saveLocalScore();
    EXPECT_EQ(window->statusText, L"Complete a level to earn points for the ranking.");
    EXPECT_FALSE(window->savedLocal);
    EXPECT_FALSE(std::filesystem::exists(scoresFile(0)));
}

struct FailureCase {
    const char* name;
    // Spoils the window's folder after it opened; the save must fail.
    std::function<void(GameWindow&, const std::wstring& scoresFile)> spoil;
    // True only where the case itself puts a directory under the temporary name. In the other
    // cases the name must be free after the failure; for a target that cannot be replaced this
    // means that the save removed the file it had written.
    bool temporaryFileStays;
};

// GoogleTest finds this function by argument lookup; without it a failing case would be printed as
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class LocalFilesWindowFailure : public LocalFilesWindow, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LocalFilesWindowFailure, ReportsCouldNotSaveAndKeepsTheGame)
{
    openWindow(0);
    // Must come after the window has opened, because opening already looks up the folder and reads
    // its files.
    GetParam().spoil(*window, scoresFile(0));
    finishRun(*window, 250);
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), failedText);
    EXPECT_FALSE(window->savedLocal);
    EXPECT_EQ(std::filesystem::exists(temporaryPathOf(*window)), GetParam().temporaryFileStays);
}

INSTANTIATE_TEST_SUITE_P(
    Window, LocalFilesWindowFailure,
    ::testing::Values(
        FailureCase{"NoLocalApplicationDataFolder",
                    [](GameWindow& w, const std::wstring&) {
                        // Both steps are needed: a save with an empty path asks for the folder
                        // again and would find it if the lookup still worked.
                        w.scoresPath.clear();
                        w.localAppData = [] { return std::wstring(); };
                    },
                    false},
        FailureCase{"FolderCannotBeCreated",
                    [](GameWindow& w, const std::wstring& file) {
                        // A plain file now has the folder's name, so the folder can be neither
                        // used nor created.
                        removeFolder(folderOfFile(file));
                        writeFileBytes(folderOfFile(file), "a file where the folder should be");
                    },
                    false},
        FailureCase{"TemporaryFileCannotBeWritten",
                    [](GameWindow& w, const std::wstring& file) {
                        // A directory under the exact temporary name keeps the save from opening a
                        // file there.
                        std::filesystem::create_directories(temporaryPathOf(w));
                    },
                    true},
        FailureCase{"TargetCannotBeReplaced",
                    [](GameWindow& w, const std::wstring& file) { std::filesystem::create_directories(file); },
                    false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LocalFilesWindow, BusyScoresKeepTheGameForAnotherTry)
{
    openWindow(0);
    finishRun(*window, 640);
    {
        HeldLock lock(appDataFolder(), memoryMutex);
        ASSERT_TRUE(lock.owned);
        window->onCommand(commandId::saveLocal);
        EXPECT_EQ(narrow(window->statusText), busyText);
        EXPECT_FALSE(window->savedLocal);
        EXPECT_FALSE(std::filesystem::exists(scoresFile(0)));
    }
    // The run is still there after the refusal, so the same command succeeds without anything
    // being set up again.
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_TRUE(window->savedLocal);
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(640, 1, window->runId, "PLAYER"));
}

TEST_F(LocalFilesWindow, AHeldLockIsWaitedForAQuarterSecondAndNoLonger)
{
    openWindow(0);
    finishRun(*window, 640);
    HeldLock lock(appDataFolder(), memoryMutex);
    ASSERT_TRUE(lock.owned);
    // The wait never ends early; a loaded machine may end it late, so one
    // attempt of three that ends in time shows its bound.
    std::string waits;
    // A refused save leaves the run unsaved, so each attempt waits for the lock anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        window->onCommand(commandId::saveLocal);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        waits += " " + std::to_string(waited);
        EXPECT_EQ(narrow(window->statusText), busyText);
        // Leaves 10 ms below the 250 ms wait for the difference between the steady clock and the
        // timer behind the wait.
        EXPECT_GE(waited, 240);
        if (waited < 500) {
            RecordProperty("waits_ms", waits);
            return;
        }
    }
    FAIL() << "every save waited 500 ms or more for the held lock (ms):" << waits;
}

TEST_F(LocalFilesWindow, AMutexAbandonedByAKilledHolderCountsAsTaken)
{
    openWindow(1);
    finishRun(*window, 515);
    // The handle of another window of the game in this process keeps the
    // mutex alive across the holder's end.
    const KeptMutex otherWindow(landerMutex);
    ASSERT_TRUE(otherWindow.opened());
    {
        HeldLock lock(appDataFolder(), landerMutex);
        ASSERT_TRUE(lock.owned);
        // The killed holder leaves the mutex owned by a dead thread; the handle opened above
        // carries that state over to the save below.
        lock.kill();
    }
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_TRUE(window->savedLocal);
    EXPECT_EQ(saved(scoresFile(1)), "BWK_ARCADE_V3\r\n" + line(515, 1, window->runId, "PLAYER"));
    EXPECT_EQ(otherWindow.waitFor(0), static_cast<DWORD>(WAIT_OBJECT_0)); // given back
}

TEST_F(LocalFilesWindow, ALockLetGoWithinTheWaitLetsTheSaveThrough)
{
    openWindow(0);
    finishRun(*window, 640);
    // The holder lets go about 100 ms after it owns the lock, inside the
    // save's 250 ms wait. An attempt counts only when the save began while
    // the lock was still held; one that waited out the 250 ms because the
    // holder was slow to let go (a loaded machine) is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        HeldLock lock(appDataFolder(), memoryMutex, 100);
        ASSERT_TRUE(lock.owned);
        // If the holder has let go already, the save would find a free lock and show nothing about
        // waiting, so the attempt does not count.
        if (lock.released())
            continue;
        const auto started = std::chrono::steady_clock::now();
        window->onCommand(commandId::saveLocal);
        const auto waited = std::chrono::steady_clock::now() - started;
        // Only a busy answer after the full wait is tried again. A busy answer that comes sooner
        // falls through to the expectations and fails the test.
        if (narrow(window->statusText) == busyText && waited >= std::chrono::milliseconds(240))
            continue;
        EXPECT_EQ(narrow(window->statusText), savedText);
        EXPECT_TRUE(window->savedLocal);
        EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(640, 1, window->runId, "PLAYER"));
        // The save must have got through because the holder let go, not while the lock was still
        // held.
        EXPECT_TRUE(lock.released());
        RecordProperty("attempts", attempt + 1);
        return;
    }
    FAIL() << "no attempt saved while the lock was held";
}

TEST_F(LocalFilesWindow, AFolderFoundOnlyAtTheSaveGivesTheEntryTheNicknameOfItsFile)
{
    // The folder is missing when the window opens and there at the save,
    // whose reload then reads the nickname file: the entry carries what the
    // window holds after the reload, the file's nickname, not the field's.
    const auto folderFound = std::make_shared<bool>(false);
    // The window is built by hand here because the lookup has to be in place before the window
    // opens.
    window = std::make_unique<GameWindow>(0, bwk::arcade::TransportHook{});
    window->clockNow = [this] { return fakeNow; };
    window->localAppData = [folderFound, folder = appDataFolder()] { return *folderFound ? folder : std::wstring(); };
    ASSERT_TRUE(reopenWindow());
    ASSERT_TRUE(window->scoresPath.empty());
    writeFileBytes(playerFile(0), "Filed\r\n");
    *folderFound = true;

    finishRun(*window, 430);
    // Called after the run is finished, since the field is shown only then; the typed name would
    // otherwise not compete with the one in the file.
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    SetWindowTextW(window->nicknameEdit, L"Typed");
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_EQ(window->scoresPath, scoresFile(0));
    EXPECT_EQ(window->nickname, "Filed");
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(430, 1, window->runId, "Filed"));
    EXPECT_EQ(describe(window->localScores), "430 " + window->runId + " Filed");
}

TEST_F(LocalFilesWindow, MutexThatCannotBeOpenedRefusesTheSave)
{
    openWindow(1);
    finishRun(*window, 90);
    // Another kind of object under the mutex's name: CreateMutexW fails.
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, landerMutex);
    ASSERT_NE(squatter, nullptr);
    window->onCommand(commandId::saveLocal);
    // Closing the last handle frees the name, so the second save below can create the mutex.
    CloseHandle(squatter);
    EXPECT_EQ(window->statusText, L"Could not open local scores. Please try again.");
    EXPECT_FALSE(window->savedLocal);
    EXPECT_FALSE(std::filesystem::exists(scoresFile(1)));
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
}

TEST_F(LocalFilesWindow, StrayTemporaryFilesBreakNeitherLoadNorSave)
{
    openWindow(0);
    // Stands under the very name this window will write to and begins with a well-formed entry, so
    // a load that picked it up would show "stray" in the list. The save must replace its content,
    // torn end included.
    writeFileBytes(temporaryPathOf(*window), "BWK_ARCADE_V3\r\n1 1 2020-01-01 stray \"Stray\"\r\ntorn");
    writeFileBytes(scoresFile(0) + L".77.88.tmp", "garbage");
    window->onCommand(commandId::boards);
    EXPECT_TRUE(window->localScores.empty());
    // The command toggles the boards: the first call showed them and read the list, this one
    // returns to the game.
    window->onCommand(commandId::boards);
    finishRun(*window, 80);
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(80, 1, window->runId, "PLAYER"));
    EXPECT_FALSE(std::filesystem::exists(temporaryPathOf(*window)));
}

TEST_F(LocalFilesWindow, ShareOnlineSavesLocallyFirst)
{
    openWindow(1);
    finishRun(*window, 1200);
    // Index 2 is saved as level 3.
    window->run.lander.missionIndex = 2;
    window->onCommand(commandId::shareOnline);
    EXPECT_TRUE(window->savedLocal);
    EXPECT_EQ(saved(scoresFile(1)), "BWK_ARCADE_V3\r\n" + line(1200, 3, window->runId, "PLAYER"));
    // Past the replay limit it neither shares nor saves.
    window->newGame();
    finishRun(*window, 1300);
    window->run.replayValid = false;
    window->onCommand(commandId::shareOnline);
    EXPECT_EQ(window->statusText, L"Online replay limit reached. Use SAVE LOCAL to keep your score.");
    EXPECT_EQ(parseTopTen(fileBytes(scoresFile(1))).size(), 1u);
}

TEST_F(LocalFilesWindow, WindowLoadsItsTopTenAndTopTenRereadsIt)
{
    writeFileBytes(scoresFile(1), "BWK_ARCADE_V3\r\n50 2 2026-01-01 a \"Ann\"\r\n");
    openWindow(1);
    EXPECT_EQ(describe(window->localScores), "50 a Ann");
    writeFileBytes(scoresFile(1), "BWK_ARCADE_V3\r\n60 2 2026-01-01 b \"Bob\"\r\n50 2 2026-01-01 a \"Ann\"\r\n");
    window->onCommand(commandId::boards);
    EXPECT_EQ(describe(window->localScores), "60 b Bob | 50 a Ann");
    // With the file gone, the local tab must empty the list and not keep showing what was read
    // before.
    std::filesystem::remove(scoresFile(1));
    window->onCommand(commandId::localTab);
    EXPECT_TRUE(window->localScores.empty());
}

TEST_F(LocalFilesWindow, NicknameFieldRoundTrip)
{
    openWindow(0);
    finishRun(*window, 300);
    window->layoutNicknameEdit();
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    // Selects the whole text, so the first typed character replaces the name already in the field.
    SendMessageW(window->nicknameEdit, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"A*B"))
        SendMessageW(window->nicknameEdit, WM_CHAR, c, 1);
    ASSERT_EQ(fieldText(window->nicknameEdit), L"A*B");
    // The command takes the field's text first, cleans and stores it, and only then writes the
    // entry, so the player file and the entry both say "AB". The field itself keeps what was
    // typed.
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(window->nickname, "AB");
    EXPECT_EQ(fileBytes(playerFile(0)), "AB\r\n");
    EXPECT_EQ(saved(scoresFile(0)), "BWK_ARCADE_V3\r\n" + line(300, 1, window->runId, "AB"));
    EXPECT_EQ(fieldText(window->nicknameEdit), L"A*B");
    // Shown again, the field offers the stored name.
    window->onCommand(commandId::boards);
    EXPECT_FALSE(IsWindowVisible(window->nicknameEdit));
    window->onCommand(commandId::boards);
    ASSERT_TRUE(IsWindowVisible(window->nicknameEdit));
    EXPECT_EQ(fieldText(window->nicknameEdit), L"AB");
    // A new window object of the game reads the stored name.
    window.reset();
    openWindow(0);
    EXPECT_EQ(window->nickname, "AB");
}

TEST_F(LocalFilesWindow, HiddenFieldSavesNoNickname)
{
    writeFileBytes(playerFile(1), "Comet\r\n");
    openWindow(1);
    // No run is over, so the field is hidden. Its text can still be changed, but saveNickname()
    // must refuse it and leave both the name and the file alone.
    ASSERT_FALSE(IsWindowVisible(window->nicknameEdit));
    SetWindowTextW(window->nicknameEdit, L"Other");
    EXPECT_FALSE(window->saveNickname());
    EXPECT_EQ(window->nickname, "Comet");
    EXPECT_EQ(fileBytes(playerFile(1)), "Comet\r\n");
}

TEST_F(LocalFilesWindow, NicknameFileIsReadWhenTheWindowOpens)
{
    struct Case {
        const char* name;
        std::string content;
        std::string nickname;
    };
    // The table separates two empty cases: a file of 0 bytes leaves the name as it was, while an
    // empty first line gives the default "PLAYER". It also marks the size limit: 3 + 250 + 2 = 255
    // bytes are read, and with one space more the file is ignored.
    for (const Case& c : {Case{"CrLf", "Comet\r\n", "Comet"}, Case{"LineFeed", "Comet\n", "Comet"},
                          Case{"NoLineEnd", "Comet", "Comet"}, Case{"EmptyFileKeepsTheName", "", "Kept"},
                          Case{"EmptyFirstLine", "\r\nComet\r\n", "PLAYER"},
                          Case{"RuleApplies", " St*ar \r\n", "Star"},
                          Case{"File255Bytes", "Zed" + std::string(250, ' ') + "\r\n", "Zed"},
                          Case{"File256BytesIsIgnored", "Zed" + std::string(251, ' ') + "\r\n", "Kept"}}) {
        SCOPED_TRACE(c.name);
        if (!window)
            openWindow(0);
        writeFileBytes(playerFile(0), c.content);
        // A known name before each load shows whether the loader set a new one or left it alone.
        window->nickname = "Kept";
        window->loadPlayerName();
        EXPECT_EQ(window->nickname, c.nickname);
    }
    // Each opening reads it.
    window->close();
    writeFileBytes(playerFile(0), "Meteor\r\n");
    ASSERT_TRUE(reopenWindow());
    EXPECT_EQ(window->nickname, "Meteor");
}

// The prefix's own files of a game, set aside for a test and put back as
// they were when it ends, however it ends; the window goes first, since
// closing it may still save the field's nickname.
class KnownFolderFiles {
public:
    // Takes the fixture's pointer by reference, so the destructor can end a window that is created
    // only later. The object must exist before that window opens, or the window would read the
    // prefix's own files.
    KnownFolderFiles(std::unique_ptr<GameWindow>& window, const std::wstring& folder,
                     std::initializer_list<std::wstring> names)
        : window(window)
    {
        // Climbs from the folder to the first parent that exists. If Brasswick is missing, the
        // list becomes Brasswick\Nuvoma and then Brasswick.
        for (std::filesystem::path f = folder; !std::filesystem::exists(f); f = f.parent_path())
            created.push_back(f.wstring());
        for (const std::wstring& name : names) {
            const std::wstring path = join(folder, name);
            const bool existed = std::filesystem::exists(path);
            // The bytes are read before the file is removed; they are the only copy until the
            // destructor writes them back.
            files.push_back({path, existed, existed ? fileBytes(path) : std::string()});
            std::filesystem::remove(path);
        }
    }
    ~KnownFolderFiles()
    {
        window.reset();
        // The overloads that take an error code do not throw, so one file that cannot be removed
        // does not stop the others from being put back.
        std::error_code ignored;
        for (const File& f : files) {
            std::filesystem::remove(f.path, ignored);
            if (f.existed)
                writeFileBytes(f.path, f.bytes);
        }
        // The innermost folder goes first, since a parent can be removed only once it is empty.
        // This remove() is not recursive, so a folder that holds anything else stays.
        for (const std::wstring& dir : created)
            std::filesystem::remove(dir, ignored); // only when empty
    }
    KnownFolderFiles(const KnownFolderFiles&) = delete;
    KnownFolderFiles& operator=(const KnownFolderFiles&) = delete;

private:
    struct File {
        std::wstring path;
        bool existed;
        std::string bytes;
    };
    std::unique_ptr<GameWindow>& window;
    std::vector<std::wstring> created; // the folder and its parents that did not exist, innermost first
    std::vector<File> files;
};

TEST_F(LocalFilesWindow, FilesLiveInTheKnownLocalApplicationDataFolder)
{
    wchar_t localAppData[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH), 0u);
    const std::wstring folder = join(join(localAppData, L"Brasswick"), L"Nuvoma");
    const std::wstring file = join(folder, L"memory-scores-v3.txt");
    // Comes before the window is made and ends before the fixture does, so the real files are away
    // for the window's whole life.
    const KnownFolderFiles setAside(window, folder, {L"memory-scores-v3.txt", L"memory-player.txt"});

    // No localAppData is set here, unlike in the test that hides the folder, so the window uses
    // its own lookup. The path expected from the environment variable must then match it.
    window = std::make_unique<GameWindow>(0, bwk::arcade::TransportHook{});
    window->clockNow = [this] { return fakeNow; };
    ASSERT_TRUE(reopenWindow());
    EXPECT_EQ(window->scoresPath, file);
    finishRun(*window, 77);
    window->layoutNicknameEdit();
    SetWindowTextW(window->nicknameEdit, L"Known");
    window->onCommand(commandId::saveLocal);
    EXPECT_EQ(narrow(window->statusText), savedText);
    EXPECT_EQ(saved(file), "BWK_ARCADE_V3\r\n" + line(77, 1, window->runId, "Known"));
    EXPECT_EQ(fileBytes(join(folder, L"memory-player.txt")), "Known\r\n");
}
