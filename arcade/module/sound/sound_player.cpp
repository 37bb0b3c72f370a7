/*
 * Plays event sounds on a thread of its own. push hands event codes over through a ring, or raises
 * a counter for thrust, and run polls both whenever it refills one of four wave-out buffers. The
 * synthesiser's output and the thrust noise are mixed frame by frame and queued on the device. The
 * ring relies on one writer and one reader, each advancing its own index. After a failure the
 * player stays silent until stop has joined the thread and cleared the flag; a later push then
 * starts a new one.
 */
#include "sound_player.h"

#include "bwk/arcade/sound_synth.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Four buffers of 512 frames hold 2048 frames, about 43 ms at 48 kHz, which bounds how long a new
// event waits behind sound already queued. Fewer or smaller buffers react faster but leave less
// time to refill.
constexpr int bufferCount = 4;
constexpr int bufferFrames = 512;
constexpr double outputRate = 48000.0;

// The sound event codes the window sends, the effect each one starts and the
// frames within which a repeat of it is dropped. Code 5 (thrust) is counted.
struct EventSound {
    std::int32_t event;
    std::int32_t effect;
    // Counted in frames, but events are read at buffer starts. A value of 500 is used up within
    // one 512-frame buffer, so it drops repeats read together; 1400 lasts until the third buffer
    // after.
    std::int32_t holdOff;
};
constexpr EventSound eventSounds[] = {
    {0, bwk::arcade::effect::blip, 1400},   {1, bwk::arcade::effect::match, 500},
    {2, bwk::arcade::effect::fall, 500},    {3, bwk::arcade::effect::fanfare, 500},
    {4, bwk::arcade::effect::crash, 500},   {13, bwk::arcade::effect::rise, 500},
};
constexpr int eventSoundCount = static_cast<int>(sizeof eventSounds / sizeof eventSounds[0]);

// Gives the index into eventSounds, which is also the index of the event's hold-off counter, or -1
// for a code without an effect.
int eventSlot(std::int32_t event)
{
    for (int i = 0; i < eventSoundCount; ++i)
        if (eventSounds[i].event == event)
            return i;
    return -1;
}

// The wave-out device and its prepared headers; reset, unprepared and closed
// when it goes.
struct WaveOut {
    HWAVEOUT device = nullptr;
    WAVEHDR headers[bufferCount] = {};
    std::int16_t samples[bufferCount][bufferFrames * 2] = {};
    // Counts the headers prepared so far, so that the destructor unprepares just those when open
    // stops halfway.
    int prepared = 0;

    bool open()
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 48000;
        // Must agree with the other fields: 2 channels x 2 bytes = 4 bytes per frame, and 4 x
        // 48000 = 192000 bytes per second.
        format.nAvgBytesPerSec = 192000;
        format.nBlockAlign = 4;
        format.wBitsPerSample = 16;
        format.cbSize = 0;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            device = nullptr;
            return false;
        }
        for (WAVEHDR& header : headers) {
            // The header points into this object's own array, so the object must stay where it is
            // while the device is open.
            header.lpData = reinterpret_cast<LPSTR>(samples[prepared]);
            header.dwBufferLength = sizeof samples[0];
            // The device is left open on this failure; the destructor closes it.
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
        // The reset comes first because it returns queued buffers. A header still in the queue
        // cannot be unprepared, and a device with queued buffers cannot be closed.
        waveOutReset(device);
        for (int i = 0; i < prepared; ++i)
            waveOutUnprepareHeader(device, &headers[i], sizeof headers[i]);
        waveOutClose(device);
    }
};

// The engine's noise: low-passed white noise under an envelope that follows
// the thrust events seen at buffer starts.
struct ThrustNoise {
    std::uint32_t generator = 1925;
    double noise = 0.0;
    double envelope = 0.0;
    std::int32_t remaining = 0;

    float next()
    {
        const double target = remaining > 0 ? 1.0 : 0.0;
        if (remaining > 0)
            --remaining;
        // Moves 0.2% of the remaining distance per frame, a time constant of about 500 frames or
        // 10 ms, so the noise fades in and out without a click.
        envelope += (target - envelope) * 0.002;
        generator = generator * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to -1 to 1. As 0.09 + 0.91 = 1, the filtered value stays in
        // that range too, and the result below stays within 0.035.
        noise = ((generator >> 8) / 8388607.5 - 1.0) * 0.09 + noise * 0.91;
        return static_cast<float>(noise * envelope * 0.035);
    }
};

// The clamp limits loudness and keeps the conversion in range: 0.3 becomes 9830, far from the
// 16-bit limit.
std::int16_t toSample(float value)
{
    return static_cast<std::int16_t>(std::clamp(value, -0.3f, 0.3f) * 32767.0f);
}

std::int32_t clampedScene(std::int32_t word)
{
    return std::clamp(word, 1, 65535);
}

} // namespace

// A thread object destroyed while joinable ends the process, so the thread is joined first.
SoundPlayer::~SoundPlayer()
{
    stop();
}

bool SoundPlayer::push(std::int32_t event)
{
    // A thread that ended by failing is still joinable, so without this test events would be
    // queued for nobody.
    if (failed.load())
        return false;
    if (!thread.joinable()) {
        // Cleared before the thread exists; a request left from the last stop would end its loop
        // at once.
        stopRequested.exchange(false);
        try {
            thread = std::thread(&SoundPlayer::run, this);
        } catch (const std::exception&) {
            failed.exchange(true);
            return false;
        }
    }
    if (event == 5) {
        // Thrust needs no slot, so frequent thrust events cannot crowd other events out of the
        // ring.
        thrustCount.fetch_add(1);
        return true;
    }
    const std::uint32_t w = writeIndex.load(std::memory_order_relaxed);
    const std::uint32_t r = readIndex.load(std::memory_order_acquire);
    // The unsigned difference stays right when the indices wrap, and 128 divides 2^32, so the
    // slots stay in step too. With w = 130 and r = 2 the ring is full: the event is dropped, yet
    // push returns true.
    if (w - r < ringSize) {
        events[w % ringSize] = event;
        // The release store comes after the slot is written, so a reader that sees the new index
        // also sees the event.
        writeIndex.store(w + 1, std::memory_order_release);
    }
    return true;
}

void SoundPlayer::stop()
{
    stopRequested.store(true, std::memory_order_release);
    if (thread.joinable())
        thread.join();
    // Waits for the join, because until then the audio thread may still write readIndex and
    // failed.
    readIndex.exchange(writeIndex.load());
    failed.exchange(false);
}

void SoundPlayer::run()
{
    // An exception leaving a thread function would end the process, so it is turned into a failure
    // that the next push reports.
    try {
        WaveOut out;
        if (!out.open()) {
            failed.exchange(true);
            return;
        }
        bwk::arcade::SoundSynth synth;
        synth.prepare(outputRate);
        synth.scene = clampedScene(sceneWord.load());
        std::int32_t holdOff[eventSoundCount] = {};
        std::int32_t lastThrust = thrustCount.load();
        ThrustNoise thrust;

        while (!stopRequested.load(std::memory_order_acquire)) {
            bool filled = false;
            for (int h = 0; h < bufferCount && !stopRequested.load(std::memory_order_acquire); ++h) {
                WAVEHDR& header = out.headers[h];
                // Skips a buffer that the device still holds. A fresh one has neither flag and is
                // filled at once.
                if ((header.dwFlags & WHDR_INQUEUE) && !(header.dwFlags & WHDR_DONE))
                    continue;

                synth.scene = clampedScene(sceneWord.load());
                const std::uint32_t end = writeIndex.load(std::memory_order_acquire);
                for (std::uint32_t k = readIndex.load(std::memory_order_relaxed); k != end; ++k) {
                    const int slot = eventSlot(events[k % ringSize]);
                    // Unknown and held-off events are still consumed, as readIndex moves past them
                    // below.
                    if (slot < 0 || holdOff[slot] > 0)
                        continue;
                    synth.queueEffect(eventSounds[slot].effect);
                    holdOff[slot] = eventSounds[slot].holdOff;
                }
                readIndex.store(end, std::memory_order_release);

                const std::int32_t thrustNow = thrustCount.load();
                // Any change of the count, by one or by several, sets the noise to 6000 frames,
                // 125 ms, from here. Steady thrust events thus extend it without adding up.
                if (thrustNow != lastThrust) {
                    lastThrust = thrustNow;
                    thrust.remaining = 6000;
                }

                std::int16_t* samples = out.samples[h];
                for (int f = 0; f < bufferFrames; ++f) {
                    float left = 0.0f;
                    float right = 0.0f;
                    synth.renderFrame(left, right);
                    const float noise = thrust.next();
                    samples[2 * f] = toSample(left + noise);
                    samples[2 * f + 1] = toSample(right + noise);
                    for (std::int32_t& counter : holdOff)
                        if (counter > 0)
                            --counter;
                }
                if (waveOutWrite(out.device, &header, sizeof header) != MMSYSERR_NOERROR) {
                    failed.exchange(true);
                    return;
                }
                filled = true;
            }
            // Sleeps when every buffer is still queued; 2 ms is well below the 10.7 ms that one
            // buffer lasts.
            if (!filled)
                std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
        }
        synth.release();
    } catch (...) {
        failed.exchange(true);
    }
}
