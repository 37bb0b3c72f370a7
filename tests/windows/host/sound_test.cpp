// Sound end to end: the real Nuvoma2.exe, with the standard fixture beside a
// copy of it, started in a folder that holds "audio-capture", so that the
// build's ALSA output (scripts/wine-prefix.sh) records everything it plays.
// Mouse messages posted to its window press a key of the on-screen keyboard
// and click LATCH and PANIC. The recording's file size, read at each step,
// marks where in the audio the step began. Expected: silence, the key heard
// while held, silence after its release, the latched key heard after its
// release, silence after PANIC; and the key drawn pressed while latched.

#include "WindowSupport.h"

#include <gtest/gtest.h>

namespace
{
    class InstalledSound : public testing::Test
    {
    protected:
        void SetUp() override      { test::removeInstallations(); test::clearSettings(); }
        void TearDown() override   { test::clearSettings(); }
    };

    /** Waits until the program has played for a while. */
    bool waitForAudio (const std::wstring& capture, long long bytes, DWORD timeoutMs)
    {
        for (auto start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep (50))
            if (test::fileSize (capture) > bytes)
                return true;

        return false;
    }

    juce::Colour colourAt (HWND window, POINT p)
    {
        return test::captureClientArea (window).getPixelAt (p.x, p.y);
    }
}

TEST_F (InstalledSound, AKeyIsHeardLatchHoldsItAndPanicSilencesIt)
{
    auto copy = test::makeProgramCopy (L"sound", L"standard");
    test::RunningProgram program (copy.exe, {}, copy.folder);
    ASSERT_NE (program.waitForWindow(), nullptr);
    program.moveToBottomRight();
    ASSERT_TRUE (waitForAudio (copy.capturePath(), 100000, 20000)) << "nothing recorded: no audio output?";
    Sleep (800);

    const auto size = program.clientSize();
    const int w = (int) size.cx, h = (int) size.cy;
    const POINT key { (w - 176) / 2, h - 8 };      // low on a white key in the middle of the keyboard
    const POINT keyColour { key.x, h - 16 };       // on that key, above a C's name
    const POINT latch { w - 130, h - 15 };
    const POINT panic { w - 46, h - 15 };

    auto mark = [&] { return test::fileSize (copy.capturePath()); };
    auto up = colourAt (program.window(), keyColour);

    // Held, then released with the latch off.
    auto beforePress = mark();
    program.mouseDown (key);
    Sleep (1200);
    auto downOver = colourAt (program.window(), keyColour);
    auto beforeRelease = mark();
    program.mouseUp (key);
    Sleep (1200);
    auto upOver = colourAt (program.window(), keyColour);
    auto released = mark();

    // Latch on, the key clicked once: it keeps sounding and is drawn pressed.
    program.click (latch);
    Sleep (300);
    program.click (key);
    auto afterLatchedClick = mark();
    Sleep (1500);
    auto latchedOver = colourAt (program.window(), keyColour);
    auto beforePanic = mark();

    program.click (panic);
    auto afterPanic = mark();
    Sleep (1200);
    auto afterPanicColour = colourAt (program.window(), keyColour);
    auto end = mark();

    test::saveScreenshot (test::captureClientArea (program.window()), L"sound-after-panic");
    auto result = program.close();
    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0u);

    auto audio = test::readCapture (copy.capturePath());
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->channels, 2);

    // Each step shows within half a second of audio after its mark (the
    // output is not paced by a clock, so a second of waiting gives at least that).
    auto frame = [&] (long long marker) { return audio->frameAtFileSize (marker); };
    const auto slack = (size_t) (audio->sampleRate * 0.5);
    const auto window10ms = (size_t) (audio->sampleRate * 0.01);
    auto sounding = [&] (long long from, long long to)
    {
        return audio->smallestWindowRms (frame (from) + slack, frame (to), window10ms);
    };
    auto loudest = [&] (long long from, long long to) { return audio->peak (frame (from) + slack, frame (to)); };

    ASSERT_GT (frame (end), frame (afterPanic) + slack);
    EXPECT_LT (audio->peak (0, frame (beforePress)), 1.0e-4f) << "sound before any key";
    EXPECT_GT (sounding (beforePress, beforeRelease), 0.005f) << "the held key is not heard throughout";
    EXPECT_LT (loudest (beforeRelease, released), 1.0e-3f) << "the released key still sounds";
    EXPECT_GT (sounding (afterLatchedClick, beforePanic), 0.005f) << "the latched key is not heard throughout";
    EXPECT_LT (loudest (afterPanic, end), 1.0e-3f) << "PANIC did not silence it";

    // Drawn pressed while held and while latched; released after PANIC. (The
    // hover highlight may differ between a held and a latched key, so the
    // latched key is only required not to look released.)
    EXPECT_NE (downOver, upOver);
    EXPECT_NE (latchedOver, upOver);
    EXPECT_NE (latchedOver, up);
    EXPECT_EQ (afterPanicColour, up);
}
