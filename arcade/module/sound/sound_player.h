// The effect sound player of one game window: the window pushes event codes
// into a single-producer ring; an audio thread, started by the first event,
// turns them into effects of the synthesiser and streams them as 48 kHz
// 16-bit stereo to the default wave-out device. Sound is best effort: when the
// device cannot be opened or written, the player marks itself failed and the
// next push says so.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Queues one event (5, thrust, is counted instead), starting the audio
    // thread when none runs; false only when the player has failed since the
    // last stop. Window thread only.
    bool push(std::int32_t event);
    // Ends and joins the audio thread, drops waiting events and clears the
    // failure. Window thread only.
    void stop();

    std::atomic<std::int32_t> sceneWord{1}; // theme selector, set once by the window

private:
    friend struct SoundPlayerTestAccess;

    static constexpr std::uint32_t ringSize = 128;

    void run();

    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> failed{false};
    std::atomic<std::uint32_t> readIndex{0};
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::int32_t> thrustCount{0};
    std::int32_t events[ringSize] = {};
};
