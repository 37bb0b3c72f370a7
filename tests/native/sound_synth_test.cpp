// The effect synthesiser: voices, pitch curves, the tone's partials and
// envelope, the queue, the effect lines with their gains, and the output
// bounds, checked against values worked out by hand from the theme table
// (memory scene 4: root 174.6141 Hz, steps 0 2 4 7 9; lander scene 7: root
// 97.9989 Hz, steps 0 3 5 7 10). And the stream of the sound player's
// buffers: the hold-offs, the engine noise and the output samples.
#include "bwk/arcade/effect_stream.h"
#include "bwk/arcade/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace bwk::arcade {

// Reaches the synthesiser's inner state for the tests. The first four methods read it: voice()
// returns a reference, so a test can keep it and watch the voice change from frame to frame, and
// waiting() is the distance between the write and read counters, that is, effects queued but not
// yet taken by a frame. lines() and holdTail() let a test change the state instead.
struct SoundSynthTestAccess {
    static const EffectVoice& voice(const SoundSynth& s, int i) { return s.voices[i]; }
    static std::uint32_t waiting(const SoundSynth& s) { return s.queueWrite - s.queueRead.load(); }
    static std::uint32_t effectCount(const SoundSynth& s) { return s.effectCount; }
    static float damping(const SoundSynth& s) { return s.damping; }
    static DelayMemory& lines(SoundSynth& s) { return *s.delayMemory; }
    // Keeps the tail from running out, so that a value planted in a delay line can be heard
    // although no effect was queued.
    static void holdTail(SoundSynth& s) { s.tail = std::numeric_limits<std::int32_t>::max(); }
};

struct EffectStreamTestAccess {
    static const SoundSynth& synth(const EffectStream& s) { return s.synth; }
};

namespace {

using Access = SoundSynthTestAccess;

constexpr int memoryScene = 4;
constexpr int landerScene = 7;
constexpr double memoryRoot = 174.6141;

struct Frame {
    float left;
    float right;
};

Frame render(SoundSynth& synth)
{
    Frame f{};
    synth.renderFrame(f.left, f.right);
    return f;
}

std::vector<Frame> renderFrames(SoundSynth& synth, int count)
{
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        frames.push_back(render(synth));
    return frames;
}

// Calling this again on a used synthesiser restarts it, which SameCuesGiveTheSameBits relies on.
// The returned pointer is the address of the argument, so nothing new is owned by the caller.
SoundSynth* prepared(SoundSynth& synth, int scene, double rate = 48000.0)
{
    synth.prepare(rate);
    synth.scene = scene;
    return &synth;
}

// The frequency a voice ran at in the last frame, from its phase step.
double lastFrequency(double phaseBefore, double phaseAfter, double rate)
{
    // Phase counts cycles and wraps at 1, so a negative difference means that the wave passed its
    // end in this frame. From 0.990 to 0.006 the difference is -0.984, the true step 0.016, and at
    // 48000 Hz that is 768 Hz. This holds as long as a voice moves less than one whole cycle per
    // frame.
    double step = phaseAfter - phaseBefore;
    if (step < 0)
        step += 1.0;
    return step * rate;
}

double semitones(int steps)
{
    return std::pow(2.0, steps / 12.0);
}

TEST(SoundSynth, IsSilentWithNothingQueued)
{
    SoundSynth synth;
    prepared(synth, memoryScene);
    for (const Frame& f : renderFrames(synth, 96000)) {
        ASSERT_EQ(f.left, 0.0f);
        ASSERT_EQ(f.right, 0.0f);
    }
}

TEST(SoundSynth, FirstMemoryBlipIsA784HzToneStartingNinePercentHigherFor035Seconds)
{
    SoundSynth synth;
    prepared(synth, memoryScene);
    synth.queueEffect(effect::blip);
    // The first effect takes the second scale step, 2 semitones, and a blip plays at four times
    // the root: 4 * 174.6141 * 1.12246 = 783.99 Hz.
    const double steady = 4 * memoryRoot * semitones(2);
    ASSERT_NEAR(steady, 783.99, 0.01);

    render(synth);
    const EffectVoice& v = Access::voice(synth, 0);
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.pan, 0.0f);
    // A new voice starts at phase 0, so after one frame the phase is exactly one step, and
    // multiplying by the rate gives the starting frequency, about 854.5 Hz.
    EXPECT_NEAR(v.phase * 48000.0, steady * 1.09, 1e-3);

    int activeFrames = 1;
    double frequency = 0;
    float louder = 0;
    // v refers to the voice inside the synthesiser, so each render updates what the loop tests.
    // The count starts at 1 for the frame rendered above, and the frame in which the voice ends is
    // not counted.
    while (v.active) {
        const double before = v.phase;
        const Frame f = render(synth);
        louder = std::max(louder, std::fabs(f.left - f.right));
        if (v.active) {
            ++activeFrames;
            frequency = lastFrequency(before, v.phase, 48000.0);
            if (activeFrames == 4800) {
                EXPECT_NEAR(frequency, steady * (1 + 0.09 * std::exp(-8.5)), 1e-3) << "0.1 s in";
            }
        }
    }
    // 0.35 s at 48000 Hz is 16800 frames. One frame of slack allows for rounding in the age the
    // voice adds up.
    EXPECT_NEAR(activeFrames, 16800, 1);
}

TEST(SoundSynth, SuccessiveEffectsWalkThePansAndTheScaleSteps)
{
    struct Expected {
        float pan;
        int steps;
    };
    // Effect i takes scale entry (i + 1) modulo 5: the first gets 2 semitones, the fifth wraps
    // round to the root, and the sixth is back at 2. The pan has no such short cycle, so the sixth
    // effect's pan is not compared.
    const Expected walk[] = {{0.0f, 2}, {0.4495f, 4}, {-0.0424f, 7}, {-0.4455f, 9}, {0.0845f, 0}, {0, 2}};
    SoundSynth synth;
    prepared(synth, memoryScene);
    for (int i = 0; i < 6; ++i) {
        synth.queueEffect(effect::blip);
        render(synth);
        const EffectVoice& v = Access::voice(synth, i);
        if (i < 5) {
            EXPECT_NEAR(v.pan, walk[i].pan, 1e-4) << "effect " << i;
        }
        EXPECT_NEAR(v.ratio, semitones(walk[i].steps), 1e-12) << "effect " << i;
    }
    // The second effect sits right of the centre.
    SoundSynth second;
    prepared(second, memoryScene);
    second.queueEffect(effect::fall);
    // A fall lasts 0.58 s, or 27840 frames, so after 30000 the first voice has ended. The blip,
    // second in the pan walk at 0.4495, is then the one running voice while the two channels are
    // summed.
    renderFrames(second, 30000);
    second.queueEffect(effect::blip);
    float left = 0;
    float right = 0;
    for (int i = 0; i < 2000; ++i) {
        const Frame f = render(second);
        left += std::fabs(f.left);
        right += std::fabs(f.right);
    }
    EXPECT_GT(right, left * 1.5f);
}

TEST(SoundSynth, EachKindHasItsPitchCurveAndDuration)
{
    struct KindCase {
        const char* name;
        std::int32_t kind;
        double duration;
        double multiple;
        // age is in seconds and v is the part of the duration already played, from 0 to 1. The
        // result multiplies the base pitch: a fall slides down to 0.35 of it, while a rise climbs
        // one and a half octaves, to about 2.83 times.
        std::function<double(double age, double v)> pitch;
    };
    const KindCase cases[] = {
        {"blip", 13, 0.35, 4, [](double a, double) { return 1 + 0.09 * std::exp(-85 * a); }},
        {"match", 2, 0.3, 4, [](double a, double) { return 1 + 0.09 * std::exp(-85 * a); }},
        {"fall", 6, 0.58, 1, [](double, double v) { return 1 - 0.65 * v; }},
        {"fanfare", 7, 0.86, 2, [](double, double v) { return v < 0.25 ? 1 : v < 0.5 ? 1.2 : v < 0.75 ? 1.5 : 2; }},
        {"crash", 8, 0.9, 0.5, [](double, double v) { return 1 - 0.65 * v; }},
        {"rise", 3, 0.3, 1, [](double, double v) { return std::pow(2.0, 1.5 * v); }},
    };
    for (const int scene : {memoryScene, landerScene}) {
        // Each case uses a new synthesiser, so its effect is the first one and takes the second
        // scale step of the scene: 2 semitones in the memory scene, 3 in the lander scene. The
        // kind's own multiple is applied later.
        const double f0Scale = scene == memoryScene ? memoryRoot * semitones(2) : 97.9989 * semitones(3);
        for (const KindCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in scene " + std::to_string(scene));
            SoundSynth synth;
            prepared(synth, scene);
            synth.queueEffect(c.kind);
            render(synth);
            const EffectVoice& v = Access::voice(synth, 0);
            ASSERT_EQ(v.kind, c.kind);
            int frames = 1;
            while (v.active) {
                // Age and phase must be read before the render, because a frame uses the pitch for
                // the age the voice had on entering it and then moves both on. Reading the age
                // afterwards would compare with the next frame's pitch.
                const double age = v.age;
                const double before = v.phase;
                render(synth);
                if (!v.active)
                    break;
                ++frames;
                const double expected = c.multiple * f0Scale * c.pitch(age, age / c.duration);
                // Checking one frame in 997 samples the whole curve without an assertion per
                // frame; a blip of 16800 frames is compared 16 times. The tolerance is relative,
                // so low and high pitches are held to the same accuracy.
                if (frames % 997 == 0) {
                    ASSERT_NEAR(lastFrequency(before, v.phase, 48000.0), expected, expected * 1e-5) << "at " << age;
                }
            }
            EXPECT_NEAR(frames, c.duration * 48000.0, 1.0);
        }
    }
}

TEST(SoundSynth, SeventeenthEffectReplacesTheOldestVoice)
{
    SoundSynth synth;
    prepared(synth, memoryScene);
    for (int i = 0; i < 16; ++i)
        synth.queueEffect(effect::blip);
    // All seventeen effects are taken by the same frame. The sixteen voices are full by the time
    // the crash is reached, and as none is older than another, the tie goes to the lowest index.
    synth.queueEffect(effect::crash);
    render(synth);
    EXPECT_EQ(Access::voice(synth, 0).kind, effect::crash) << "all of one age: the first voice";
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(Access::voice(synth, i).kind, effect::blip);

    // Voice 1 outlives voice 0, which is then reused: voice 1 is the oldest.
    SoundSynth older;
    prepared(older, memoryScene);
    older.queueEffect(effect::match);
    render(older);
    older.queueEffect(effect::fanfare);
    // 15000 frames outlast the match (14400) but not the fanfare (41280). Fifteen blips then fill
    // voice 0 and voices 2 to 15, leaving the fanfare in voice 1 as the oldest when the crash
    // needs a place. Age decides here, not the index.
    renderFrames(older, 15000);
    EXPECT_FALSE(Access::voice(older, 0).active);
    for (int i = 0; i < 15; ++i)
        older.queueEffect(effect::blip);
    render(older);
    older.queueEffect(effect::crash);
    render(older);
    EXPECT_EQ(Access::voice(older, 1).kind, effect::crash);
    EXPECT_EQ(Access::voice(older, 0).kind, effect::blip);
}

TEST(SoundSynth, TheThirtyThirdQueuedEffectIsDropped)
{
    SoundSynth synth;
    prepared(synth, memoryScene);
    // The queue holds 32 effects, and a full queue refuses the new one instead of overwriting a
    // waiting one. One frame empties it, and effectCount rises by 32 although there are 16 voices,
    // so effects whose voice was replaced at once are counted too.
    for (int i = 0; i < 33; ++i)
        synth.queueEffect(effect::blip);
    EXPECT_EQ(Access::waiting(synth), 32u);
    render(synth);
    EXPECT_EQ(Access::waiting(synth), 0u);
    EXPECT_EQ(Access::effectCount(synth), 32u);
    synth.queueEffect(effect::blip);
    EXPECT_EQ(Access::waiting(synth), 1u) << "room again once taken";
}

TEST(SoundSynth, UnknownKindsAreNotQueued)
{
    SoundSynth synth;
    prepared(synth, memoryScene);
    // These values lie around the accepted kinds 2, 3, 6, 7, 8 and 13: 1 and 14 are just outside
    // them and 5 falls in a gap.
    for (const std::int32_t kind : {-1, 0, 1, 5, 14, 1000})
        synth.queueEffect(kind);
    EXPECT_EQ(Access::waiting(synth), 0u);
}

TEST(SoundSynth, PitchIsHeldAt012OfTheRate)
{
    // At 8 kHz the fourth effect (9 semitones up) would start at about
    // 1280 Hz, above the 960 Hz cap; the first (about 854 Hz) is below it.
    SoundSynth synth;
    prepared(synth, memoryScene, 8000.0);
    for (int i = 0; i < 4; ++i)
        synth.queueEffect(effect::blip);
    render(synth);
    // One frame after the start the phase is a single step, here the cap itself: 0.12 of a cycle,
    // and 0.12 * 8000 = 960.
    EXPECT_NEAR(Access::voice(synth, 3).phase * 8000.0, 960.0, 1e-9);
    EXPECT_NEAR(Access::voice(synth, 0).phase * 8000.0, 4 * memoryRoot * semitones(2) * 1.09, 1e-3);
}

TEST(SoundSynth, PrepareClampsTheRate)
{
    struct RateCase {
        double asked;
        double rate;
    };
    // Rates are held between 8000 and 192000. NaN compares false with everything, so a plain range
    // check could let it through; it has to end at the lower bound like a negative rate, while
    // infinity ends at the upper one.
    const RateCase cases[] = {{4000, 8000},     {8000, 8000},     {44100, 44100},
                              {384000, 192000}, {-1, 8000},       {std::nan(""), 8000},
                              {std::numeric_limits<double>::infinity(), 192000}};
    for (const RateCase& c : cases) {
        SoundSynth synth;
        synth.prepare(c.asked);
        EXPECT_EQ(synth.rate(), c.rate) << c.asked;
    }
    SoundSynth synth;
    synth.prepare(48000);
    EXPECT_NEAR(Access::damping(synth), 0.3592, 1e-4);
}

TEST(SoundSynth, EchoAndRoomLinesHaveTheirScenesDelays)
{
    // A small value put into one line as frame 0's entry first reaches the output at
    // the line's delay: whole frames of the echo (with its damping), and for
    // the room a two-frame split whose centre is the fractional delay.
    struct LineCase {
        const char* name;
        int scene;
        int line; // 0 echo left, 1 echo right, 2 room left, 3 room right
        int firstFrame;
        double centre;
    };
    const LineCase cases[] = {
        {"memory echo left", memoryScene, 0, 24000, 0},
        {"memory echo right", memoryScene, 1, 32000, 0},
        {"memory room left", memoryScene, 2, 3013, 3013.44},
        {"memory room right", memoryScene, 3, 3771, 3771.84},
        {"lander echo left", landerScene, 0, 55384, 0},
        {"lander echo right", landerScene, 1, 64615, 0},
        {"lander room left", landerScene, 2, 3503, 3503.04},
        {"lander room right", landerScene, 3, 4357, 4357.44},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSynth synth;
        prepared(synth, c.scene);
        Access::holdTail(synth);
        // This entry stands for frame 0, which is rendered before the value is planted. With it,
        // an index in out equals the frame number, so the delays in the table can be used directly
        // as indexes.
        std::vector<float> out{0.0f};
        render(synth);
        DelayMemory& lines = Access::lines(synth);
        float* line[] = {lines.echoLeft, lines.echoRight, lines.roomLeft, lines.roomRight};
        // Planted after the first render, because that render writes frame 0's own entry and would
        // overwrite a value put there earlier.
        line[c.line][0] = 1e-3f; // small: the final soft clip stays linear
        const bool left = c.line % 2 == 0;
        for (const Frame& f : renderFrames(synth, c.firstFrame + 1)) {
            out.push_back(left ? f.left : f.right);
            EXPECT_EQ(left ? f.right : f.left, 0.0f);
        }
        for (int i = 0; i < c.firstFrame; ++i)
            ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << "frame " << i;
        const double a = out[static_cast<std::size_t>(c.firstFrame)];
        const double b = out[static_cast<std::size_t>(c.firstFrame + 1)];
        EXPECT_NE(a, 0.0);
        if (c.centre > 0) {
            // The mean of the two frame numbers, weighted by their output, recovers the fractional
            // delay. A delay of 3013.44 puts 0.56 of the value in frame 3013 and 0.44 in frame
            // 3014. A gain common to both cancels out, so the line's level doesn't matter.
            EXPECT_NEAR((a * c.firstFrame + b * (c.firstFrame + 1)) / (a + b), c.centre, 0.01);
        }
    }
}

TEST(SoundSynth, OutputStaysWithin028HoweverManyVoices)
{
    for (const int scene : {memoryScene, landerScene}) {
        SoundSynth synth;
        prepared(synth, scene);
        float largest = 0;
        for (int frame = 0; frame < 96000; ++frame) {
            // Every 512 frames 17 effects arrive, one more than there are voices, so the voices
            // stay fully used. The lower bound of 0.2 below shows that the mix was really pushed
            // towards its limit; a silent synthesiser would pass the upper bound alone.
            if (frame % 512 == 0)
                for (const std::int32_t kind : {13, 2, 6, 7, 8, 3, 13, 2, 6, 7, 8, 3, 7, 8, 6, 13, 2})
                    synth.queueEffect(kind);
            const Frame f = render(synth);
            largest = std::max({largest, std::fabs(f.left), std::fabs(f.right)});
        }
        EXPECT_LE(largest, 0.28f) << "scene " << scene;
        EXPECT_GT(largest, 0.2f) << "scene " << scene << " driven hard";
    }
}

TEST(SoundSynth, OutputIsExactlyZero225SecondsAfterTheLastVoice)
{
    for (const int scene : {memoryScene, landerScene}) {
        SoundSynth synth;
        prepared(synth, scene);
        synth.queueEffect(effect::fanfare);
        synth.queueEffect(effect::crash);
        int lastActive = 0;
        std::vector<Frame> out;
        for (int frame = 0; frame < 48000 * 5; ++frame) {
            out.push_back(render(synth));
            if (Access::voice(synth, 0).active || Access::voice(synth, 1).active)
                lastActive = frame;
        }
        // 2.25 s at 48000 Hz is 108000 frames, and the extra 1 steps past the last frame that may
        // still sound. The crash is the longer effect at 43200 frames, so silence starts near
        // frame 151200, well inside the 240000 rendered.
        const int silentFrom = lastActive + 108000 + 1;
        for (std::size_t i = static_cast<std::size_t>(silentFrom); i < out.size(); ++i) {
            ASSERT_EQ(out[i].left, 0.0f) << i;
            ASSERT_EQ(out[i].right, 0.0f) << i;
        }
        float lastFade = 0;
        // The 2000 frames just before the silence must not all be zero. Otherwise a tail that
        // stopped too early would pass the check above.
        for (int i = silentFrom - 2000; i < silentFrom; ++i)
            lastFade = std::max(lastFade, std::fabs(out[static_cast<std::size_t>(i)].left));
        EXPECT_GT(lastFade, 0.0f) << "the echoes ring until the tail ends";
    }
}

TEST(SoundSynth, SameCuesGiveTheSameBits)
{
    auto renderScript = [](SoundSynth& synth) {
        std::vector<Frame> out;
        for (int frame = 0; frame < 60000; ++frame) {
            if (frame == 0 || frame == 7000)
                synth.queueEffect(effect::blip);
            if (frame == 12000)
                synth.queueEffect(effect::fanfare);
            out.push_back(render(synth));
        }
        return out;
    };
    SoundSynth first;
    prepared(first, landerScene);
    const std::vector<Frame> a = renderScript(first);
    prepared(first, landerScene); // starts over with fresh lines
    const std::vector<Frame> b = renderScript(first);
    SoundSynth second;
    prepared(second, landerScene);
    const std::vector<Frame> c = renderScript(second);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(Frame)));
    EXPECT_EQ(0, std::memcmp(a.data(), c.data(), a.size() * sizeof(Frame)));

    // Prepared again while effects sound, the tail runs and one waits in the
    // queue: no voice, queued effect, tail or effect count is left over.
    SoundSynth interrupted;
    prepared(interrupted, landerScene);
    for (const std::int32_t kind : {8, 7, 6, 13})
        interrupted.queueEffect(kind);
    renderFrames(interrupted, 30000);
    interrupted.queueEffect(effect::crash);
    interrupted.queueEffect(effect::crash);
    prepared(interrupted, landerScene);
    const std::vector<Frame> d = renderScript(interrupted);
    EXPECT_EQ(0, std::memcmp(a.data(), d.data(), a.size() * sizeof(Frame)));
}

//==============================================================================
// The tone of the voices, frame by frame, against its formula: partial
// j = 2, 3, 4 of weight (brightness + 0.4) x 0.18, 0.08, 0.035, decaying with
// exp(-(j - 1) x age x 11) and left out from 0.45 of the rate up; the octave
// partial of weight 0.25 (bright kinds) or 0.09 decaying with exp(-9 age) or
// exp(-28 age); the envelope (1 - v)^2.4 after a 3.5 ms attack; 0.2 of it
// all, panned. The effect lines are emptied after every frame, so that the
// output is the dry sum through the chorus drive and the final soft clip.
struct KindOfTone {
    double duration;
    bool bright;
};

const std::map<std::int32_t, KindOfTone> kindsOfTone{
    {13, {0.35, true}}, {2, {0.3, true}}, {6, {0.58, false}}, {7, {0.86, true}}, {8, {0.9, false}}, {3, {0.3, false}},
};

struct VoiceFrame {
    std::int32_t kind;
    double age;         // seconds, as the frame used it
    double phase;       // cycles, as the frame used it
    double octavePhase; // cycles
    double frequency;   // Hz, the phase step of the frame
    float pan;
};

double toneOf(const VoiceFrame& v, double brightness, double rate)
{
    constexpr double twoPi = 6.283185307179586;
    const KindOfTone& kind = kindsOfTone.at(v.kind);
    const double partialWeight[5] = {0, 0, 0.18, 0.08, 0.035};
    double s = 0.58 * std::sin(twoPi * v.phase);
    for (int j = 2; j <= 4; ++j)
        if (j * v.frequency < 0.45 * rate)
            s += std::sin(j * twoPi * v.phase) * (brightness + 0.4) * partialWeight[j] * std::exp(-(j - 1) * v.age * 11);
    const double octave = std::sin(twoPi * v.octavePhase) * (kind.bright ? 0.25 : 0.09);
    const double octaveDecay = kind.bright ? 9 : 28;
    const double envelope = std::pow(1 - v.age / kind.duration, 2.4) * std::min(v.age / 0.0035, 1.0);
    return envelope * (std::exp(-v.age * octaveDecay) * octave + s) * 0.2;
}

// Empties what the last frame wrote into the lines, and the echo damping.
void emptyLines(SoundSynth& synth)
{
    DelayMemory& lines = Access::lines(synth);
    const std::uint32_t i = lines.frame - 1;
    lines.chorusLeft[i & DelayMemory::chorusMask] = lines.chorusRight[i & DelayMemory::chorusMask] = 0;
    lines.echoLeft[i & DelayMemory::echoMask] = lines.echoRight[i & DelayMemory::echoMask] = 0;
    lines.roomLeft[i & DelayMemory::roomMask] = lines.roomRight[i & DelayMemory::roomMask] = 0;
    lines.dampLeft = lines.dampRight = 0;
}

TEST(SoundSynth, TheToneHasItsPartialsOctaveAndEnvelope)
{
    struct ToneCase {
        const char* name;
        int scene;
        double rate;
        std::vector<std::int32_t> kinds;
        double brightness; // of the scene's theme
        double drive;
    };
    const ToneCase cases[] = {
        {"memory blip (bright)", memoryScene, 48000, {13}, 0.76, 0.03},
        {"lander miss (not bright)", landerScene, 48000, {6}, 0.3, 0.14},
        {"lander fanfare and crash", landerScene, 48000, {7, 8}, 0.3, 0.14},
        // The third effect, a blip 7 semitones up at about 1140 Hz falling to
        // 1046.5 Hz, has no fourth partial at 8 kHz (above 3600 Hz).
        {"memory at 8 kHz", memoryScene, 8000, {6, 6, 13}, 0.76, 0.03},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSynth synth;
        prepared(synth, c.scene, c.rate);
        for (const std::int32_t kind : c.kinds)
            synth.queueEffect(kind);
        const double gain = c.drive * 3 + 1;
        double phaseBefore[SoundSynth::voiceCount] = {};
        int frames = 0;
        bool skippedAPartial = false;
        for (bool sounding = true; sounding; ++frames) {
            const Frame out = render(synth);
            emptyLines(synth);
            double left = 0;
            double right = 0;
            sounding = false;
            for (int i = 0; i < SoundSynth::voiceCount; ++i) {
                const EffectVoice& v = Access::voice(synth, i);
                if (!v.active)
                    continue;
                sounding = true;
                const double step = v.phase - phaseBefore[i] + (v.phase < phaseBefore[i] ? 1 : 0);
                phaseBefore[i] = v.phase;
                const VoiceFrame frame{v.kind, v.age - 1 / c.rate, v.phase, v.octavePhase, step * c.rate, v.pan};
                skippedAPartial = skippedAPartial || 4 * frame.frequency >= 0.45 * c.rate;
                const double x = static_cast<float>(toneOf(frame, c.brightness, c.rate));
                left += (0.5 - v.pan / 2) * x;
                right += (0.5 + v.pan / 2) * x;
            }
            const double expectedLeft = 0.28 * std::tanh(std::tanh(left * gain) / gain / 0.28);
            const double expectedRight = 0.28 * std::tanh(std::tanh(right * gain) / gain / 0.28);
            ASSERT_NEAR(out.left, expectedLeft, 1e-7 + 1e-5 * std::fabs(expectedLeft)) << "frame " << frames;
            ASSERT_NEAR(out.right, expectedRight, 1e-7 + 1e-5 * std::fabs(expectedRight)) << "frame " << frames;
        }
        EXPECT_GT(frames, 0.3 * c.rate);
        EXPECT_EQ(skippedAPartial, c.rate == 8000);
    }
}

//==============================================================================
// The effect lines' gains: a line filled with one value, and no voice. The
// first frame reads the value from that line alone (the others and the
// damping states are 0), so each output is the formula of it:
//   chorus: tanh((L0 + a x chorusOwn x 0.32 + b x chorusCross x 0.3) g) / g,
//           g = drive x 3 + 1 (1.09 memory, 1.42 lander);
//   echo:   damp = e x damping (1 - exp(-2 pi 3400 / 48000) = 0.359214), heard
//           as 0.3 damp and fed to the other channel's echo line x echoFeedback;
//   room:   heard as r x wetMix, fed back x 0.38 and across x 0.23.
enum class LineName { chorusLeft, chorusRight, echoLeft, echoRight, roomLeft, roomRight };

float* lineOf(DelayMemory& lines, LineName name, std::uint32_t& mask)
{
    switch (name) {
    case LineName::chorusLeft: mask = DelayMemory::chorusMask; return lines.chorusLeft;
    case LineName::chorusRight: mask = DelayMemory::chorusMask; return lines.chorusRight;
    case LineName::echoLeft: mask = DelayMemory::echoMask; return lines.echoLeft;
    case LineName::echoRight: mask = DelayMemory::echoMask; return lines.echoRight;
    case LineName::roomLeft: mask = DelayMemory::roomMask; return lines.roomLeft;
    case LineName::roomRight: mask = DelayMemory::roomMask; return lines.roomRight;
    }
    return nullptr;
}

TEST(SoundSynth, EffectLinesHaveTheirThemesGains)
{
    constexpr double damping = 0.3592135;
    struct Written {
        LineName line;
        double value; // written at the frame's position
    };
    struct GainCase {
        const char* name;
        int scene;
        LineName filled;
        float value;
        double left; // before the final soft clip
        double right;
        std::vector<Written> written;
    };
    const GainCase cases[] = {
        {"memory chorus, own left and cross right", memoryScene, LineName::chorusLeft, 0.5f,
         std::tanh(0.5 * 0.45 * 0.32 * 1.09) / 1.09, std::tanh(0.5 * 0.4 * 0.3 * 1.09) / 1.09,
         {{LineName::echoLeft, std::tanh(0.5 * 0.45 * 0.32 * 1.09) / 1.09},
          {LineName::roomRight, std::tanh(0.5 * 0.4 * 0.3 * 1.09) / 1.09}}},
        {"lander chorus, driven", landerScene, LineName::chorusLeft, 2.0f, std::tanh(2 * 0.33 * 0.32 * 1.42) / 1.42,
         std::tanh(2 * 0.6 * 0.3 * 1.42) / 1.42, {}},
        {"lander chorus, own right and cross left", landerScene, LineName::chorusRight, 2.0f,
         std::tanh(2 * 0.6 * 0.3 * 1.42) / 1.42, std::tanh(2 * 0.33 * 0.32 * 1.42) / 1.42, {}},
        {"memory echo left", memoryScene, LineName::echoLeft, 0.1f, 0.3 * 0.1 * damping, 0,
         {{LineName::echoRight, 0.1 * damping * 0.41}, {LineName::echoLeft, 0}}},
        {"lander echo right", landerScene, LineName::echoRight, 0.1f, 0, 0.3 * 0.1 * damping,
         {{LineName::echoLeft, 0.1 * damping * 0.48}, {LineName::echoRight, 0}}},
        {"memory room left", memoryScene, LineName::roomLeft, 0.1f, 0.32 * 0.1, 0,
         {{LineName::roomLeft, 0.1 * 0.38}, {LineName::roomRight, 0.1 * 0.23}}},
        {"lander room right", landerScene, LineName::roomRight, 0.1f, 0, 0.42 * 0.1,
         {{LineName::roomRight, 0.1 * 0.38}, {LineName::roomLeft, 0.1 * 0.23}}},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSynth synth;
        prepared(synth, c.scene);
        Access::holdTail(synth);
        DelayMemory& lines = Access::lines(synth);
        std::uint32_t mask = 0;
        float* filled = lineOf(lines, c.filled, mask);
        std::fill(filled, filled + mask + 1, c.value);
        const Frame out = render(synth);
        EXPECT_NEAR(out.left, 0.28 * std::tanh(c.left / 0.28), 2e-7);
        EXPECT_NEAR(out.right, 0.28 * std::tanh(c.right / 0.28), 2e-7);
        for (const Written& w : c.written) {
            std::uint32_t writtenMask = 0;
            EXPECT_NEAR(lineOf(lines, w.line, writtenMask)[0], w.value, 2e-7) << static_cast<int>(w.line);
        }
    }

    // The damping is a one-pole low-pass: after n frames of an echo line
    // full of e, the state is e (1 - (1 - damping)^n).
    SoundSynth synth;
    prepared(synth, memoryScene);
    Access::holdTail(synth);
    DelayMemory& lines = Access::lines(synth);
    std::fill(std::begin(lines.echoLeft), std::end(lines.echoLeft), 0.1f);
    for (int n = 1; n <= 20; ++n) {
        render(synth);
        EXPECT_NEAR(lines.dampLeft, 0.1 * (1 - std::pow(1 - damping, n)), 2e-7) << n;
    }
}

//==============================================================================
// The whole output, tone, chorus, echo, room, tail and fade, frame by frame
// against a model of the synthesiser written out here from its formulas:
// several overlapping effects of every kind, then on until long after the
// output has fallen silent, and a last effect that finds the echoes of the
// first still running in the lines. The model's theme rows carry the values
// of the two themes the games use; nothing of the product's code is called.
namespace model {

struct Theme {
    int index; // row of the theme table
    float tempo;
    float root;
    float brightness;
    float chorusOwn;
    float chorusCross;
    float drive;
    float echoBeats;
    float echoFeedback;
    float wetMix;
    float roomSize;
    std::int32_t scale[5];
};

const Theme glassGarden{3, 90, 174.6141f, 0.76f, 0.45f, 0.4f, 0.03f, 0.75f, 0.41f, 0.32f, 0.78f, {0, 2, 4, 7, 9}};
const Theme deepCurrent{6, 78, 97.9989f, 0.3f, 0.33f, 0.6f, 0.14f, 1.5f, 0.48f, 0.42f, 0.98f, {0, 3, 5, 7, 10}};

struct Kind {
    double duration;
    double multiple;
    bool bright;
    double (*pitch)(double age, double v);
};

Kind kindOf(std::int32_t kind)
{
    auto drop = [](double a, double) { return 1 + 0.09 * std::exp(-85 * a); };
    auto glide = [](double, double v) { return 1 - 0.65 * v; };
    auto steps = [](double, double v) {
        const double step[4] = {1, 1.2, 1.5, 2};
        return step[std::min(static_cast<int>(4 * v), 3)];
    };
    auto sweep = [](double, double v) { return std::exp2(1.5 * v); };
    switch (kind) {
    case 13: return {0.35, 4, true, drop};
    case 2: return {0.3, 4, true, drop};
    case 6: return {0.58, 1, false, glide};
    case 7: return {0.86, 2, true, steps};
    case 8: return {0.9, 0.5, false, glide};
    default: return {0.3, 1, false, sweep}; // 3
    }
}

// A ring of floats addressed by masking, read at a fractional delay.
struct Line {
    std::uint32_t mask;
    std::vector<float> data;

    explicit Line(std::uint32_t size) : mask(size - 1), data(size, 0.0f) {}

    float read(std::uint32_t i, float delay) const
    {
        const float d = std::min(std::max(delay, 1.0f), static_cast<float>(mask - 1));
        const auto m = static_cast<std::uint32_t>(d);
        const float a = d - static_cast<float>(m);
        return (1 - a) * data[(i - m) & mask] + a * data[(i - m - 1) & mask];
    }
    void write(std::uint32_t i, float value) { data[i & mask] = std::fabs(value) < 1e-12f ? 0.0f : value; }
};

class Synth {
public:
    Synth(const Theme& theme, double rate)
        : theme(theme), rate(rate), damping(static_cast<float>(1 - std::exp(-2 * M_PI * 3400 / rate)))
    {
    }

    void start(std::int32_t kind)
    {
        Voice* voice = nullptr;
        for (Voice& v : voices)
            if (!v.active && !voice)
                voice = &v;
        if (!voice) {
            voice = &voices[0];
            for (Voice& v : voices)
                if (v.age > voice->age)
                    voice = &v;
        }
        *voice = Voice{};
        voice->kind = kind;
        voice->active = true;
        voice->pan = static_cast<float>(std::sin(effects * 1.618) * 0.45);
        voice->ratio = std::pow(2.0, theme.scale[(effects + 1) % 5] / 12.0);
        ++effects;
    }

    Frame frame()
    {
        float dryLeft = 0;
        float dryRight = 0;
        bool sounding = false;
        for (Voice& v : voices) {
            if (!v.active)
                continue;
            const Kind k = kindOf(v.kind);
            const double progress = v.age / k.duration;
            if (progress >= 1) {
                v.active = false;
                continue;
            }
            sounding = true;
            const double f = std::min(k.pitch(v.age, progress) * k.multiple * v.ratio * theme.root, 0.12 * rate);
            v.phase += f / rate;
            v.phase -= std::floor(v.phase);
            v.octavePhase += 2.006 * f / rate;
            v.octavePhase -= std::floor(v.octavePhase);
            const double weight[5] = {0, 0, 0.18, 0.08, 0.035};
            double tone = 0.58 * std::sin(2 * M_PI * v.phase);
            for (int j = 2; j <= 4; ++j)
                if (j * f < 0.45 * rate)
                    tone += std::sin(j * 2 * M_PI * v.phase) * (theme.brightness + 0.4) * weight[j] *
                            std::exp(-(j - 1) * v.age * 11);
            const double octave = std::sin(2 * M_PI * v.octavePhase) * (k.bright ? 0.25 : 0.09);
            const double envelope = std::pow(1 - progress, 2.4) * std::min(v.age / 0.0035, 1.0);
            const auto x =
                static_cast<float>(envelope * (std::exp(-v.age * (k.bright ? 9 : 28)) * octave + tone) * 0.2);
            dryLeft = static_cast<float>(dryLeft + (0.5 - v.pan / 2.0) * x);
            dryRight = static_cast<float>(dryRight + (0.5 + v.pan / 2.0) * x);
            v.age += 1 / rate;
        }
        if (sounding)
            tail = static_cast<std::int32_t>(rate * 2.25);
        else if (tail > 0)
            --tail;

        const std::uint32_t i = frameCount++;
        const auto r = static_cast<float>(rate);
        const auto lfo = static_cast<float>(std::sin(i * (2 * M_PI) * (0.13 + 0.025 * theme.index) / rate));
        const float g = theme.drive * 3 + 1;
        auto chorus = [&](float dry, float own, float other) {
            return std::tanh((dry + own * theme.chorusOwn * 0.32f + other * theme.chorusCross * 0.3f) * g) / g;
        };
        const float ownLeft = chorusLeft.read(i, (0.017f + 0.003f * lfo) * r);
        const float otherLeft = chorusRight.read(i, (0.027f - 0.001f * lfo) * r);
        const float ownRight = chorusRight.read(i, (0.017f - 0.003f * lfo) * r);
        const float otherRight = chorusLeft.read(i, (0.027f + 0.001f * lfo) * r);
        chorusLeft.data[i & chorusLeft.mask] = dryLeft;
        chorusRight.data[i & chorusRight.mask] = dryRight;
        const float left = chorus(dryLeft, ownLeft, otherLeft);
        const float right = chorus(dryRight, ownRight, otherRight);

        const float beat = r * (60 / theme.tempo);
        dampLeft += (echoLeft.read(i, theme.echoBeats * beat) - dampLeft) * damping;
        dampRight += (echoRight.read(i, (theme.echoBeats + 0.25f) * beat) - dampRight) * damping;
        const float roomL = roomLeft.read(i, (0.023f + 0.051f * theme.roomSize) * r);
        const float roomR = roomRight.read(i, (0.031f + 0.061f * theme.roomSize) * r);
        echoLeft.write(i, left + dampRight * theme.echoFeedback);
        echoRight.write(i, right + dampLeft * theme.echoFeedback);
        roomLeft.write(i, roomL * 0.38f + left + roomR * 0.23f);
        roomRight.write(i, roomR * 0.38f + right + roomL * 0.23f);

        if (!sounding && tail <= 0)
            return {0.0f, 0.0f};
        const float fade =
            sounding ? 1.0f : std::min(std::max(static_cast<float>(tail / (0.22 * rate)), 0.0f), 1.0f);
        const float wetLeft = theme.wetMix * roomL + 0.3f * dampLeft;
        const float wetRight = theme.wetMix * roomR + 0.3f * dampRight;
        return {std::tanh((wetLeft * fade + left) / 0.28f) * 0.28f,
                std::tanh((wetRight * fade + right) / 0.28f) * 0.28f};
    }

    bool sounding() const
    {
        return std::any_of(std::begin(voices), std::end(voices), [](const Voice& v) { return v.active; });
    }

    Line echoLeft{1u << 18}, echoRight{1u << 18};
    Line roomLeft{1u << 15}, roomRight{1u << 15};
    Line chorusLeft{1u << 14}, chorusRight{1u << 14};

private:
    struct Voice {
        std::int32_t kind = 0;
        double age = 0;
        double phase = 0;
        double octavePhase = 0;
        double ratio = 1;
        float pan = 0;
        bool active = false;
    };

    const Theme& theme;
    double rate;
    float damping;
    Voice voices[16];
    std::uint32_t effects = 0;
    std::int32_t tail = 0;
    float dampLeft = 0;
    float dampRight = 0;
    std::uint32_t frameCount = 0;
};

} // namespace model

TEST(SoundSynth, TheWholeOutputFollowsTheFormulasUntilLongAfterTheLastVoice)
{
    struct Cue {
        double seconds; // queued before the frame at this time
        std::int32_t kind;
    };
    // Overlapping effects of every kind, two starting in one frame, then
    // silence, then one effect while the first echoes still run in the lines.
    const std::vector<Cue> script{{0, 13},   {0.04, 2},  {0.2, 6},   {0.45, 7},
                                  {0.45, 8}, {0.7, 3},   {1.3, 13},  {6.0, 2}};
    struct ThemeCase {
        const char* name;
        int scene;
        const model::Theme& theme;
        double rate;
    };
    const ThemeCase cases[] = {
        {"memory", memoryScene, model::glassGarden, 48000},
        {"lander", landerScene, model::deepCurrent, 48000},
        {"lander theme of scene 17", 17, model::deepCurrent, 48000},
        {"memory at 44.1 kHz", memoryScene, model::glassGarden, 44100},
    };
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSynth synth;
        prepared(synth, c.scene, c.rate);
        model::Synth expected(c.theme, c.rate);
        // The room's combs hold only zeros 6 s after the last voice, the
        // values below 1e-12 being stored as 0.
        const int end = static_cast<int>((script.back().seconds + 0.3 + 6.0) * c.rate);
        int lastSounding = -1;
        int lastHeard = -1;
        float loudestFade = 0;
        for (int frame = 0; frame < end; ++frame) {
            for (const Cue& cue : script)
                if (frame == static_cast<int>(cue.seconds * c.rate)) {
                    synth.queueEffect(cue.kind);
                    expected.start(cue.kind);
                }
            const Frame out = render(synth);
            const Frame want = expected.frame();
            if (expected.sounding())
                lastSounding = frame;
            const auto near = [](float got, float wanted) {
                return std::fabs(got - wanted) <= 1e-6f + 1e-5f * std::fabs(wanted) && (got == 0) == (wanted == 0);
            };
            ASSERT_TRUE(near(out.left, want.left) && near(out.right, want.right))
                << "frame " << frame << " (" << frame / c.rate << " s): " << out.left << " " << out.right
                << ", expected " << want.left << " " << want.right;
            if (want.left != 0 || want.right != 0) {
                lastHeard = frame;
                if (frame > lastSounding + 0.03 * c.rate)
                    loudestFade = std::max(loudestFade, std::fabs(want.left) + std::fabs(want.right));
            }
        }
        EXPECT_EQ(lastHeard - lastSounding, static_cast<int>(c.rate * 2.25) - 1)
            << "heard until the tail ends";
        EXPECT_GT(loudestFade, 1e-3f) << "the echoes and the room ring through the tail";
        DelayMemory& lines = Access::lines(synth);
        const auto silent = [](const float* line, std::size_t size) {
            return std::all_of(line, line + size, [](float x) { return x == 0; });
        };
        EXPECT_TRUE(silent(lines.roomLeft, std::size(lines.roomLeft)));
        EXPECT_TRUE(silent(lines.roomRight, std::size(lines.roomRight)));
        EXPECT_FALSE(silent(lines.echoLeft, std::size(lines.echoLeft))) << "the echo still rings in its lines";
        for (std::size_t i = 0; i < expected.echoLeft.data.size(); ++i) {
            const float left = expected.echoLeft.data[i];
            const float right = expected.echoRight.data[i];
            ASSERT_NEAR(lines.echoLeft[i], left, 1e-7 + 1e-4 * std::fabs(left)) << i;
            ASSERT_NEAR(lines.echoRight[i], right, 1e-7 + 1e-4 * std::fabs(right)) << i;
        }
    }
}

//==============================================================================
// The stream of the sound player's buffers.
using StreamAccess = EffectStreamTestAccess;

TEST(EffectStream, OutputSamplesAreClampedTo03OfFullScaleAndTruncated)
{
    struct SampleCase {
        float value;
        std::int16_t sample;
    };
    const SampleCase cases[] = {
        {0.0f, 0},       {0.1f, 3276},     {-0.1f, -3276},   {0.2999f, 9826}, {0.3f, 9830},
        {0.31f, 9830},   {-0.31f, -9830},  {1.0f, 9830},     {-1.0f, -9830},  {1e-5f, 0},
        {-4e-5f, -1},    {0.28f, 9174},    {0.315f, 9830},   {-0.3f, -9830},
    };
    for (const SampleCase& c : cases)
        EXPECT_EQ(outputSample(c.value), c.sample) << c.value;
}

// Events pushed before every buffer (512 frames): event 0 (hold-off 1400
// frames) starts its effect in every third buffer; the others (500 frames)
// in every buffer; the same event twice before one buffer once.
TEST(EffectStream, HoldOffsSpanBuffers)
{
    struct HoldOffCase {
        const char* name;
        std::vector<std::int32_t> eachBuffer; // taken before every buffer
        std::vector<int> started;             // effects started in buffers 0 to 9
    };
    const HoldOffCase cases[] = {
        {"card turned", {0}, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"card turned twice", {0, 0}, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"match", {1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"miss", {2}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"level", {3}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"crash", {4}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"next level", {13}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"match twice", {1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"card turned and match", {0, 1}, {2, 1, 1, 2, 1, 1, 2, 1, 1, 2}},
        {"every code, each held off on its own", {13, 4, 3, 2, 1, 0}, {6, 5, 5, 6, 5, 5, 6, 5, 5, 6}},
        {"thrust and unknown codes", {5, 6, 14, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const HoldOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        EffectStream stream;
        stream.prepare(memoryScene, 0);
        std::int16_t samples[EffectStream::bufferFrames * 2];
        std::vector<int> started;
        for (int buffer = 0; buffer < 10; ++buffer) {
            const std::uint32_t before = Access::effectCount(StreamAccess::synth(stream));
            for (const std::int32_t event : c.eachBuffer)
                stream.take(event);
            stream.render(samples);
            started.push_back(static_cast<int>(Access::effectCount(StreamAccess::synth(stream)) - before));
        }
        EXPECT_EQ(started, c.started);
    }
    // A new start has no hold-off left.
    EffectStream stream;
    stream.prepare(memoryScene, 0);
    std::int16_t samples[EffectStream::bufferFrames * 2];
    stream.take(0);
    stream.render(samples);
    stream.prepare(memoryScene, 0);
    stream.take(0);
    stream.render(samples);
    EXPECT_EQ(Access::effectCount(StreamAccess::synth(stream)), 1u);
}

// Each event code starts its own effect kind (the first effect of a fresh
// stream, on the first voice), and the scene word reaches the synthesiser
// clamped to 1..65535.
TEST(EffectStream, EventsStartTheirEffectsInTheScene)
{
    struct EventCase {
        std::int32_t event;
        std::int32_t kind;
    };
    const EventCase events[] = {{0, 13}, {1, 2}, {2, 6}, {3, 7}, {4, 8}, {13, 3}};
    std::int16_t samples[EffectStream::bufferFrames * 2];
    for (const EventCase& c : events) {
        EffectStream stream;
        stream.prepare(landerScene, 0);
        stream.take(c.event);
        stream.render(samples);
        EXPECT_EQ(Access::voice(StreamAccess::synth(stream), 0).kind, c.kind) << "event " << c.event;
        EXPECT_EQ(Access::effectCount(StreamAccess::synth(stream)), 1u) << "event " << c.event;
    }

    struct SceneCase {
        std::int32_t word;
        std::int32_t scene;
    };
    const SceneCase scenes[] = {{memoryScene, memoryScene}, {landerScene, landerScene}, {0, 1}, {-7, 1},
                                {65535, 65535}, {65536, 65535}, {std::numeric_limits<std::int32_t>::max(), 65535},
                                {std::numeric_limits<std::int32_t>::min(), 1}};
    for (const SceneCase& c : scenes) {
        EffectStream stream;
        stream.prepare(c.word, 0);
        EXPECT_EQ(StreamAccess::synth(stream).scene, c.scene) << "prepared with " << c.word;
        stream.setScene(memoryScene);
        stream.setScene(c.word);
        EXPECT_EQ(StreamAccess::synth(stream).scene, c.scene) << "set to " << c.word;
    }
}

// The engine noise by its recurrence: generator (seed 1925) x 1664525
// + 1013904223; noise = ((generator >> 8) / 8388607.5 - 1) x 0.09 + noise x
// 0.91; envelope += (target - envelope) x 0.002, target 1 while frames remain
// of the 6000 after a new count; thrust = noise x envelope x 0.035.
struct HandNoise {
    std::uint32_t generator = 1925;
    double noise = 0;
    double envelope = 0;
    int remaining = 0;

    float next()
    {
        const double target = remaining > 0 ? 1 : 0;
        remaining = std::max(remaining - 1, 0);
        envelope += (target - envelope) * 0.002;
        generator = generator * 1664525u + 1013904223u;
        noise = ((generator >> 8) / 8388607.5 - 1) * 0.09 + noise * 0.91;
        return static_cast<float>(noise * envelope * 0.035);
    }
};

TEST(EffectStream, EngineNoiseFollowsTheThrustCount)
{
    EffectStream stream;
    stream.prepare(landerScene, 7); // the count as the thread found it: no noise
    HandNoise hand;
    std::int16_t samples[EffectStream::bufferFrames * 2];
    // The count moves before buffers 1, 14 and 30 to 32 (each move starts the
    // 6000 frames again), and stays before the others.
    const std::map<int, std::int32_t> counts{{1, 8}, {14, 9}, {30, 10}, {31, 12}, {32, 13}};
    std::int32_t count = 7;
    int loud = 0;
    for (int buffer = 0; buffer < 60; ++buffer) {
        if (counts.count(buffer) != 0) {
            count = counts.at(buffer);
            hand.remaining = 6000;
        }
        stream.seeThrust(count);
        stream.render(samples);
        for (int f = 0; f < EffectStream::bufferFrames; ++f) {
            const auto expected = static_cast<std::int16_t>(hand.next() * 32767.0f);
            ASSERT_EQ(samples[2 * f], expected) << "buffer " << buffer << " frame " << f;
            ASSERT_EQ(samples[2 * f + 1], expected) << "buffer " << buffer << " frame " << f;
            loud = std::max(loud, std::abs(static_cast<int>(expected)));
        }
    }
    EXPECT_GT(loud, 20);
    EXPECT_EQ(hand.remaining, 0);

    // A new start while the engine still sounds: the noise starts over from
    // its seed and at rest, and the count as found is not a move.
    stream.seeThrust(14);
    stream.render(samples);
    stream.prepare(landerScene, 14);
    stream.seeThrust(14);
    stream.render(samples);
    EXPECT_TRUE(std::all_of(std::begin(samples), std::end(samples), [](std::int16_t x) { return x == 0; }));
    stream.prepare(landerScene, 14);
    stream.seeThrust(15);
    HandNoise fresh;
    fresh.remaining = 6000;
    for (int buffer = 0; buffer < 3; ++buffer) {
        stream.render(samples);
        for (int f = 0; f < EffectStream::bufferFrames; ++f) {
            const auto expected = static_cast<std::int16_t>(fresh.next() * 32767.0f);
            ASSERT_EQ(samples[2 * f], expected) << "after the new start, buffer " << buffer << " frame " << f;
        }
    }
}

// Every effect at once in every buffer, with the engine burning: the samples
// are the synthesiser's frames plus the noise, near full scale, and never
// beyond 9830 (0.3 of 32767).
TEST(EffectStream, NearFullScaleWithThrustStaysWithin9830)
{
    for (const int scene : {memoryScene, landerScene}) {
        SCOPED_TRACE(scene);
        EffectStream stream;
        stream.prepare(scene, 0);
        SoundSynth synth;
        prepared(synth, scene);
        HandNoise hand;
        std::int16_t samples[EffectStream::bufferFrames * 2];
        int largest = 0;
        for (int buffer = 0; buffer < 300; ++buffer) {
            for (const std::int32_t event : {0, 1, 2, 3, 4, 13})
                stream.take(event);
            for (const std::int32_t kind : {13, 2, 6, 7, 8, 3})
                if (buffer % 3 == 0 || kind != 13)
                    synth.queueEffect(kind);
            stream.seeThrust(buffer + 1);
            hand.remaining = 6000;
            stream.render(samples);
            for (int f = 0; f < EffectStream::bufferFrames; ++f) {
                const Frame dry = render(synth);
                const float noise = hand.next();
                ASSERT_EQ(samples[2 * f], outputSample(dry.left + noise)) << buffer << " " << f;
                ASSERT_EQ(samples[2 * f + 1], outputSample(dry.right + noise)) << buffer << " " << f;
                largest = std::max({largest, std::abs(static_cast<int>(samples[2 * f])),
                                    std::abs(static_cast<int>(samples[2 * f + 1]))});
            }
        }
        EXPECT_GE(largest, 9000);
        EXPECT_LE(largest, 9830);
    }
}

} // namespace
} // namespace bwk::arcade
