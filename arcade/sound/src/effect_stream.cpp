/*
 * Turns event codes and a thrust count into 16-bit stereo buffers. take() and seeThrust() only
 * change state: a queued effect, a hold-off, the frames left of engine noise. render() then
 * consumes that state frame by frame, so time advances only there. prepare() must come first,
 * since it allocates the lines that rendering needs.
 */
#include "bwk/arcade/effect_stream.h"

#include <algorithm>
#include <iterator>

namespace bwk::arcade {

namespace {

// The sound event codes the window sends, the effect each one starts and the
// frames within which a repeat of it is dropped. Code 5 (thrust) is counted.
struct EventSound {
    std::int32_t event;
    std::int32_t effect;
    std::int32_t holdOff;
};
// The row index is also the index into holdOff, so the row count must not exceed eventSlots. Event
// and effect codes are separate numberings: event 13 starts effect 3, while effect 13 belongs to
// event 0.
constexpr EventSound eventSounds[] = {
    {0, effect::blip, 1400},  {1, effect::match, 500}, {2, effect::fall, 500},
    {3, effect::fanfare, 500}, {4, effect::crash, 500}, {13, effect::rise, 500},
};

int eventSlot(std::int32_t event)
{
    for (int i = 0; i < static_cast<int>(std::size(eventSounds)); ++i)
        if (eventSounds[i].event == event)
            return i;
    return -1;
}

} // namespace

std::int16_t outputSample(float value)
{
    // The clamp keeps the product within +-9830, so the cast cannot overflow.
    return static_cast<std::int16_t>(std::clamp(value, -0.3f, 0.3f) * 32767.0f);
}

float ThrustNoise::next()
{
    const double target = remaining > 0 ? 1.0 : 0.0;
    if (remaining > 0)
        --remaining;
    // Closes 0.2% of the gap per frame, about 500 frames to cover 63% of it, so the noise fades in
    // and out without a click.
    envelope += (target - envelope) * 0.002;
    generator = generator * 1664525u + 1013904223u;
    // The top 24 bits of the generator map to [-1, 1]; the 0.09 and 0.91 weights sum to 1, so the
    // filtered value stays in that range too.
    noise = ((generator >> 8) / 8388607.5 - 1.0) * 0.09 + noise * 0.91;
    return static_cast<float>(noise * envelope * 0.035);
}

void EffectStream::prepare(std::int32_t sceneWord, std::int32_t thrustCount)
{
    synth.prepare(rate);
    setScene(sceneWord);
    std::fill(std::begin(holdOff), std::end(holdOff), 0);
    // Thrusts counted before this call make no noise.
    lastThrust = thrustCount;
    thrust = ThrustNoise{};
}

void EffectStream::setScene(std::int32_t sceneWord)
{
    synth.scene = std::clamp(sceneWord, 1, 65535);
}

void EffectStream::take(std::int32_t event)
{
    const int slot = eventSlot(event);
    if (slot < 0 || holdOff[slot] > 0)
        return;
    synth.queueEffect(eventSounds[slot].effect);
    holdOff[slot] = eventSounds[slot].holdOff;
}

void EffectStream::seeThrust(std::int32_t thrustCount)
{
    if (thrustCount == lastThrust)
        return;
    lastThrust = thrustCount;
    // Restarts the count instead of adding to it, so rapid thrusts never pile up beyond 6000
    // frames (125 ms).
    thrust.remaining = thrustFrames;
}

void EffectStream::render(std::int16_t* samples)
{
    for (int f = 0; f < bufferFrames; ++f) {
        float left = 0.0f;
        float right = 0.0f;
        synth.renderFrame(left, right);
        const float noise = thrust.next();
        samples[2 * f] = outputSample(left + noise);
        samples[2 * f + 1] = outputSample(right + noise);
        // Counts down per frame, not per buffer: 1400 frames span three buffers of 512, while 500
        // run out within one.
        for (std::int32_t& counter : holdOff)
            if (counter > 0)
                --counter;
    }
}

} // namespace bwk::arcade
