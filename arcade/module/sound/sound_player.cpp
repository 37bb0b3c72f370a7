/*
 * Streams synthesised effects to the wave-out device from a thread of its own. The window thread
 * puts events into a ring through push; run empties the ring whenever an output buffer is free,
 * renders the next block and hands it to the device. The two sides share only atomics and the ring
 * slots that the two indices guard. A failure on the audio thread comes back through a flag that
 * the next push reads, and stop must join the thread before a new one can be started.
 */
#include "sound_player.h"

#include "bwk/arcade/effect_stream.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// More buffers bridge longer stalls of the thread but delay new effects, because a block already
// queued is not changed any more.
constexpr int bufferCount = 4;
constexpr int bufferFrames = bwk::arcade::EffectStream::bufferFrames;

// The wave-out device and its prepared headers; reset, unprepared and closed
// when it goes.
struct WaveOut {
    HWAVEOUT device = nullptr;
    WAVEHDR headers[bufferCount] = {};
    // Twice the frame count, since left and right samples are interleaved. The device reads this
    // memory while a header is queued, so the struct must outlive playback.
    std::int16_t samples[bufferCount][bufferFrames * 2] = {};
    // Counts the headers prepared so far, so that the destructor unprepares just those when open
    // gives up halfway.
    int prepared = 0;

    bool open()
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 48000;
        // 48000 frames of 4 bytes each; a frame is two channels of 2 bytes. The three values must
        // agree.
        format.nAvgBytesPerSec = 192000;
        format.nBlockAlign = 4;
        format.wBitsPerSample = 16;
        format.cbSize = 0;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            device = nullptr;
            return false;
        }
        for (WAVEHDR& header : headers) {
            header.lpData = reinterpret_cast<LPSTR>(samples[prepared]);
            header.dwBufferLength = sizeof samples[0];
            if (waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR)
                return false;
            ++prepared;
        }
        return true;
    }

    ~WaveOut()
    {
        if (!device)
            return;
        // The reset comes first because it returns the queued buffers; a header still in the queue
        // cannot be unprepared, nor the device closed.
        waveOutReset(device);
        for (int i = 0; i < prepared; ++i)
            waveOutUnprepareHeader(device, &headers[i], sizeof headers[i]);
        waveOutClose(device);
    }
};

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The 2 ms pause between passes over the headers. Windows ends a plain sleep
// only at its next timer tick (about 15.6 ms): the wait is a high-resolution
// waitable timer where Windows has one (Windows 10 1803 and later), else a
// plain one with the timer resolution raised to 1 ms while the thread runs.
class PollTimer {
public:
    PollTimer()
        : timer(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS))
    {
        if (timer != nullptr)
            return;
        // Remembered because every successful timeBeginPeriod needs a matching timeEndPeriod.
        raisedResolution = timeBeginPeriod(1) == TIMERR_NOERROR;
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ~PollTimer()
    {
        if (timer != nullptr)
            CloseHandle(timer);
        if (raisedResolution)
            timeEndPeriod(1);
    }
    PollTimer(const PollTimer&) = delete;
    PollTimer& operator=(const PollTimer&) = delete;

    // Returns once 2 ms of the steady clock have passed.
    void pause()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(2);
        for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
                until - now);
            LARGE_INTEGER due{};
            // A negative due time is relative: the full 2 ms is -20000. The minimum of 1 covers a
            // remainder under 100 ns, which truncates to 0 and would no longer be a relative time.
            due.QuadPart = -std::max<long long>(left.count(), 1); // relative, in 100 ns
            if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) ||
                WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0)
                Sleep(1);
        }
    }

private:
    HANDLE timer;
    bool raisedResolution = false;
};

} // namespace

SoundPlayer::~SoundPlayer()
{
    // Destroying a thread that is still joinable would end the process.
    stop();
}

bool SoundPlayer::push(std::int32_t event)
{
    if (failed.load())
        return false;
    // A thread whose run has returned stays joinable until stop joins it, so a failed player is
    // not restarted here.
    if (!thread.joinable()) {
        // stop leaves the request set; without this reset the new thread would leave its loop at
        // once.
        stopRequested.exchange(false);
        try {
            thread = std::thread(&SoundPlayer::run, this);
        } catch (const std::exception&) {
            failed.exchange(true);
            return false;
        }
    }
    if (event == 5) {
        // A counter takes no ring slots, so frequent thrust events cannot crowd out the others;
        // run reads the total once per buffer.
        thrustCount.fetch_add(1);
        return true;
    }
    const std::uint32_t w = writeIndex.load(std::memory_order_relaxed);
    const std::uint32_t r = readIndex.load(std::memory_order_acquire);
    // Both indices run freely and the unsigned difference survives wrap-around: w = 2 and r =
    // 4294967295 give 3 waiting events. When 128 wait, the new event is dropped and push still
    // returns true.
    if (w - r < ringSize) {
        events[w % ringSize] = event;
        // The release store follows the slot write, so the audio thread sees the event before the
        // index that announces it.
        writeIndex.store(w + 1, std::memory_order_release);
    }
    return true;
}

void SoundPlayer::stop()
{
    stopRequested.store(true, std::memory_order_release);
    if (thread.joinable())
        thread.join();
    // Only after the join, because run also writes readIndex and may set failed until it ends.
    readIndex.exchange(writeIndex.load());
    failed.exchange(false);
}

// The device is opened and closed on this thread, so push does not wait for it. Exceptions are
// caught because one that left a thread function would end the process.
void SoundPlayer::run()
{
    try {
        WaveOut out;
        if (!out.open()) {
            failed.exchange(true);
            return;
        }
        bwk::arcade::EffectStream stream;
        stream.prepare(sceneWord.load(), thrustCount.load());
        PollTimer poll;

        while (!stopRequested.load(std::memory_order_acquire)) {
            bool filled = false;
            for (int h = 0; h < bufferCount && !stopRequested.load(std::memory_order_acquire); ++h) {
                WAVEHDR& header = out.headers[h];
                // A header is free when it was never queued or when the device has marked it done.
                if ((header.dwFlags & WHDR_INQUEUE) && !(header.dwFlags & WHDR_DONE))
                    continue;

                stream.setScene(sceneWord.load());
                // The end is read once; events pushed while this loop runs wait for the next
                // buffer. They are taken before rendering so that they can affect this block.
                const std::uint32_t end = writeIndex.load(std::memory_order_acquire);
                for (std::uint32_t k = readIndex.load(std::memory_order_relaxed); k != end; ++k)
                    stream.take(events[k % ringSize]);
                readIndex.store(end, std::memory_order_release);
                stream.seeThrust(thrustCount.load());
                stream.render(out.samples[h]);
                if (waveOutWrite(out.device, &header, sizeof header) != MMSYSERR_NOERROR) {
                    failed.exchange(true);
                    return;
                }
                filled = true;
            }
            if (!filled)
                poll.pause();
        }
        stream.release();
    } catch (...) {
        failed.exchange(true);
    }
}
