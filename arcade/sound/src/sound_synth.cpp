/*
 * Turns queued effect kinds into stereo samples. queueEffect fills a ring, and renderFrame empties
 * it onto voices, sums them into a dry pair and sends that through chorus, echo and room to the
 * output. prepare must come first, because renderFrame uses the delay lines without a check. The
 * queue counters run freely and are reduced only when indexing, and one frame counter positions
 * all delay lines. The tail counter keeps the echo and room audible after the last voice ends.
 */
#include "bwk/arcade/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace bwk::arcade {

namespace {

constexpr double twoPi = 6.283185307179586;

constexpr SoundTheme glassGarden{"Glass Garden", 90.0f, 174.6141f, 0.76f, 0.45f, 0.4f, 0.03f, 0.75f, 0.41f,
                                 0.32f, 0.78f, {0, 2, 4, 7, 9}};
constexpr SoundTheme deepCurrent{"Deep Current", 78.0f, 97.9989f, 0.3f, 0.33f, 0.6f, 0.14f, 1.5f, 0.48f,
                                 0.42f, 0.98f, {0, 3, 5, 7, 10}};

// The games use the memory (4) and lander (7) scenes only; the other rows
// sound like the memory game's theme.
constexpr SoundTheme named(const char* name)
{
    SoundTheme theme = glassGarden;
    theme.name = name;
    return theme;
}

enum class PitchCurve { drop, glide, steps, sweep };

struct EffectShape {
    double duration; // seconds
    double multiple; // of the theme's root
    PitchCurve curve;
    bool bright;
};

// The shape of a kind; null for a kind the synthesiser does not know.
const EffectShape* shapeOf(std::int32_t kind)
{
    // Static storage keeps the returned pointers valid after the call.
    static constexpr EffectShape blip{0.35, 4.0, PitchCurve::drop, true};
    static constexpr EffectShape match{0.3, 4.0, PitchCurve::drop, true};
    static constexpr EffectShape fall{0.58, 1.0, PitchCurve::glide, false};
    static constexpr EffectShape fanfare{0.86, 2.0, PitchCurve::steps, true};
    static constexpr EffectShape crash{0.9, 0.5, PitchCurve::glide, false};
    static constexpr EffectShape rise{0.3, 1.0, PitchCurve::sweep, false};
    switch (kind) {
    case effect::blip: return &blip;
    case effect::match: return &match;
    case effect::fall: return &fall;
    case effect::fanfare: return &fanfare;
    case effect::crash: return &crash;
    case effect::rise: return &rise;
    default: return nullptr;
    }
}

// A factor on the base frequency; age is in seconds and v is the elapsed share of the duration,
// from 0 to below 1. Drop starts 9% high and settles quickly, glide falls linearly towards 0.35,
// and sweep rises towards 1.5 octaves. Steps changes each quarter: v = 0.6 gives index 2, a factor
// of 1.5.
double pitchOf(PitchCurve curve, double age, double v)
{
    static constexpr double steps[4] = {1.0, 1.2, 1.5, 2.0};
    switch (curve) {
    case PitchCurve::drop: return 1.0 + 0.09 * std::exp(-85.0 * age);
    case PitchCurve::glide: return 1.0 - 0.65 * v;
    case PitchCurve::steps: return steps[std::min(static_cast<int>(4.0 * v), 3)];
    case PitchCurve::sweep: return std::exp2(1.5 * v);
    }
    return 1.0;
}

double frac(double x)
{
    return x - std::floor(x);
}

// A line read at a fractional delay, with linear interpolation.
float readLine(const float* line, std::uint32_t mask, std::uint32_t i, float delay)
{
    // At least 1, so the slot about to be written is not read; at most mask - 1, so the second
    // sample, one frame further back, does not wrap round to that slot.
    delay = std::clamp(delay, 1.0f, static_cast<float>(mask - 1));
    const auto m = static_cast<std::uint32_t>(delay);
    const float a = delay - static_cast<float>(m);
    // A delay of 2.25 mixes 0.75 of the sample two frames back with 0.25 of the one three back.
    // Unsigned wrap and the mask keep the index valid when i is smaller than the delay.
    return (1.0f - a) * line[(i - m) & mask] + a * line[(i - m - 1) & mask];
}

// Stops the feedback lines from fading into denormal numbers, which are slow on many processors.
float flushTiny(float x)
{
    return std::fabs(x) < 1e-12f ? 0.0f : x;
}

} // namespace

const SoundTheme soundThemes[soundThemeCount] = {
    named("Neon Harbor"),   named("Velvet Orbit"), named("Copper Circuit"), glassGarden,
    named("Diamond Frost"), named("Solar Arcade"), deepCurrent,             named("Rose Mirage"),
    named("Ion Cathedral"), named("Prism Finale"),
};

void SoundSynth::prepare(double rate)
{
    // NaN becomes the lowest rate.
    sampleRate = rate >= 8000.0 ? std::min(rate, 192000.0) : 8000.0;
    for (EffectVoice& voice : voices)
        voice = EffectVoice{};
    // Empties the queue by moving the read counter up to the write counter.
    queueRead.exchange(queueWrite);
    tail = 0;
    effectCount = 0;
    // make_unique zero-fills the structure, including the damping state and the frame counter.
    delayMemory = std::make_unique<DelayMemory>();
    // The coefficient follows the rate so that the filter settles equally fast in seconds; at
    // 48000 it is about 0.359.
    damping = static_cast<float>(1.0 - std::exp(-21362.83004441059 / sampleRate));
}

void SoundSynth::queueEffect(std::int32_t kind)
{
    // The unsigned difference is the number waiting, even after the counters wrap. Refusing
    // unknown kinds here is what lets renderFrame dereference shapeOf without a test.
    if (!shapeOf(kind) || queueWrite - queueRead.load() >= queueSize)
        return;
    queue[queueWrite % queueSize] = kind;
    ++queueWrite;
}

void SoundSynth::renderFrame(float& left, float& right)
{
    // Scene 12 gives index 1; the clamp prevents a negative index.
    const int themeIndex = (std::clamp(scene, 1, 65535) - 1) % soundThemeCount;
    const SoundTheme& theme = soundThemes[themeIndex];
    const double rate = sampleRate;

    // Start the queued effects on free voices, else on the oldest.
    for (std::uint32_t k = queueRead.load(); k != queueWrite; ++k) {
        EffectVoice* voice = nullptr;
        for (EffectVoice& candidate : voices)
            if (!candidate.active) {
                voice = &candidate;
                break;
            }
        if (!voice) {
            // On equal ages the lowest voice wins, so with all voices started in the same frame
            // the first is replaced.
            voice = &voices[0];
            for (EffectVoice& candidate : voices)
                if (candidate.age > voice->age)
                    voice = &candidate;
        }
        const std::uint32_t n = effectCount;
        voice->kind = queue[k % queueSize];
        voice->age = 0.0;
        voice->phase = 0.0;
        voice->octavePhase = 0.0;
        voice->active = true;
        // Spreads successive effects across the stereo field: the first is centred, the second
        // almost fully right.
        voice->pan = static_cast<float>(std::sin(n * 1.618) * 0.45);
        effectCount = n + 1;
        // Walks through the scale from its second step: with steps 0, 2, 4, 7, 9 the first effect
        // is raised by 2 semitones, a ratio of about 1.122.
        voice->ratio = std::exp2(theme.scale[(n + 1) % 5] / 12.0);
    }
    queueRead.store(queueWrite);

    // The voices.
    float dryLeft = 0.0f;
    float dryRight = 0.0f;
    bool active = false;
    for (EffectVoice& voice : voices) {
        if (!voice.active)
            continue;
        const EffectShape& shape = *shapeOf(voice.kind);
        const double v = voice.age / shape.duration;
        // Ending the voice here also keeps 1 - v positive for the power in the envelope below.
        if (v >= 1.0) {
            voice.active = false;
            continue;
        }
        active = true;
        const double age = voice.age;
        const double f0 = shape.multiple * voice.ratio * theme.root;
        const double f = std::min(pitchOf(shape.curve, age, v) * f0, 0.12 * rate);
        // Adding up the phase keeps the wave continuous while the pitch moves. The partials are
        // whole multiples of it and survive the wrap; the factor 2.006 is not whole, so that tone
        // needs its own phase.
        voice.phase = frac(voice.phase + f / rate);
        voice.octavePhase = frac(voice.octavePhase + 2.006 * f / rate);

        static constexpr double partialWeights[3] = {0.18, 0.08, 0.035};
        double s = 0.58 * std::sin(twoPi * voice.phase);
        for (int j = 2; j <= 4; ++j)
            if (0.45 * rate > j * f)
                s += std::sin(j * twoPi * voice.phase) * (theme.brightness + 0.4) * partialWeights[j - 2] *
                     std::exp(-(j - 1) * age * 11.0);
        const double o = std::sin(twoPi * voice.octavePhase) * (shape.bright ? 0.25 : 0.09);
        const double k = shape.bright ? 9.0 : 28.0;
        // Rises from zero within 3.5 ms to avoid a click and falls to zero at the end of the
        // duration.
        const double e = std::pow(1.0 - v, 2.4) * std::min(age / 0.0035, 1.0);
        const auto x = static_cast<float>(e * (std::exp(-age * k) * o + s) * 0.2);
        // The two shares add up to 1: a pan of 0.45 gives 0.275 left and 0.725 right.
        dryLeft = static_cast<float>(dryLeft + (0.5 - voice.pan / 2) * x);
        dryRight = static_cast<float>(dryRight + (0.5 + voice.pan / 2) * x);
        voice.age += 1.0 / rate;
    }

    // Restarted on every frame with a sounding voice: 108000 frames at 48000.
    if (active)
        tail = static_cast<std::int32_t>(rate * 2.25);
    else if (tail > 0)
        --tail;

    // The effect lines, in single precision.
    DelayMemory& lines = *delayMemory;
    const std::uint32_t i = lines.frame++;
    const auto rateF = static_cast<float>(rate);
    const auto lfo = static_cast<float>(std::sin(i * twoPi * (0.13 + 0.025 * themeIndex) / rate));
    const float gain = theme.drive * 3.0f + 1.0f;

    float a = readLine(lines.chorusLeft, DelayMemory::chorusMask, i, (0.017f + 0.003f * lfo) * rateF);
    float b = readLine(lines.chorusRight, DelayMemory::chorusMask, i, (0.027f - 0.001f * lfo) * rateF);
    lines.chorusLeft[i & DelayMemory::chorusMask] = dryLeft;
    // Dividing by the gain keeps quiet signals near their level and limits loud ones to 1 / gain.
    const float chorusLeft =
        std::tanh((dryLeft + a * theme.chorusOwn * 0.32f + b * theme.chorusCross * 0.3f) * gain) / gain;

    // The slow oscillator moves this tap opposite to the left channel's, which widens the sound.
    a = readLine(lines.chorusRight, DelayMemory::chorusMask, i, (0.017f - 0.003f * lfo) * rateF);
    b = readLine(lines.chorusLeft, DelayMemory::chorusMask, i, (0.027f + 0.001f * lfo) * rateF);
    lines.chorusRight[i & DelayMemory::chorusMask] = dryRight;
    const float chorusRight =
        std::tanh((dryRight + a * theme.chorusOwn * 0.32f + b * theme.chorusCross * 0.3f) * gain) / gain;

    // Frames per beat: 90 beats per minute at 48000 give 32000, so 0.75 beats are 24000. The
    // longest echo, 1.75 beats at 78 and 192000, takes about 258462 frames and still fits the
    // line.
    const float beat = rateF * (60.0f / theme.tempo);
    const float echoLeft = readLine(lines.echoLeft, DelayMemory::echoMask, i, theme.echoBeats * beat);
    const float echoRight = readLine(lines.echoRight, DelayMemory::echoMask, i, (theme.echoBeats + 0.25f) * beat);
    lines.dampLeft += (echoLeft - lines.dampLeft) * damping;
    lines.dampRight += (echoRight - lines.dampRight) * damping;

    const float roomLeft =
        readLine(lines.roomLeft, DelayMemory::roomMask, i, (0.023f + 0.051f * theme.roomSize) * rateF);
    const float roomRight =
        readLine(lines.roomRight, DelayMemory::roomMask, i, (0.031f + 0.061f * theme.roomSize) * rateF);

    // Each side is fed from the other's damped echo, so repeats alternate between the channels.
    lines.echoLeft[i & DelayMemory::echoMask] = flushTiny(chorusLeft + lines.dampRight * theme.echoFeedback);
    lines.echoRight[i & DelayMemory::echoMask] = flushTiny(chorusRight + lines.dampLeft * theme.echoFeedback);
    // The feedback gains add up to 0.61, below 1, so the room dies away.
    lines.roomLeft[i & DelayMemory::roomMask] = flushTiny(roomLeft * 0.38f + chorusLeft + roomRight * 0.23f);
    lines.roomRight[i & DelayMemory::roomMask] = flushTiny(roomRight * 0.38f + chorusRight + roomLeft * 0.23f);

    const float wetLeft = theme.wetMix * roomLeft + 0.3f * lines.dampLeft;
    const float wetRight = theme.wetMix * roomRight + 0.3f * lines.dampRight;

    // Tested after the lines are updated, so they keep advancing during silence.
    if (!active && tail <= 0) {
        left = 0.0f;
        right = 0.0f;
        return;
    }
    // Fades only echo and room, over the last 0.22 s of the tail; at 48000, 5280 frames left give
    // 0.5.
    const float fade = active ? 1.0f : std::clamp(static_cast<float>(tail / (0.22 * rate)), 0.0f, 1.0f);
    left = std::tanh((wetLeft * fade + chorusLeft) / 0.28f) * 0.28f;
    right = std::tanh((wetRight * fade + chorusRight) / 0.28f) * 0.28f;
}

} // namespace bwk::arcade
