// What the sound player's audio thread makes of the window's events, one
// output buffer at a time: each event starts its effect unless a repeat of
// it came within its hold-off, the engine noise follows the thrust count,
// and the synthesiser's frames plus the noise go out as 48 kHz 16-bit
// stereo, never beyond 0.3 of full scale. Allocates only in prepare(); used
// by one thread.
#pragma once

#include "bwk/arcade/sound_synth.h"

#include <cstdint>

namespace bwk::arcade {

// A sample clamped to [-0.3, 0.3], scaled by 32767 and truncated toward 0.
std::int16_t outputSample(float value);

// Low-passed white noise under an envelope that rises while frames remain
// and decays after them.
struct ThrustNoise {
    std::uint32_t generator = 1925;
    double noise = 0.0;
    double envelope = 0.0;
    std::int32_t remaining = 0; // frames

    float next();
};

class EffectStream {
public:
    static constexpr int bufferFrames = 512;
    static constexpr double rate = 48000.0;
    static constexpr std::int32_t thrustFrames = 6000;

    // Starts over: a prepared synthesiser of the scene, no hold-off, the noise
    // at rest and the thrust count taken as seen. Throws when the
    // synthesiser's lines cannot be allocated.
    void prepare(std::int32_t sceneWord, std::int32_t thrustCount);
    // The scene word, clamped to 1..65535, for the next buffer.
    void setScene(std::int32_t sceneWord);
    // One event taken from the ring: its effect is queued unless the same
    // event sounded within its hold-off.
    void take(std::int32_t event);
    // The engine noise lasts 6000 frames more when the count has moved.
    void seeThrust(std::int32_t thrustCount);
    // The next buffer: bufferFrames interleaved left/right samples.
    void render(std::int16_t* samples);
    // Releases the synthesiser's lines.
    void release() { synth.release(); }

private:
    friend struct EffectStreamTestAccess;

    static constexpr int eventSlots = 6;

    SoundSynth synth;
    std::int32_t holdOff[eventSlots] = {}; // frames, per event code
    std::int32_t lastThrust = 0;
    ThrustNoise thrust;
};

} // namespace bwk::arcade
