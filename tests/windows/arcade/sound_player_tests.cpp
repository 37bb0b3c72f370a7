// The sound player on the wave-out device of the test prefix (ALSA's file
// device, scripts/wine-prefix.sh), which records what a process plays to
// "audio-capture/output.wav" when its working folder holds "audio-capture".
// Since the folder is the process's, each recording is made by a child run
// of this program (one SoundScenario test, skipped unless
// ARCADE_SOUND_SCENARIO is set) in a fresh folder; the parent test reads the
// recording. Expected: each cue heard once, in order, as an effect of its own
// length and pitch, between stretches of digital silence; repeats within the
// hold-off dropped; the engine noise following the thrust events; stop
// joining at once and dropping what was pending. A device that cannot be
// opened (SoundScenario.DeviceMissing, run by ctest with an ALSA
// configuration that cannot be read) fails the player, and the window
// switches sound off at the next cue. And in this process: the first event
// starts the audio thread, the ring keeps at most 128 events, a stop lets the
// next event start a new thread, and the audio loop allocates nothing and
// takes no lock.
#include "shared/allocation_counter.h"
#include "shared/child_process.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double rate = 48000.0;
constexpr long long bytesPerSecond = 192000;
// Long enough for the longest effect (0.9 s) and its tail (2.25 s) to end,
// and then a second and more of silence.
constexpr double listenSeconds = 5.0;
const wchar_t* const capturePath = L"audio-capture\\output.wav";
const wchar_t* const marksPath = L"marks.txt";
const wchar_t* const donePath = L"scenario-done";

template <typename Condition>
bool waitFor(Condition condition, ULONGLONG timeoutMs)
{
    for (const ULONGLONG start = GetTickCount64();; Sleep(2)) {
        if (condition())
            return true;
        if (GetTickCount64() - start > timeoutMs)
            return false;
    }
}

long long fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

//==============================================================================
// A recording: interleaved 16-bit stereo after the WAV header.
struct Capture {
    long long dataOffset = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return samples.size() / 2; }
    bool silentAt(std::size_t f) const { return samples[2 * f] == 0 && samples[2 * f + 1] == 0; }
    std::size_t frameAt(long long fileBytes) const
    {
        return fileBytes <= dataOffset ? 0 : static_cast<std::size_t>((fileBytes - dataOffset) / 4);
    }
};

std::optional<Capture> readCapture(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF")
        return std::nullopt;
    Capture capture;
    bool pcm16Stereo = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 4));
        const std::size_t size = u32(at + 4);
        if (id == "fmt " && at + 24 <= bytes.size())
            pcm16Stereo = u16(at + 8) == 1 && u16(at + 10) == 2 && u32(at + 12) == 48000 && u16(at + 22) == 16;
        if (id == "data") {
            capture.dataOffset = static_cast<long long>(at + 8);
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!pcm16Stereo || capture.dataOffset == 0)
        return std::nullopt;
    const std::size_t count = (bytes.size() - static_cast<std::size_t>(capture.dataOffset)) / 4 * 2;
    capture.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        capture.samples[i] = static_cast<std::int16_t>(u16(static_cast<std::size_t>(capture.dataOffset) + 2 * i));
    return capture;
}

// A stretch of sound between stretches of at least 1 s of digital silence
// (within an effect's tail, the echoes fall below one step of 16 bits for a
// few tenths of a second between their repeats).
struct Burst {
    std::size_t begin;
    std::size_t end; // after the last sounding frame

    double seconds() const { return static_cast<double>(end - begin) / rate; }
};

std::vector<Burst> burstsOf(const Capture& c)
{
    const std::size_t gap = static_cast<std::size_t>(1.0 * rate);
    std::vector<Burst> bursts;
    for (std::size_t f = 0; f < c.frames(); ++f) {
        if (c.silentAt(f))
            continue;
        if (bursts.empty() || f - bursts.back().end >= gap)
            bursts.push_back({f, f + 1});
        else
            bursts.back().end = f + 1;
    }
    return bursts;
}

std::string describe(const std::vector<Burst>& bursts)
{
    std::string text = "sound at (s):";
    for (const Burst& b : bursts)
        text += " " + std::to_string(b.begin / rate) + "-" + std::to_string(b.end / rate);
    return text;
}

// The first frames of a burst as the synthesiser made them, as a mono sum:
// the moments where a busy machine let the device run dry (runs of digital
// silence between buffers, 128 frames and more) are left out, since a gap
// inside the measured stretch moves its strongest frequency by several hertz.
std::vector<double> heardFrames(const Capture& c, std::size_t from, std::size_t count)
{
    constexpr std::size_t shortestGap = 32;
    std::vector<double> mono;
    std::size_t silent = 0;
    for (std::size_t f = from; f < c.frames() && mono.size() < count; ++f) {
        silent = c.silentAt(f) ? silent + 1 : 0;
        if (silent == shortestGap)
            mono.resize(mono.size() - (shortestGap - 1));
        else if (silent < shortestGap)
            mono.push_back((c.samples[2 * f] + c.samples[2 * f + 1]) / 65536.0);
    }
    return mono;
}

// Power at one frequency (Goertzel).
double powerAt(const std::vector<double>& mono, double frequency)
{
    const double k = 2.0 * std::cos(6.283185307179586 * frequency / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (const double x : mono) {
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The strongest frequency of the first 0.1 s of a burst, 100 to 1500 Hz.
double pitchOf(const Capture& c, const Burst& b)
{
    const std::vector<double> mono = heardFrames(c, b.begin, 4800);
    double best = 0.0;
    double bestPower = -1.0;
    for (double f = 100.0; f <= 1500.0; f += 1.0) {
        const double p = powerAt(mono, f);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

int peakOf(const Capture& c, const Burst& b)
{
    int peak = 0;
    for (std::size_t i = 2 * b.begin; i < 2 * b.end; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(c.samples[i])));
    return peak;
}

//==============================================================================
// A child run of one scenario in a fresh folder holding "audio-capture".
struct ScenarioRun {
    std::wstring folder;
    DWORD exitCode = 1;
    bool finished = false;   // the scenario reached its end
    std::string description; // how its process went, for failure messages

    ScenarioRun() = default;
    ScenarioRun(const ScenarioRun&) = delete;
    ScenarioRun& operator=(const ScenarioRun&) = delete;
    ~ScenarioRun()
    {
        // The folder and everything in it.
        std::wstring from = folder;
        from.push_back(L'\0');
        SHFILEOPSTRUCTW remove{};
        remove.wFunc = FO_DELETE;
        remove.pFrom = from.c_str();
        remove.fFlags = FOF_NO_UI;
        if (!folder.empty())
            SHFileOperationW(&remove);
    }

    std::wstring path(const wchar_t* name) const { return folder + L"\\" + name; }
};

std::wstring freshFolder(const std::wstring& name)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"arcade-sound-" + name + L"-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\audio-capture").c_str(), nullptr);
    return folder;
}

void runScenario(const std::wstring& scenario, ScenarioRun& run)
{
    run.folder = freshFolder(scenario);
    wchar_t exe[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    test::ChildOptions options;
    options.workingFolder = run.folder;
    SetEnvironmentVariableW(L"ARCADE_SOUND_SCENARIO", L"1");
    test::ChildProcess child(exe, {L"--gtest_filter=SoundScenario." + scenario}, options);
    SetEnvironmentVariableW(L"ARCADE_SOUND_SCENARIO", nullptr);
    if (!child.started()) {
        ADD_FAILURE() << "the scenario could not be started\n" << child.describe();
        return;
    }
    if (!child.wait(90000)) {
        ADD_FAILURE() << "the scenario did not end\n" << child.describe();
        TerminateProcess(child.handle(), 1);
        WaitForSingleObject(child.handle(), INFINITE);
    }
    run.exitCode = child.exitCode();
    run.description = child.describe();
    run.finished = fileExists(run.path(donePath));
}

// Keeps a recording in the build's folder of captured sound.
void keepRecording(const ScenarioRun& run, const wchar_t* name)
{
    const std::wstring folder = windowsPath(ARCADE_SOUND_CAPTURES);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    CopyFileW(run.path(capturePath).c_str(), (folder + L"\\" + name).c_str(), FALSE);
}

// Runs a scenario that ends well and reads its recording, kept under the name.
std::optional<Capture> recordScenario(const std::wstring& scenario, const wchar_t* keptAs, ScenarioRun& run)
{
    runScenario(scenario, run);
    if (run.exitCode != 0 || !run.finished) {
        ADD_FAILURE() << "the scenario failed (exit code " << run.exitCode << ")\n" << run.description;
        return std::nullopt;
    }
    keepRecording(run, keptAs);
    std::optional<Capture> capture = readCapture(run.path(capturePath));
    if (!capture)
        ADD_FAILURE() << "no 48 kHz 16-bit stereo recording";
    return capture;
}

std::vector<long long> readMarks(const ScenarioRun& run)
{
    std::vector<long long> marks;
    FILE* file = _wfopen(run.path(marksPath).c_str(), L"r");
    if (!file)
        return marks;
    for (long long v; std::fscanf(file, "%lld", &v) == 1;)
        marks.push_back(v);
    std::fclose(file);
    return marks;
}

//==============================================================================
// The child side: a game window whose cues are recorded in the working folder.
class SoundScenario : public GameWindowTest {
protected:
    void SetUp() override
    {
        if (GetEnvironmentVariableW(L"ARCADE_SOUND_SCENARIO", nullptr, 0) == 0)
            GTEST_SKIP() << "run as a child by the SoundPlayer tests";
    }

    void TearDown() override
    {
        GameWindowTest::TearDown();
        if (!HasFailure() && !IsSkipped())
            CloseHandle(CreateFileW(donePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }

    bool consumed() { return waitFor([this] { return SoundPlayerTestAccess::consumed(window->sound); }, 10000); }

    // Waits until the device has played the given seconds more.
    bool played(double seconds)
    {
        const long long until = fileSize(capturePath) + static_cast<long long>(seconds * bytesPerSecond);
        return waitFor([until] { return fileSize(capturePath) >= until; }, 60000);
    }

    void cueAndListen(std::int32_t code, double seconds)
    {
        window->playCue(code);
        ASSERT_TRUE(consumed()) << "cue " << code << " not taken by the audio thread"
                                << (SoundPlayerTestAccess::failed(window->sound)
                                        ? "; the player failed (the device could not be opened or written)"
                                        : "");
        ASSERT_TRUE(played(seconds)) << "cue " << code;
    }
};

TEST_F(SoundScenario, CuesInOrder)
{
    openWindow(0);
    // A cue that goes wrong ends the scenario: the later ones would only wait
    // for a device that plays nothing.
    for (const std::int32_t code : {0, 1, 2, 3, 13})
        ASSERT_NO_FATAL_FAILURE(cueAndListen(code, listenSeconds));

    // Taken together while the audio thread is held: 0 twice, then 1.
    const HANDLE audio = SoundPlayerTestAccess::audioThread(window->sound);
    ASSERT_NE(SuspendThread(audio), static_cast<DWORD>(-1));
    window->playCue(0);
    window->playCue(0);
    window->playCue(1);
    ResumeThread(audio);
    ASSERT_TRUE(consumed());
    ASSERT_TRUE(played(listenSeconds));

    // The engine burns while the device plays half a second.
    const long long firstThrust = fileSize(capturePath);
    const long long until = firstThrust + bytesPerSecond / 2;
    while (fileSize(capturePath) < until) {
        window->playCue(5);
        Sleep(1);
    }
    const long long lastThrust = fileSize(capturePath);
    window->playCue(5);
    ASSERT_TRUE(played(1.0));
    std::ofstream(marksPath) << firstThrust << ' ' << lastThrust << '\n';
}

TEST_F(SoundScenario, StopDropsPending)
{
    openWindow(0);
    window->playCue(0);
    ASSERT_TRUE(consumed());
    const HANDLE audio = SoundPlayerTestAccess::audioThread(window->sound);
    ASSERT_NE(SuspendThread(audio), static_cast<DWORD>(-1));
    window->playCue(3); // pending when stop comes
    // The held thread goes on once the stop has been asked for.
    std::thread release([this, audio] {
        waitFor([this] { return SoundPlayerTestAccess::stopRequested(window->sound); }, 10000);
        ResumeThread(audio);
    });
    const ULONGLONG before = GetTickCount64();
    window->sound.stop();
    const ULONGLONG took = GetTickCount64() - before;
    release.join();
    EXPECT_LT(took, 2000u) << "stop did not join promptly";
    EXPECT_FALSE(SoundPlayerTestAccess::running(window->sound));

    // A new thread and device (a new recording): only what comes now is heard.
    cueAndListen(1, listenSeconds);
}

TEST_F(SoundScenario, DeviceMissing)
{
    openWindow(0);
    window->onCommand(commandId::primary);
    window->run.memory.elapsed = 3.0;
    window->onCommand(0); // cue 0: the push starts the thread and succeeds
    EXPECT_TRUE(window->soundOn);
    ASSERT_TRUE(waitFor([this] { return SoundPlayerTestAccess::failed(window->sound); }, 20000))
        << "the device opened";
    EXPECT_TRUE(window->soundOn) << "switched off before the next cue";
    window->onCommand(1); // the next cue finds the player failed
    EXPECT_FALSE(window->soundOn);
    EXPECT_FALSE(SoundPlayerTestAccess::running(window->sound));
    EXPECT_FALSE(SoundPlayerTestAccess::failed(window->sound));
}

//==============================================================================
struct HeardCue {
    std::int32_t code;
    double seconds; // of the effect; its tail of 2.25 s follows
    double pitch;   // Hz, over the first 0.1 s
    double tolerance;
};

// An effect's echoes ring on through most of its tail, and the sound ends
// with the tail. On a busy machine the device may run dry for a moment and
// play a few milliseconds of silence inside a sound, which then lasts that
// much longer in the recording (the synthesiser's own tail is exact, see the
// native tests).
void expectEffectLength(const Burst& b, double effectSeconds)
{
    EXPECT_GE(b.seconds(), effectSeconds + 1.8);
    EXPECT_LE(b.seconds(), effectSeconds + 2.25 + 0.05);
}

TEST(SoundPlayer, CuesAreHeardInOrderWithTheirHoldOffsAndTheEngineNoise)
{
    ScenarioRun run;
    const std::optional<Capture> capture = recordScenario(L"CuesInOrder", L"memory-cues-holdoff-engine.wav", run);
    ASSERT_TRUE(capture.has_value());
    const std::vector<Burst> bursts = burstsOf(*capture);
    ASSERT_EQ(bursts.size(), 7u) << describe(bursts);

    // Memory theme: root 174.6141 Hz, steps 0 2 4 7 9; the n-th effect
    // (from 0) takes step (n + 1) mod 5. Blip and match 4 x root, the miss
    // 1 x root gliding down, the fanfare 2 x root, the rise 1 x root upwards.
    const HeardCue heard[] = {
        {0, 0.35, 783.99, 6},  // 4 x 174.6141 x 2^(2/12)
        {1, 0.30, 880.00, 6},  // 4 x 174.6141 x 2^(4/12)
        {2, 0.58, 254.0, 12},  // 261.63 falling by 65 % over 0.58 s
        {3, 0.86, 587.33, 6},  // 2 x 174.6141 x 2^(9/12), first step
        {13, 0.30, 200.0, 25}, // 174.61 rising 1.5 octaves over 0.3 s
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE("cue " + std::to_string(heard[i].code));
        expectEffectLength(bursts[i], heard[i].seconds);
        EXPECT_NEAR(pitchOf(*capture, bursts[i]), heard[i].pitch, heard[i].tolerance);
    }

    // 0, 0, 1 taken at once: one blip (effect 5, 784 Hz) and the match
    // (effect 6, 880 Hz); a second blip would have sounded at 880 Hz and
    // moved the match to 1046.5 Hz.
    const Burst& together = bursts[5];
    expectEffectLength(together, 0.35);
    const std::vector<double> start = heardFrames(*capture, together.begin, 4800);
    const double blip = powerAt(start, 783.99);
    const double match = powerAt(start, 880.0);
    const double moved = powerAt(start, 1046.5);
    EXPECT_GT(blip, 0.2 * match);
    EXPECT_GT(match, 0.2 * blip);
    EXPECT_LT(moved, 0.05 * std::min(blip, match));

    // The engine: noise from the first thrust event to 6000 frames (and a
    // decay) after the last, at most 0.035 of full scale.
    const std::vector<long long> marks = readMarks(run);
    ASSERT_EQ(marks.size(), 2u);
    const Burst& engine = bursts[6];
    const std::size_t first = capture->frameAt(marks[0]);
    const std::size_t last = capture->frameAt(marks[1]);
    EXPECT_GE(engine.begin, first);
    EXPECT_LT(engine.begin, first + 24000);
    EXPECT_GE(engine.end, last + 6000);
    EXPECT_LT(engine.end, last + 24000 + 6000 + 4000);
    const int peak = peakOf(*capture, engine);
    EXPECT_GT(peak, 20);
    EXPECT_LE(peak, 1147);
    for (const Burst& b : bursts)
        EXPECT_LE(peakOf(*capture, b), 9830);
}

TEST(SoundPlayer, StopJoinsPromptlyAndDropsPendingEvents)
{
    ScenarioRun run;
    const std::optional<Capture> capture = recordScenario(L"StopDropsPending", L"after-stop.wav", run);
    ASSERT_TRUE(capture.has_value());
    // The recording after the stop holds the match alone, as the first
    // effect of a fresh synthesiser (784 Hz); not the pending fanfare.
    const std::vector<Burst> bursts = burstsOf(*capture);
    ASSERT_EQ(bursts.size(), 1u) << describe(bursts);
    expectEffectLength(bursts[0], 0.30);
    EXPECT_NEAR(pitchOf(*capture, bursts[0]), 783.99, 6);
}

TEST(SoundPlayer, StartsOnTheFirstEventKeepsAtMost128AndStartsAgainAfterStop)
{
    SoundPlayer player;
    EXPECT_FALSE(SoundPlayerTestAccess::running(player));
    EXPECT_TRUE(player.push(5)); // thrust first: counted, and the thread starts
    EXPECT_TRUE(SoundPlayerTestAccess::running(player));
    EXPECT_EQ(SoundPlayerTestAccess::thrustEvents(player), 1);

    // While the audio thread is held, the ring fills at 128; more are dropped.
    const HANDLE audio = SoundPlayerTestAccess::audioThread(player);
    ASSERT_NE(SuspendThread(audio), static_cast<DWORD>(-1));
    const std::uint32_t mark = SoundPlayerTestAccess::mark(player);
    bool accepted = true;
    for (int i = 0; i < 130; ++i)
        accepted = player.push(i % 2) && accepted;
    ResumeThread(audio);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(SoundPlayerTestAccess::mark(player) - mark, 128u);
    EXPECT_TRUE(waitFor([&] { return SoundPlayerTestAccess::consumed(player); }, 10000));

    player.stop();
    EXPECT_FALSE(SoundPlayerTestAccess::running(player));
    EXPECT_TRUE(player.push(1));
    EXPECT_TRUE(SoundPlayerTestAccess::running(player));
    EXPECT_TRUE(waitFor([&] { return SoundPlayerTestAccess::consumed(player); }, 10000));
    EXPECT_FALSE(SoundPlayerTestAccess::failed(player));
}

TEST(SoundPlayer, TheAudioLoopAllocatesNothingAndTakesNoLock)
{
    SoundPlayer player;
    ASSERT_TRUE(player.push(0));
    ASSERT_TRUE(waitFor([&] { return SoundPlayerTestAccess::consumed(player); }, 10000));
    const HANDLE audio = SoundPlayerTestAccess::audioThread(player);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(GetThreadId(audio), 0u);
    ASSERT_NE(GetThreadId(audio), GetCurrentThreadId());

    test::startCounting(GetThreadId(audio));
    for (int round = 0; round < 30; ++round) {
        for (const std::int32_t code : {0, 1, 2, 3, 4, 13, 5})
            player.push(code);
        ASSERT_TRUE(waitFor([&] { return SoundPlayerTestAccess::consumed(player); }, 10000));
    }
    const test::ThreadActivity activity = test::stopCounting();
    EXPECT_FALSE(SoundPlayerTestAccess::failed(player));
    player.stop();
    EXPECT_EQ(activity.allocations, 0);
    EXPECT_EQ(activity.locks, 0);
}

TEST(SoundPlayer, TheCounterSeesAllocationsAndLocks)
{
    std::mutex mutex;
    { std::lock_guard<std::mutex> lock(mutex); } // a first lock sets the mutex up
    test::startCounting(GetCurrentThreadId());
    auto* number = new int(1);
    asm volatile("" : : "g"(number) : "memory");
    delete number;
    EXPECT_EQ(test::stopCounting().allocations, 1) << "operator new";

    test::startCounting(GetCurrentThreadId());
    { std::lock_guard<std::mutex> lock(mutex); }
    const test::ThreadActivity locked = test::stopCounting();
    EXPECT_EQ(locked.locks, 1) << "std::mutex";
    EXPECT_EQ(locked.allocations, 0);
}

//==============================================================================
// Cue latency (a benchmark, not a timed test): from a push to the moment the
// audio thread has rendered the cue into a buffer, while the device plays.
// Run with --gtest_also_run_disabled_tests --gtest_filter=*CueLatency*.
TEST(SoundPlayerBenchmark, DISABLED_CueLatency)
{
    SoundPlayer player;
    ASSERT_TRUE(player.push(1));
    ASSERT_TRUE(waitFor([&] { return SoundPlayerTestAccess::consumed(player); }, 10000));
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    std::vector<double> ms;
    for (int cue = 0; cue < 300; ++cue) {
        Sleep(static_cast<DWORD>(cue % 7)); // cues at varying points of the buffer cycle
        LARGE_INTEGER begin{};
        QueryPerformanceCounter(&begin);
        player.push(cue % 2 == 0 ? 1 : 2);
        LARGE_INTEGER end{};
        do
            QueryPerformanceCounter(&end);
        while (!SoundPlayerTestAccess::consumed(player) &&
               end.QuadPart - begin.QuadPart < frequency.QuadPart);
        const double ticks = static_cast<double>(end.QuadPart - begin.QuadPart);
        ms.push_back(1000.0 * ticks / static_cast<double>(frequency.QuadPart));
    }
    player.stop();
    std::sort(ms.begin(), ms.end());
    std::printf("cue latency over %zu cues: median %6.2f ms  90%% %6.2f ms  max %6.2f ms\n", ms.size(),
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
}

} // namespace
