// Sound end to end: the real Nuvoma2.exe, with the standard fixture beside a
// copy of it, started in a folder that holds "audio-capture", so that the
// build's ALSA output (scripts/wine-prefix.sh) records everything it plays.
// Mouse messages posted to its window press a key of the on-screen keyboard
// and click LATCH and PANIC. Each step is waited for until the window shows
// it; the recording's file size, read then, marks where in the audio the step
// took effect, and the test waits until a second and a half more has been
// recorded. Expected: silence, the key heard while held, silence after its
// release, the latched key heard after its release, silence after PANIC; and
// the key drawn pressed while held and while latched.

#include "WindowSupport.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour background { 0xff1a1b1b };

    class InstalledSound : public testing::Test
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }
    };

    /** Waits until the recording has grown beyond a size. */
    bool waitForAudio (const std::wstring& capture, long long bytes, DWORD timeoutMs = 30000)
    {
        for (auto start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep (20))
            if (test::fileSize (capture) > bytes)
                return true;

        return false;
    }

    /** The colour at a point of the window, read while the window is uncovered. */
    std::optional<juce::Colour> colourAt (HWND window, POINT p)
    {
        auto image = test::captureClientArea (window);

        if (image.isNull())
            return std::nullopt;

        return image.getPixelAt (p.x, p.y);
    }

    /** Waits until the colour at a point satisfies a condition; returns that colour. */
    template <typename Condition>
    std::optional<juce::Colour> waitForColour (HWND window, POINT p, Condition&& condition, DWORD timeoutMs = 20000)
    {
        for (auto start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep (20))
            if (auto colour = colourAt (window, p); colour && condition (*colour))
                return colour;

        return std::nullopt;
    }
}

TEST_F (InstalledSound, AKeyIsHeardLatchHoldsItAndPanicSilencesIt)
{
    auto copy = test::makeProgramCopy (L"sound", L"standard");
    test::RunningProgram program (copy.exe, {}, copy.folder);
    ASSERT_NE (program.waitForWindow(), nullptr) << program.describe();
    program.moveToBottomRight();
    const auto capture = copy.capturePath();
    ASSERT_TRUE (waitForAudio (capture, 100000)) << "nothing recorded: no audio output?";

    // The cursor away from the strip, and the window painted and still.
    program.mouseMove ({ (int) program.clientSize().cx / 2, 10 });
    ASSERT_TRUE (test::capturePainted (program.window(), background).isValid());

    auto format = test::readCapture (capture);
    ASSERT_TRUE (format.has_value());
    ASSERT_EQ (format->channels, 2);
    const auto bytesPerSecond = (long long) (format->sampleRate * format->bytesPerFrame);
    ASSERT_GT (bytesPerSecond, 0);

    // The silence before the first key is measured over at least half a
    // second: the first wait, made before the format was known, may have
    // seen less (a third of a second of 32-bit float stereo).
    ASSERT_TRUE (waitForAudio (capture, format->dataOffset + bytesPerSecond));

    const auto size = program.clientSize();
    const int w = (int) size.cx, h = (int) size.cy;
    const POINT key { (w - 176) / 2, h - 8 };      // low on a white key in the middle of the keyboard
    const POINT keyColour { key.x, h - 16 };       // on that key, above a C's name
    const POINT latch { w - 130, h - 15 };
    const POINT latchColour { w - 160, h - 15 };   // inside LATCH, left of its text
    const POINT panic { w - 46, h - 15 };
    const POINT panicColour { w - 76, h - 15 };    // inside PANIC, left of its text
    const auto window = program.window();

    auto mark = [&] { return test::fileSize (capture); };
    auto playFor = [&] (long long from) { return waitForAudio (capture, from + bytesPerSecond * 3 / 2); };
    auto differsFrom = [] (juce::Colour c) { return [c] (juce::Colour now) { return now != c; }; };
    auto sameAs = [] (juce::Colour c) { return [c] (juce::Colour now) { return now == c; }; };

    const auto up = colourAt (window, keyColour);
    const auto panicIdle = colourAt (window, panicColour);
    ASSERT_TRUE (up && panicIdle);
    const auto beforePress = mark();

    /** Hovers over PANIC and waits until it shows it: the messages posted before have been handled. */
    auto handled = [&]
    {
        program.mouseMove (panic);
        return waitForColour (window, panicColour, differsFrom (*panicIdle)).has_value();
    };

    // Held, then released with the latch off.
    program.mouseDown (key);
    auto down = waitForColour (window, keyColour, differsFrom (*up));
    ASSERT_TRUE (down) << "the key was not drawn pressed";
    const auto pressed = mark();
    ASSERT_TRUE (playFor (pressed));
    const auto beforeRelease = mark();

    program.mouseUp (key);
    ASSERT_TRUE (handled());
    ASSERT_TRUE (waitForColour (window, keyColour, sameAs (*up))) << "the released key is drawn pressed";
    const auto released = mark();
    ASSERT_TRUE (playFor (released));
    const auto releasedEnd = mark();

    // Latch on, the key clicked once: it keeps sounding and is drawn pressed.
    program.click (latch);
    ASSERT_TRUE (waitForColour (window, latchColour, [] (juce::Colour c) { return c.getBrightness() > 0.3f; }))
        << "LATCH was not drawn on";
    program.click (key);
    ASSERT_TRUE (handled());
    auto latched = waitForColour (window, keyColour, differsFrom (*up));
    ASSERT_TRUE (latched) << "the latched key is drawn released";
    const auto afterLatchedClick = mark();
    ASSERT_TRUE (playFor (afterLatchedClick));
    const auto beforePanic = mark();

    program.click (panic);
    ASSERT_TRUE (waitForColour (window, keyColour, sameAs (*up))) << "PANIC left the key drawn pressed";
    const auto afterPanic = mark();
    ASSERT_TRUE (playFor (afterPanic));
    const auto end = mark();

    test::saveScreenshot (test::captureClientArea (window), L"sound-after-panic");
    auto result = program.close();
    EXPECT_FALSE (result.timedOut) << result.description;
    EXPECT_EQ (result.exitCode, 0u) << result.description;

    auto audio = test::readCapture (capture);
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->channels, 2);

    // Each step shows within half a second of audio after its mark (the
    // window showed the step before the mark was read); every span measured
    // holds at least a second of recorded audio, so that a recording that
    // stopped fails instead of passing as silence.
    auto frame = [&] (long long marker) { return audio->frameAtFileSize (marker); };
    const auto slack = (size_t) (audio->sampleRate * 0.5);
    const auto second = (size_t) audio->sampleRate;
    const auto window10ms = (size_t) (audio->sampleRate * 0.01);

    for (auto span : { std::pair { pressed, beforeRelease }, std::pair { released, releasedEnd },
                       std::pair { afterLatchedClick, beforePanic }, std::pair { afterPanic, end } })
        ASSERT_GE (frame (span.second), frame (span.first) + slack + second) << "too little audio recorded";

    ASSERT_GE (frame (beforePress), second / 2) << "too little audio recorded before the first key";

    auto sounding = [&] (long long from, long long to)
    {
        return audio->smallestWindowRms (frame (from) + slack, frame (to), window10ms);
    };
    auto loudest = [&] (long long from, long long to) { return audio->peak (frame (from) + slack, frame (to)); };

    EXPECT_LT (audio->peak (0, frame (beforePress)), 1.0e-4f) << "sound before any key";
    EXPECT_GT (sounding (pressed, beforeRelease), 0.005f) << "the held key is not heard throughout";
    EXPECT_LT (loudest (released, releasedEnd), 1.0e-3f) << "the released key still sounds";
    EXPECT_GT (sounding (afterLatchedClick, beforePanic), 0.005f) << "the latched key is not heard throughout";
    EXPECT_LT (loudest (afterPanic, end), 1.0e-3f) << "PANIC did not silence it";

    // Drawn pressed while held and while latched (the hover highlight of a
    // held key may differ from a latched key without it).
    EXPECT_NE (*down, *up);
    EXPECT_NE (*latched, *up);
}
