#pragma once

// Helpers for the tests of the main window, its sound and its settings: a
// private copy of Nuvoma2.exe with an instrument beside it, the running
// program's window driven by posted messages, screenshots, the audio that the
// program played, the settings folder, and installations cleared.

#include "TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test
{
    //==============================================================================
    /** Nuvoma2.exe (a hard link or a copy) in a fresh scratch folder, optionally with a fixture
        instrument beside it (so that the program finds it in its own folder),
        and an "audio-capture" folder: a program started with this folder as its
        working folder records what it plays (see scripts/wine-prefix.sh). */
    struct ProgramCopy
    {
        std::wstring folder;
        std::wstring exe;

        std::wstring capturePath() const   { return folder + L"\\audio-capture\\output.wav"; }
    };

    ProgramCopy makeProgramCopy (const std::wstring& name, const std::wstring& instrumentVariant);

    //==============================================================================
    /** A program started with a working folder, optionally inside a Wine virtual
        desktop of a given size, whose top-level window is driven by posted
        messages. Terminated at destruction if it still runs. */
    class RunningProgram
    {
    public:
        /** Starts the program; with a desktop size, inside a fresh virtual
            desktop of that size (explorer /desktop). */
        RunningProgram (const std::wstring& exe, const std::vector<std::wstring>& arguments,
                        const std::wstring& workingFolder, std::optional<SIZE> desktopSize = {});
        /** Takes over a program that was started otherwise (may be null). */
        explicit RunningProgram (HANDLE startedProcess);
        ~RunningProgram();

        bool started() const        { return process != nullptr; }

        /** True while the process that shows the window (or, before the
            window was found, the started process) has not ended. */
        bool running() const;

        /** Waits until the program shows a visible top-level window titled
            "Nuvoma2"; null when none appeared in time. */
        HWND waitForWindow (DWORD timeoutMs = 30000);

        HWND window() const         { return mainWindow; }
        SIZE clientSize() const;

        /** Moves the window to the screen's bottom-right corner, away from the
            windows that other tests centre on the screen. */
        void moveToBottomRight();

        /** Posts mouse messages at a point of the client area, with the
            cursor placed there first. */
        void mouseMove (POINT client);
        void mouseDown (POINT client);
        void mouseUp (POINT client);
        void click (POINT client);

        /** Posts WM_CLOSE and waits for the window's process to end. */
        ProcessResult close (DWORD timeoutMs = 30000);

        /** How the run went, for failure messages: why the program could not
            start, or whether and how it ended. */
        std::string describe() const;

    private:
        std::unique_ptr<ChildProcess> child;    // the started process, when this started it
        HANDLE process = nullptr;           // the started process
        HANDLE windowProcess = nullptr;     // the process that owns the window
        DWORD windowProcessId = 0;
        HWND mainWindow = nullptr;
        std::wstring desktopName;

        void post (UINT message, WPARAM, POINT client);
    };

    /** Moves a top-level window to the screen's bottom-right corner. */
    void moveToBottomRight (HWND window);

    /** Gives a top-level window (of any process) a client area of that width,
        its height kept; false when it did not take it within timeoutMs. */
    bool setClientWidth (HWND window, int width, DWORD timeoutMs = 10000);

    /** The visible "Audio / MIDI" dialog windows that a process shows. */
    std::vector<HWND> settingsDialogsOf (DWORD processId);

    /** Places the cursor over a point of a window's client area. Wine checks
        the real cursor when the toolkit asks to be told that the mouse left,
        so a posted click is only taken where the cursor is. */
    void placeCursor (HWND window, POINT client);

    /** Pumps this thread's messages (and the toolkit's) for a while. */
    void pumpMessages (DWORD milliseconds);

    /** Pumps messages until a condition holds; false when it did not within timeoutMs. */
    bool pumpUntil (const std::function<bool()>& condition, DWORD timeoutMs = 10000);

    /** Pumps messages until every message posted to this thread before the
        call has been handled; false when that took longer than timeoutMs. */
    bool pumpPostedMessages (DWORD timeoutMs = 10000);

    //==============================================================================
    /** The pixels of a window's client area. A window of this process is read
        from its own surface. Another process's window is read from the screen
        (a window inside a virtual desktop shows where that desktop sits, at
        the screen's origin) while no other window lies over it; the window is
        raised while it is covered, and a null image comes back when it stayed
        covered for timeoutMs. */
    juce::Image captureClientArea (HWND window, DWORD timeoutMs = 20000);

    /** The client area once it is painted: no part of the window waits to be
        painted, the background colour shows and two reads 100 ms apart are
        the same. A null image when that did not happen within timeoutMs. */
    juce::Image capturePainted (HWND window, juce::Colour background, DWORD timeoutMs = 20000);

    bool sameImage (const juce::Image& a, const juce::Image& b);

    /** Writes an image as PNG into the build's captures/host folder,
        which no test clears: the screenshots are kept as artifacts. */
    std::wstring saveScreenshot (const juce::Image& image, const std::wstring& name);

    /** True when most pixels of an area have about this colour. */
    double fractionOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8);

    //==============================================================================
    /** The audio recorded in a capture file: integer or float PCM, read as
        floats; the header's sizes are not used (they stay 0 in a stream). */
    struct CapturedAudio
    {
        int channels = 0;
        double sampleRate = 0;
        int bytesPerFrame = 0;
        long long dataOffset = 0;
        std::vector<float> samples;     // interleaved

        size_t numFrames() const        { return channels > 0 ? samples.size() / (size_t) channels : 0; }

        /** The frame that a file of this size ended at. */
        size_t frameAtFileSize (long long bytes) const;

        /** Largest magnitude and RMS over all channels of frames [from, to). */
        float peak (size_t from, size_t to) const;
        float rms (size_t from, size_t to) const;
        /** The smallest RMS of the consecutive windows of that many frames in [from, to). */
        float smallestWindowRms (size_t from, size_t to, size_t window) const;
    };

    std::optional<CapturedAudio> readCapture (const std::wstring& path);
    long long fileSize (const std::wstring& path);

    //==============================================================================
    /** The settings folder of the prefix's user (below the user's profile
        folder, "AppData\Roaming\Brasswick\Nuvoma2\Standalone"), and a file in it. */
    std::wstring settingsFolder();
    std::wstring settingsFile (const std::wstring& name);
    void clearSettings();

    /** For its lifetime, a fixture instrument is installed for the host's
        classes in process: the installer's registry value (current user,
        64-bit view) names a copy of its bundle in the scratch folder. Each
        variant has a folder of its own, since a loaded module stays loaded. */
    class InstalledInstrument
    {
    public:
        explicit InstalledInstrument (const std::wstring& variant);
        ~InstalledInstrument();
    };
}

// Readable failure messages for the toolkit's geometry.
namespace juce
{
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os)   { *os << r.toString(); }
    inline void PrintTo (const Point<int>& p, std::ostream* os)       { *os << p.toString(); }
    inline void PrintTo (const Colour& c, std::ostream* os)           { *os << c.toDisplayString (true); }
}
