#include "WindowSupport.h"

#include <juce_events/juce_events.h>

#include <shlobj.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <cstring>

namespace test
{
    namespace
    {
        // Passed through EnumWindows as a pointer: the ids are the filter and found is the answer.
        // An id of 0 switches its filter off, since no enumerated window belongs to process 0.
        struct WindowSearch
        {
            DWORD excludedProcessId = 0;    // with a desktop: the explorer that runs it
            DWORD processId = 0;            // without one: the started process
            HWND found = nullptr;
        };

        // Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first
        // match wins.
        BOOL CALLBACK findNuvomaWindow (HWND window, LPARAM context)
        {
            auto& search = *reinterpret_cast<WindowSearch*> (context);
            DWORD owner = 0;
            GetWindowThreadProcessId (window, &owner);

            if (search.processId != 0 && owner != search.processId)
                return TRUE;

            // The window's own style: IsWindowVisible is false for a window on another desktop.
            const bool visible = (GetWindowLongW (window, GWL_STYLE) & WS_VISIBLE) != 0;

            // A window with an owner, such as a dialog, is passed over even if its title matches;
            // only an unowned one counts as the main window.
            if (owner == search.excludedProcessId || ! visible || GetWindow (window, GW_OWNER) != nullptr)
                return TRUE;

            wchar_t title[64] = {};
            GetWindowTextW (window, title, 63);

            if (std::wstring (title) != L"Nuvoma2")
                return TRUE;

            search.found = window;
            return FALSE;
        }

        // Packs x into the low and y into the high 16 bits. The casts keep the sign within those
        // bits: x = -1 becomes 0xFFFF, which a receiver reading a signed short gets back as -1.
        LPARAM pointParameter (POINT p)
        {
            return MAKELPARAM ((WORD) (short) p.x, (WORD) (short) p.y);
        }

        // Goes from the last byte to the first, shifting each time: 44 AC 00 00 gives 0x0000AC44 =
        // 44100. The cast to unsigned char stops bytes from 0x80 up from being sign-extended over
        // the higher bits. The caller makes sure that offset + size lies within the string.
        unsigned int readLittleEndian (const std::string& bytes, size_t offset, int size)
        {
            unsigned int value = 0;

            for (int i = size; --i >= 0;)
                value = (value << 8) | (unsigned char) bytes[offset + (size_t) i];

            return value;
        }
    }

    //==============================================================================
    ProgramCopy makeProgramCopy (const std::wstring& name, const std::wstring& instrumentVariant)
    {
        ProgramCopy copy;
        copy.folder = freshScratchDir (name);
        copy.exe = copy.folder + L"\\Nuvoma2.exe";
        // A real copy, not a hard link: Wine reports one image path for every
        // link of a file, and a program started in a locale is found by its
        // image path, so two copies running at once could be taken for each other.
        CopyFileW (nuvomaExe().c_str(), copy.exe.c_str(), FALSE);

        CreateDirectoryW ((copy.folder + L"\\audio-capture").c_str(), nullptr);

        if (! instrumentVariant.empty())
            copyTree (instrumentBundle (instrumentVariant) + L"\\Contents", copy.folder + L"\\Contents");

        return copy;
    }

    //==============================================================================
    RunningProgram::RunningProgram (const std::wstring& exe, const std::vector<std::wstring>& arguments,
                                    const std::wstring& workingFolder, std::optional<SIZE> desktopSize)
    {
        std::wstring program = exe;
        std::vector<std::wstring> programArguments;

        if (desktopSize)
        {
            desktopName = L"Nuvoma2Test" + std::to_wstring (desktopSize->cx) + L"x" + std::to_wstring (desktopSize->cy)
                        + L"-" + std::to_wstring (GetCurrentProcessId()) + L"-" + std::to_wstring (GetTickCount64());
            wchar_t windows[MAX_PATH + 1] = {};
            GetWindowsDirectoryW (windows, MAX_PATH);
            program = std::wstring (windows) + L"\\explorer.exe";
            programArguments = { L"/desktop=" + desktopName + L"," + std::to_wstring (desktopSize->cx)
                                     + L"x" + std::to_wstring (desktopSize->cy),
                                 exe };
        }

        programArguments.insert (programArguments.end(), arguments.begin(), arguments.end());

        ChildOptions options;
        options.workingFolder = workingFolder;
        child = std::make_unique<ChildProcess> (program, programArguments, options);

        if (! child->started())
            return;

        process = child->handle();

        if (! desktopSize)
        {
            windowProcess = process;
            windowProcessId = child->id();
        }
    }

    // Takes ownership of the handle: the destructor ends the process and closes it. A null handle
    // leaves an object for which started() and running() are false.
    RunningProgram::RunningProgram (HANDLE startedProcess)
        : process (startedProcess), windowProcess (startedProcess),
          windowProcessId (startedProcess != nullptr ? GetProcessId (startedProcess) : 0)
    {
    }

    RunningProgram::~RunningProgram()
    {
        for (auto* handle : { windowProcess, process })
        {
            if (handle != nullptr && WaitForSingleObject (handle, 0) == WAIT_TIMEOUT)
            {
                TerminateProcess (handle, 99);
                WaitForSingleObject (handle, 5000);
            }
        }

        if (windowProcess != nullptr && windowProcess != process)
            CloseHandle (windowProcess);

        if (process != nullptr && child == nullptr)
            CloseHandle (process);
    }

    std::string RunningProgram::describe() const
    {
        if (child != nullptr && (windowProcess == nullptr || windowProcess == process))
            return child->describe();

        auto* handle = windowProcess != nullptr ? windowProcess : process;

        if (handle == nullptr)
            return "the program did not start\n";

        if (WaitForSingleObject (handle, 0) == WAIT_TIMEOUT)
            return "the program runs\n";

        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess (handle, &code);
        return "the program ended with exit code " + describeExitCode (code) + "\n";
    }

    bool RunningProgram::running() const
    {
        // On a virtual desktop explorer can outlive the program for a moment, so the window's own
        // process decides as soon as it is known.
        auto* handle = windowProcess != nullptr ? windowProcess : process;
        return handle != nullptr && WaitForSingleObject (handle, 0) == WAIT_TIMEOUT;
    }

    // Polls until the window turns up, the started process ends or the time is over. Once found,
    // the window is kept, and later calls return it at once without checking that it still exists.
    HWND RunningProgram::waitForWindow (DWORD timeoutMs)
    {
        auto start = GetTickCount64();

        while (mainWindow == nullptr && GetTickCount64() - start < timeoutMs)
        {
            // This wait is also the pause between two searches: 50 ms while the process lives, and
            // an immediate exit from the loop once it has ended.
            if (process == nullptr || WaitForSingleObject (process, 50) == WAIT_OBJECT_0)
                break;

            WindowSearch search;

            if (desktopName.empty())
            {
                search.processId = windowProcessId;
                // EnumWindows covers only the calling thread's desktop, which is why a virtual
                // desktop has to be opened and enumerated by name below. Until that desktop
                // exists, opening it fails and the next round tries again.
                EnumWindows (findNuvomaWindow, reinterpret_cast<LPARAM> (&search));
            }
            else if (auto desktop = OpenDesktopW (desktopName.c_str(), 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE))
            {
                // The program's own id is unknown here, as explorer started it. Any other process
                // on this private desktop may therefore own the window, except explorer itself.
                search.excludedProcessId = GetProcessId (process);
                EnumDesktopWindows (desktop, findNuvomaWindow, reinterpret_cast<LPARAM> (&search));
                CloseDesktop (desktop);
            }

            if (search.found == nullptr)
                continue;

            // The window leads to its process. The rights asked for are those needed later:
            // SYNCHRONIZE for the waits, PROCESS_TERMINATE for a forced end, and the query right
            // for the exit code.
            if (windowProcess == nullptr)
            {
                GetWindowThreadProcessId (search.found, &windowProcessId);
                windowProcess = OpenProcess (SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                                             FALSE, windowProcessId);
            }

            mainWindow = search.found;
        }

        return mainWindow;
    }

    SIZE RunningProgram::clientSize() const
    {
        RECT r {};
        GetClientRect (mainWindow, &r);
        return { r.right - r.left, r.bottom - r.top };
    }

    // Returns once the message is queued, before the program has handled it. A window must have
    // been found: with a null handle, PostMessageW posts to the calling thread instead.
    void RunningProgram::post (UINT message, WPARAM wParam, POINT client)
    {
        PostMessageW (mainWindow, message, wParam, pointParameter (client));
    }

    void RunningProgram::moveToBottomRight()
    {
        // The qualification is needed: inside the class the plain name finds the member, which
        // takes no arguments.
        test::moveToBottomRight (mainWindow);
    }

    void RunningProgram::mouseMove (POINT client)
    {
        placeCursor (mainWindow, client);
        post (WM_MOUSEMOVE, 0, client);
    }

    // Moves first, so that the program sees the pointer arrive before the button goes down. A
    // click thus queues WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP in this order.
    void RunningProgram::mouseDown (POINT client)
    {
        mouseMove (client);
        post (WM_LBUTTONDOWN, MK_LBUTTON, client);
    }

    void RunningProgram::mouseUp (POINT client)
    {
        placeCursor (mainWindow, client);
        // The key state is 0 because the button is no longer held when this message arrives.
        post (WM_LBUTTONUP, 0, client);
    }

    void RunningProgram::click (POINT client)
    {
        mouseDown (client);
        mouseUp (client);
    }

    ProcessResult RunningProgram::close (DWORD timeoutMs)
    {
        ProcessResult result;

        if (windowProcess == nullptr)
            return result;

        result.started = true;
        PostMessageW (mainWindow, WM_CLOSE, 0, 0);

        if (WaitForSingleObject (windowProcess, timeoutMs) != WAIT_OBJECT_0)
        {
            result.timedOut = true;
            TerminateProcess (windowProcess, 99);
            WaitForSingleObject (windowProcess, 5000);
        }

        GetExitCodeProcess (windowProcess, &result.exitCode);

        // A virtual desktop ends by itself once its last program has gone.
        if (process != windowProcess)
            WaitForSingleObject (process, 10000);

        result.description = describe();
        return result;
    }

    std::vector<HWND> settingsDialogsOf (DWORD processId)
    {
        struct Search { DWORD processId; std::vector<HWND> found; } search { processId, {} };

        EnumWindows ([] (HWND window, LPARAM context) -> BOOL
        {
            auto& s = *reinterpret_cast<Search*> (context);
            DWORD owner = 0;
            GetWindowThreadProcessId (window, &owner);
            wchar_t title[64] = {};
            GetWindowTextW (window, title, 63);

            if (owner == s.processId && IsWindowVisible (window) && std::wstring (title) == L"Nuvoma2 \u00b7 Audio / MIDI")
                s.found.push_back (window);

            return TRUE;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    void moveToBottomRight (HWND window)
    {
        RECT r {};
        GetWindowRect (window, &r);
        // On a screen 1920 wide, a window 800 wide gets its left edge at 1120. SWP_NOSIZE makes
        // the two zeros for the size meaningless.
        SetWindowPos (window, nullptr, GetSystemMetrics (SM_CXSCREEN) - (r.right - r.left),
                      GetSystemMetrics (SM_CYSCREEN) - (r.bottom - r.top), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool setClientWidth (HWND window, int width, DWORD timeoutMs)
    {
        RECT outer {}, client {};
        GetWindowRect (window, &outer);
        GetClientRect (window, &client);
        const auto frame = (outer.right - outer.left) - (client.right - client.left);
        SetWindowPos (window, nullptr, 0, 0, width + frame, outer.bottom - outer.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

        return pumpUntil ([&]
        {
            RECT r {};
            GetClientRect (window, &r);
            return r.right - r.left == width;
        }, timeoutMs);
    }

    void placeCursor (HWND window, POINT client)
    {
        // Converts the by-value parameter in place; the caller's point keeps its client
        // coordinates.
        ClientToScreen (window, &client);
        SetCursorPos (client.x, client.y);
    }

    // Must run on JUCE's message thread, as only that thread may run the dispatch loop.
    void pumpMessages (DWORD milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& condition, DWORD timeoutMs)
    {
        // The condition is tested before the time, so it gets a first test even with a timeout of
        // 0 and a last one after the final pump.
        for (auto start = GetTickCount64();; pumpMessages (10))
        {
            if (condition())
                return true;

            if (GetTickCount64() - start >= timeoutMs)
                return false;
        }
    }

    bool pumpPostedMessages (DWORD timeoutMs)
    {
        // The thread's posted messages are handled in order: once a message
        // posted now has been handled, so have all before it.
        auto handled = std::make_shared<std::atomic<bool>> (false);
        // The callback shares ownership of the flag because it can still run after a timeout has
        // made this function return, when a local variable would be gone.
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        return pumpUntil ([&] { return handled->load(); }, timeoutMs);
    }

    //==============================================================================
    namespace
    {
        // The first three fields are set by isUncovered, in this order, and the last two are
        // filled in by findCover.
        struct CoverSearch
        {
            HWND window;
            RECT area;              // the window's client area on the screen
            bool sameDesktop;       // else the window is on a virtual desktop at the screen's origin
            bool reached = false;
            bool covered = false;
        };

        BOOL CALLBACK findCover (HWND other, LPARAM context)
        {
            auto& search = *reinterpret_cast<CoverSearch*> (context);

            // EnumWindows goes from the top of the z-order down, so windows after this one lie
            // below it and cannot cover it.
            if (other == search.window)
            {
                search.reached = true;
                return FALSE;
            }

            RECT r {}, overlap {};

            // A minimised window still counts as visible, hence the IsIconic test. IntersectRect
            // fails for an empty overlap, so windows that merely touch at an edge do not cover
            // each other.
            if (IsWindowVisible (other) && ! IsIconic (other) && GetWindowRect (other, &r)
                && IntersectRect (&overlap, &r, &search.area))
            {
                search.covered = true;
                return FALSE;
            }

            return TRUE;
        }

        /** True when no other visible top-level window lies above the window
            (on this desktop, in z-order) or anywhere over a virtual desktop's
            window, on its client area. */
        bool isUncovered (HWND window, const RECT& area)
        {
            CoverSearch search { window, area, IsWindowVisible (window) != FALSE };
            EnumWindows (findCover, reinterpret_cast<LPARAM> (&search));
            // On the same desktop, a window that the enumeration never met, for instance because
            // it was closed meanwhile, does not count as uncovered. One on another desktop can
            // never be met, so there the absence of a cover is enough.
            return ! search.covered && (search.reached || ! search.sameDesktop);
        }

        // Expects rows from top to bottom without padding, four bytes per pixel in the order blue,
        // green, red, unused. The image is created uncleared because the loop writes every pixel.
        juce::Image toImage (const void* bits, int w, int h)
        {
            juce::Image image (juce::Image::RGB, w, h, false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            auto* row = static_cast<const juce::uint8*> (bits);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // With w = 100, the pixel x = 3, y = 2 starts at byte (200 + 3) * 4 = 812.
                    auto* p = row + ((size_t) y * (size_t) w + (size_t) x) * 4;
                    pixels.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0]));
                }

            return image;
        }

        /** Copies w x h pixels at a point of a device context. */
        juce::Image copyPixels (HDC source, POINT origin, int w, int h)
        {
            BITMAPINFO info {};
            info.bmiHeader.biSize = sizeof (info.bmiHeader);
            info.bmiHeader.biWidth = w;
            // A negative height makes the first row in memory the top one, as toImage expects.
            info.bmiHeader.biHeight = -h;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;

            void* bits = nullptr;
            auto memory = CreateCompatibleDC (source);
            auto bitmap = CreateDIBSection (source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            auto previous = SelectObject (memory, bitmap);
            BitBlt (memory, 0, 0, w, h, source, origin.x, origin.y, SRCCOPY);
            // GDI may batch drawing calls; the flush makes sure that the copy is done before the
            // bits are read directly.
            GdiFlush();
            auto image = toImage (bits, w, h);
            // The bitmap has to be deselected before it is deleted, and its bits vanish with it,
            // so the image is built first.
            SelectObject (memory, previous);
            DeleteObject (bitmap);
            DeleteDC (memory);
            return image;
        }
    }

    juce::Image captureClientArea (HWND window, DWORD timeoutMs)
    {
        RECT r {};
        GetClientRect (window, &r);
        // A client rectangle starts at 0, 0, so right and bottom are its width and height.
        const int w = r.right, h = r.bottom;

        if (w <= 0 || h <= 0)
            return {};

        DWORD owner = 0;
        GetWindowThreadProcessId (window, &owner);

        // A window of this process: what it painted, from its own surface,
        // whatever lies over it on the screen.
        if (owner == GetCurrentProcessId())
        {
            // This device context has its origin at the client area's top-left corner, hence the
            // empty point.
            auto dc = GetDC (window);
            auto image = copyPixels (dc, {}, w, h);
            ReleaseDC (window, dc);
            return image;
        }

        // Another process's window shows its pixels only on the screen: read
        // them there while no other window covers it, before and after.
        POINT origin {};
        ClientToScreen (window, &origin);
        const RECT area { origin.x, origin.y, origin.x + w, origin.y + h };

        for (auto start = GetTickCount64();; Sleep (50))
        {
            if (isUncovered (window, area))
            {
                auto screen = GetDC (nullptr);
                auto image = copyPixels (screen, origin, w, h);
                ReleaseDC (nullptr, screen);

                // A window that appeared during the copy may be in the pixels, so the image is
                // dropped unless the area is still free.
                if (isUncovered (window, area))
                    return image;
            }

            if (GetTickCount64() - start >= timeoutMs)
                return {};

            // Raises the window without activating it, then tries again after the pause. At least
            // one attempt is made whatever the timeout.
            SetWindowPos (window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }

    juce::Image capturePainted (HWND window, juce::Colour background, DWORD timeoutMs)
    {
        // Painted: the window has no part left to paint, the background
        // shows, and two reads 100 ms apart agree. Until then the screen can
        // still show what lay there before (another window, or this one's
        // previous pixels where a window covered it).
        juce::Image previous;

        for (auto start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep (100))
        {
            const bool updatePending = GetUpdateRect (window, nullptr, FALSE) != FALSE;
            auto image = captureClientArea (window, timeoutMs);

            if (image.isNull())
                return {};

            const auto painted = ! updatePending && GetUpdateRect (window, nullptr, FALSE) == FALSE
                              && fractionOfColour (image, image.getBounds(), background, 2) > 0.05;

            if (painted && previous.isValid() && sameImage (image, previous))
                return image;

            previous = painted ? image : juce::Image();
        }

        return {};
    }

    // Compares exactly, without tolerance. The bounds are checked first so that each coordinate is
    // valid in both images; two null images are equal.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    std::wstring saveScreenshot (const juce::Image& image, const std::wstring& name)
    {
        std::wstring folder = NUVOMA_HOST_CAPTURES_DIR_W;
        CreateDirectoryW (folder.c_str(), nullptr);
        auto path = folder + L"\\" + name + L".png";

        juce::File file (juce::String (path.c_str()));
        // FileOutputStream appends to an existing file, so an older screenshot of this name has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);

        return path;
    }

    double fractionOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        // Clipping keeps the reads inside the image, and the fraction refers to the clipped area.
        // An empty one gives 0 and avoids a division by zero.
        area = area.getIntersection (image.getBounds());

        if (area.isEmpty())
            return 0.0;

        int matching = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                auto c = image.getPixelAt (x, y);

                // Each channel is judged by itself and alpha is ignored: with a tolerance of 8, a
                // red of 100 accepts 92 to 108.
                if (std::abs (c.getRed() - colour.getRed()) <= tolerance
                    && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                    ++matching;
            }

        return matching / (double) (area.getWidth() * area.getHeight());
    }

    //==============================================================================
    size_t CapturedAudio::frameAtFileSize (long long bytes) const
    {
        // Also covers the -1 that fileSize returns on failure, which becomes frame 0.
        if (bytesPerFrame <= 0 || bytes <= dataOffset)
            return 0;

        // Rounds down to whole frames: with dataOffset 44 and 8 bytes per frame, 844 bytes give
        // frame 100. The result never exceeds the frames that were read.
        return std::min (numFrames(), (size_t) ((bytes - dataOffset) / bytesPerFrame));
    }

    float CapturedAudio::peak (size_t from, size_t to) const
    {
        float largest = 0.0f;
        to = std::min (to, numFrames());

        // Frame numbers become sample indices by multiplying by the channel count. An empty range
        // leaves the peak at 0.
        for (size_t i = from * (size_t) channels; i < to * (size_t) channels; ++i)
            largest = std::max (largest, std::abs (samples[i]));

        return largest;
    }

    float CapturedAudio::rms (size_t from, size_t to) const
    {
        to = std::min (to, numFrames());

        if (to <= from)
            return 0.0f;

        double sum = 0.0;

        for (size_t i = from * (size_t) channels; i < to * (size_t) channels; ++i)
            sum += (double) samples[i] * samples[i];

        // Divides by samples, not frames, so the channels are averaged together: 0.5 and -0.5 sum
        // to 0.5 in squares, and the root of 0.5 / 2 is 0.5.
        return (float) std::sqrt (sum / (double) ((to - from) * (size_t) channels));
    }

    // Only whole windows count: from 0 to 1000 with a window of 300, those at 0, 300 and 600 are
    // measured and the last 100 frames are left out. The window must be greater than 0, as the
    // loop advances by it.
    float CapturedAudio::smallestWindowRms (size_t from, size_t to, size_t window) const
    {
        to = std::min (to, numFrames());
        // Negative means that no window was measured yet, which an RMS cannot be; if it stays so,
        // the result is 0.
        float smallest = -1.0f;

        for (auto start = from; start + window <= to; start += window)
        {
            auto value = rms (start, start + window);
            smallest = smallest < 0.0f ? value : std::min (smallest, value);
        }

        return std::max (smallest, 0.0f);
    }

    std::optional<CapturedAudio> readCapture (const std::wstring& path)
    {
        auto bytes = readFile (path);

        if (! bytes || bytes->size() < 12 || bytes->compare (0, 4, "RIFF") != 0 || bytes->compare (8, 4, "WAVE") != 0)
            return std::nullopt;

        CapturedAudio audio;
        int format = 0, bits = 0;
        size_t offset = 12;

        // Walks the chunks, each a 4-byte id and a 4-byte size before its body. The loop condition
        // keeps both inside the file.
        while (offset + 8 <= bytes->size())
        {
            auto id = bytes->substr (offset, 4);
            auto size = (size_t) readLittleEndian (*bytes, offset + 4, 4);
            auto body = offset + 8;

            if (id == "fmt " && body + 16 <= bytes->size())
            {
                format = (int) readLittleEndian (*bytes, body, 2);
                audio.channels = (int) readLittleEndian (*bytes, body + 2, 2);
                audio.sampleRate = (double) readLittleEndian (*bytes, body + 4, 4);
                audio.bytesPerFrame = (int) readLittleEndian (*bytes, body + 12, 2);
                bits = (int) readLittleEndian (*bytes, body + 14, 2);
            }
            else if (id == "data")
            {
                // Ends the walk, so a format chunk has to come before the data; otherwise channels
                // is still 0 and the file is rejected below.
                audio.dataOffset = (long long) body;
                break;
            }

            // Chunks are padded to even length. A 16-byte format chunk at offset 12 has its body
            // at 20, the next chunk at 36 and that one's body at 44.
            offset = body + size + (size & 1);
        }

        const bool floats = format == 3 && bits == 32;
        const bool integers = format == 1 && (bits == 16 || bits == 32);

        // The frame size must match the channels and bits, such as 2 * 16 / 8 = 4. This also makes
        // it positive, which the division below relies on.
        if (audio.dataOffset == 0 || audio.channels <= 0 || ! (floats || integers)
            || audio.bytesPerFrame != audio.channels * bits / 8)
            return std::nullopt;

        const auto bytesPerSample = (size_t) bits / 8;
        // Takes everything up to the end of the file, in whole frames: 1003 bytes in stereo frames
        // of 8 give 125 frames, thus 250 samples, and the last 3 bytes are dropped.
        const auto count = (bytes->size() - (size_t) audio.dataOffset) / (size_t) audio.bytesPerFrame * (size_t) audio.channels;
        audio.samples.resize (count);
        auto* data = bytes->data() + audio.dataOffset;

        for (size_t i = 0; i < count; ++i)
        {
            auto* p = data + i * bytesPerSample;

            if (floats)
            {
                // memcpy is used here and below because the sample may not be aligned for its
                // type.
                std::memcpy (&audio.samples[i], p, 4);
            }
            else if (bits == 16)
            {
                int16_t v;
                std::memcpy (&v, p, 2);
                // Maps -32768 to exactly -1 and 32767 to just under 1.
                audio.samples[i] = (float) v / 32768.0f;
            }
            else
            {
                int32_t v;
                std::memcpy (&v, p, 4);
                // Divides in double because a float cannot hold every 32-bit integer exactly;
                // rounding happens once, at the end.
                audio.samples[i] = (float) ((double) v / 2147483648.0);
            }
        }

        return audio;
    }

    long long fileSize (const std::wstring& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data {};

        if (! GetFileAttributesExW (path.c_str(), GetFileExInfoStandard, &data))
            return -1;

        // The high half is widened before the shift, so sizes from 4 GB up come out right.
        return ((long long) data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }

    //==============================================================================
    std::wstring settingsFolder()
    {
        wchar_t profile[MAX_PATH + 1] = {};
        GetEnvironmentVariableW (L"USERPROFILE", profile, MAX_PATH);
        return std::wstring (profile) + L"\\AppData\\Roaming\\Brasswick\\Nuvoma2\\Standalone";
    }

    std::wstring settingsFile (const std::wstring& name)
    {
        return settingsFolder() + L"\\" + name;
    }

    void clearSettings()
    {
        // Removes the folder itself along with its files, so the next start finds no settings.
        removeTree (settingsFolder());
    }

    // Keep one instance alive at a time: both constructor and destructor clear installations, so a
    // second one would take away the first one's.
    InstalledInstrument::InstalledInstrument (const std::wstring& variant)
    {
        removeInstallations();

        // Copied once per test process (a loaded module stays loaded), so a
        // rebuilt fixture is always the one installed.
        auto folder = processScratchDir() + L"\\installed-" + variant;
        auto bundle = folder + L"\\Nuvoma2.vst3";
        CreateDirectoryW (folder.c_str(), nullptr);

        // A later instance for the same variant in this process finds the module here and reuses
        // the copy.
        if (! fileExists (bundle + L"\\Contents\\x86_64-win\\Nuvoma2.vst3"))
            copyTree (instrumentBundle (variant), bundle);

        // Registered last, when the bundle it points to is already in place.
        setInstallLocation ({ HKEY_CURRENT_USER, KEY_WOW64_64KEY, REG_SZ, bundle });
    }

    InstalledInstrument::~InstalledInstrument()
    {
        removeInstallations();
    }
}
