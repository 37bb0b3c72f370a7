// The effect sound player of one game window: the window pushes event codes
// into a single-producer ring that the audio thread consumes. The audio
// thread is not built yet: events wait in the ring until stop() drops them.
#pragma once

#include <atomic>
#include <cstdint>

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Queues one event (5, thrust, is counted instead); false only when the
    // player has failed since the last stop.
    bool push(std::int32_t event);
    // Ends the audio thread, drops waiting events and clears the failure.
    void stop();

    std::atomic<std::int32_t> sceneWord{1}; // theme selector, set once by the window

private:
    friend struct SoundPlayerTestAccess;

    static constexpr std::uint32_t ringSize = 128;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> failed{false};
    std::atomic<std::uint32_t> readIndex{0};
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::int32_t> thrustCount{0};
    std::int32_t events[ringSize] = {};
};
