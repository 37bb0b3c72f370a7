// The games' effect synthesiser: short additive tones with a pitch curve and
// a decaying envelope on up to 16 voices, summed and sent through a stereo
// chorus with a soft drive, a beat-synced ping-pong echo, a pair of
// cross-fed comb filters (the room) and a final soft clip, one stereo frame
// at a time. Allocates only in prepare(); used by one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace bwk::arcade {

// One sound theme; the scene selects the row (scene - 1) mod 10.
struct SoundTheme {
    const char* name;
    float tempo;        // beats per minute of the echo
    float root;         // root frequency in Hz
    float brightness;   // extra weight of the upper partials
    float chorusOwn;    // gain of a channel's own chorus tap
    float chorusCross;  // gain of the other channel's chorus tap
    float drive;        // drive of the chorus soft clip
    float echoBeats;    // echo length in beats (left; the right is 0.25 beat longer)
    float echoFeedback; // echo feedback, crossed between the channels
    float wetMix;       // level of the room in the output
    float roomSize;     // lengthens the room combs
    std::int32_t scale[5]; // semitone steps
};

constexpr int soundThemeCount = 10;
extern const SoundTheme soundThemes[soundThemeCount];

// Effect kinds that the sound player queues.
namespace effect {
constexpr std::int32_t blip = 13;      // card turned, sound switched on
constexpr std::int32_t match = 2;
constexpr std::int32_t fall = 6;       // miss, memory game over
constexpr std::int32_t fanfare = 7;    // level complete, landing
constexpr std::int32_t crash = 8;      // failed touchdown
constexpr std::int32_t rise = 3;       // next level
} // namespace effect

struct EffectVoice {
    std::int32_t kind = 0;
    double age = 0.0;         // seconds since the start
    double phase = 0.0;       // cycles in [0, 1)
    double octavePhase = 0.0; // cycles in [0, 1)
    double ratio = 1.0;       // pitch ratio of the scale step
    float pan = 0.0f;         // -0.45 (left) to 0.45 (right)
    bool active = false;
};

// The effect lines, zero-filled; every line is written at frame & its mask.
struct DelayMemory {
    static constexpr std::uint32_t echoMask = 0x3ffff;
    static constexpr std::uint32_t roomMask = 0x7fff;
    static constexpr std::uint32_t chorusMask = 0x3fff;

    float echoLeft[echoMask + 1];
    float echoRight[echoMask + 1];
    float roomLeft[roomMask + 1];
    float roomRight[roomMask + 1];
    float chorusLeft[chorusMask + 1];
    float chorusRight[chorusMask + 1];
    float dampLeft;
    float dampRight;
    std::uint32_t frame;
};

class SoundSynth {
public:
    static constexpr int voiceCount = 16;
    static constexpr std::uint32_t queueSize = 32;

    SoundSynth() = default;
    SoundSynth(const SoundSynth&) = delete;
    SoundSynth& operator=(const SoundSynth&) = delete;

    // Starts over at the given rate (clamped to 8000..192000) with fresh,
    // silent lines, no voice and an empty queue. Throws when the lines
    // cannot be allocated.
    void prepare(double rate);
    // Queues an effect of one of the kinds above to start with the next
    // frame; dropped when 32 are waiting or the kind is unknown.
    void queueEffect(std::int32_t kind);
    // Computes the next frame; both samples are within +-0.28.
    void renderFrame(float& left, float& right);
    // Releases the lines; prepare() must be called before rendering again.
    void release() { delayMemory.reset(); }

    double rate() const { return sampleRate; }

    std::int32_t scene = 1; // 1 to 65535; selects the theme

private:
    friend struct SoundSynthTestAccess;

    EffectVoice voices[voiceCount];
    std::unique_ptr<DelayMemory> delayMemory;
    std::int32_t queue[queueSize] = {};
    std::atomic<std::uint32_t> queueRead{0};
    std::uint32_t queueWrite = 0;
    double sampleRate = 48000.0;
    std::int32_t tail = 0;          // frames left of the effects tail
    std::uint32_t effectCount = 0;  // effects started since prepare()
    float damping = 0.0f;           // one-pole coefficient of the echo damping
};

} // namespace bwk::arcade
