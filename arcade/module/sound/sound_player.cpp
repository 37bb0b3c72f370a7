#include "sound_player.h"

SoundPlayer::~SoundPlayer()
{
    stop();
}

bool SoundPlayer::push(std::int32_t event)
{
    if (failed.load())
        return false;
    if (event == 5) {
        thrustCount.fetch_add(1);
        return true;
    }
    const std::uint32_t w = writeIndex.load(std::memory_order_relaxed);
    const std::uint32_t r = readIndex.load(std::memory_order_acquire);
    if (w - r < ringSize) {
        events[w % ringSize] = event;
        writeIndex.store(w + 1, std::memory_order_release);
    }
    return true;
}

void SoundPlayer::stop()
{
    stopRequested.store(true);
    readIndex.store(writeIndex.load());
    failed.store(false);
}
