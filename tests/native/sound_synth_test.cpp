// The effect synthesiser: voices, pitch curves, the queue, the effect lines
// and the output bounds, checked against values worked out by hand from the
// theme table (memory scene 4: root 174.6141 Hz, steps 0 2 4 7 9; lander
// scene 7: root 97.9989 Hz, steps 0 3 5 7 10).
#include "bwk/arcade/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <functional>
#include <limits>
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
    // Preparing again must also restart the count of effects, not just clear the lines: pan and
    // scale step depend on it, so a count carried over would give the same cues other notes.
    prepared(first, landerScene); // starts over with fresh lines
    const std::vector<Frame> b = renderScript(first);
    SoundSynth second;
    prepared(second, landerScene);
    const std::vector<Frame> c = renderScript(second);
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats, since it tells 0.0 from -0.0. Frame is
    // two floats without padding, so no undefined bytes take part.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(Frame)));
    EXPECT_EQ(0, std::memcmp(a.data(), c.data(), a.size() * sizeof(Frame)));
}

} // namespace
} // namespace bwk::arcade
