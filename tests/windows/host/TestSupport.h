#pragma once

// Helpers for the host's Windows tests: paths of the build's artefacts, files
// as bytes, the registry, and the real Nuvoma2.exe run as a child process.

#include "shared/child_process.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace test
{
    /** The build's distribution folder, holding Nuvoma2.exe. */
    std::wstring distDir();
    std::wstring nuvomaExe();

    /** A fixture instrument variant's bundle folder and module file. */
    std::wstring instrumentBundle (const std::wstring& variant);
    std::wstring instrumentModule (const std::wstring& variant);

    /** The scratch folder of the tests (created); the folder of this test
        process in it (created, unique to the process); and a fresh, empty
        folder in that for one test. */
    std::wstring scratchRoot();
    std::wstring processScratchDir();
    std::wstring freshScratchDir (const std::wstring& name);

    std::optional<std::string> readFile (const std::wstring& path);
    bool writeFile (const std::wstring& path, const std::string& bytes);
    bool fileExists (const std::wstring& path);
    bool directoryExists (const std::wstring& path);
    bool copyTree (const std::wstring& from, const std::wstring& to);
    void removeTree (const std::wstring& path);
    std::wstring parentOf (const std::wstring& path);

    struct ProcessResult
    {
        bool started = false;
        bool timedOut = false;
        DWORD exitCode = 0;
        std::string description;    // how the run went, for failure messages
    };

    /** Runs a program with arguments (each quoted as CommandLineToArgvW
        expects) and waits for it, at most timeoutMs. */
    ProcessResult runProcess (const std::wstring& program, const std::vector<std::wstring>& arguments,
                              DWORD timeoutMs = 60000);

    /** Runs Nuvoma2.exe (or a copy of it). */
    ProcessResult runNuvoma (const std::vector<std::wstring>& arguments, DWORD timeoutMs = 60000);

    /** Starts a program that opens a window, waits until a visible top-level
        window of that process exists, closes it with WM_CLOSE and waits for the
        exit. opened tells whether the window appeared. */
    struct WindowRunResult
    {
        ProcessResult process;
        bool opened = false;
        std::wstring title;
    };
    WindowRunResult runAndCloseWindow (const std::wstring& program, const std::vector<std::wstring>& arguments,
                                       DWORD timeoutMs = 60000);

    /** The installer's uninstall key value, set in one root and view. */
    struct RegistryValue
    {
        HKEY root;
        REGSAM view;
        DWORD type;
        std::wstring data;
    };
    void setInstallLocation (const RegistryValue& value);
    void clearInstallLocations();

    /** The test program's own folder. */
    std::wstring testProgramFolder();

    /** The common VST3 bundle under Program Files, the host's last candidate. */
    std::wstring programFilesBundle();

    /** Removes every installation that the host could find: the installer's
        registry values, the Program Files bundle, and a "Contents" folder beside
        Nuvoma2.exe or beside this test program. */
    void removeInstallations();

    /** Converts between UTF-8 bytes and UTF-16. */
    std::wstring widen (const std::string& utf8);
    std::string narrow (const std::wstring& text);
}
