#include "TestSupport.h"

#include <shellapi.h>
#include <shlobj.h>

#include <fstream>
#include <iterator>

namespace test
{
    namespace
    {
        const wchar_t* const installerKey
            = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{7D1E4A90-2C6B-4F83-9E15-A0B3C4D5E6F7}_is1";

        struct WindowSearch
        {
            DWORD processId;
            HWND found = nullptr;
        };

        // Called by EnumWindows for each top-level window, with the WindowSearch passed through as
        // the context. A window that has an owner, such as a dialog, is passed over, so the
        // program's main window is the one found.
        BOOL CALLBACK findProcessWindow (HWND window, LPARAM context)
        {
            auto& search = *reinterpret_cast<WindowSearch*> (context);
            DWORD owner = 0;
            GetWindowThreadProcessId (window, &owner);

            if (owner == search.processId && IsWindowVisible (window) && GetWindow (window, GW_OWNER) == nullptr)
            {
                search.found = window;
                // FALSE ends the enumeration, so the first match is kept.
                return FALSE;
            }

            return TRUE;
        }

        ProcessResult finish (ChildProcess& child, DWORD timeoutMs)
        {
            ProcessResult result;
            result.started = child.started();

            if (result.started && ! child.wait (timeoutMs))
            {
                result.timedOut = true;
                child.kill();
            }

            result.exitCode = child.exitCode();
            result.description = child.describe();
            return result;
        }
    }

    std::wstring distDir()   { return NUVOMA_DIST_DIR_W; }
    std::wstring nuvomaExe() { return distDir() + L"\\Nuvoma2.exe"; }

    std::wstring instrumentBundle (const std::wstring& variant)
    {
        return std::wstring (NUVOMA_INSTRUMENTS_DIR_W) + L"\\" + variant + L"\\Nuvoma2.vst3";
    }

    std::wstring instrumentModule (const std::wstring& variant)
    {
        return instrumentBundle (variant) + L"\\Contents\\x86_64-win\\Nuvoma2.vst3";
    }

    std::wstring scratchRoot()
    {
        std::wstring root = NUVOMA_SCRATCH_DIR_W;
        CreateDirectoryW (root.c_str(), nullptr);
        return root;
    }

    std::wstring processScratchDir()
    {
        // Named for this process and its start, so that test programs that run
        // at once never share a folder.
        static const auto dir = [] {
            // The static is set once, so later calls return the same folder although the tick
            // count has moved on.
            auto d = scratchRoot() + L"\\run-" + std::to_wstring (GetCurrentProcessId()) + L"-"
                   + std::to_wstring (GetTickCount64());
            CreateDirectoryW (d.c_str(), nullptr);
            return d;
        }();

        return dir;
    }

    std::wstring freshScratchDir (const std::wstring& name)
    {
        auto dir = processScratchDir() + L"\\" + name;
        // Asking twice for the same name in one process deletes what the first use left there.
        removeTree (dir);
        CreateDirectoryW (dir.c_str(), nullptr);
        return dir;
    }

    std::optional<std::string> readFile (const std::wstring& path)
    {
        std::ifstream in (path.c_str(), std::ios::binary);

        if (! in)
            return std::nullopt;

        return std::string (std::istreambuf_iterator<char> (in), {});
    }

    bool writeFile (const std::wstring& path, const std::string& bytes)
    {
        std::ofstream out (path.c_str(), std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool> (out);
    }

    bool fileExists (const std::wstring& path)
    {
        auto a = GetFileAttributesW (path.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    bool directoryExists (const std::wstring& path)
    {
        auto a = GetFileAttributesW (path.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    std::wstring parentOf (const std::wstring& path)
    {
        auto slash = path.find_last_of (L"\\/");
        // C:\a\b.exe gives C:\a, and a path without a separator gives an empty string.
        return slash == std::wstring::npos ? std::wstring() : path.substr (0, slash);
    }

    bool copyTree (const std::wstring& from, const std::wstring& to)
    {
        // A path that is not a folder is copied as a file, replacing an existing target. This also
        // ends the recursion.
        if (! directoryExists (from))
            return CopyFileW (from.c_str(), to.c_str(), FALSE) != 0;

        // The result is ignored because the target may exist already; its contents are then merged
        // with the copy.
        CreateDirectoryW (to.c_str(), nullptr);
        WIN32_FIND_DATAW data;
        auto find = FindFirstFileW ((from + L"\\*").c_str(), &data);

        if (find == INVALID_HANDLE_VALUE)
            return false;

        bool ok = true;

        do
        {
            std::wstring name = data.cFileName;

            // The recursive call stands before "&& ok" so that copying goes on after a failure,
            // which the result still reports. The "." and ".." entries would recurse without end.
            if (name != L"." && name != L"..")
                ok = copyTree (from + L"\\" + name, to + L"\\" + name) && ok;
        }
        while (FindNextFileW (find, &data));

        FindClose (find);
        return ok;
    }

    void removeTree (const std::wstring& path)
    {
        if (! directoryExists (path))
        {
            DeleteFileW (path.c_str());
            return;
        }

        WIN32_FIND_DATAW data;
        auto find = FindFirstFileW ((path + L"\\*").c_str(), &data);

        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                std::wstring name = data.cFileName;

                if (name != L"." && name != L"..")
                    removeTree (path + L"\\" + name);
            }
            while (FindNextFileW (find, &data));

            FindClose (find);
        }

        // Only an empty folder can be removed, so its contents go first.
        RemoveDirectoryW (path.c_str());
    }

    ProcessResult runProcess (const std::wstring& program, const std::vector<std::wstring>& arguments, DWORD timeoutMs)
    {
        ChildProcess child (program, arguments);
        return finish (child, timeoutMs);
    }

    ProcessResult runNuvoma (const std::vector<std::wstring>& arguments, DWORD timeoutMs)
    {
        return runProcess (nuvomaExe(), arguments, timeoutMs);
    }

    WindowRunResult runAndCloseWindow (const std::wstring& program, const std::vector<std::wstring>& arguments,
                                       DWORD timeoutMs)
    {
        WindowRunResult result;
        ChildProcess child (program, arguments);
        auto start = GetTickCount64();
        WindowSearch search { child.id() };

        while (child.started() && GetTickCount64() - start < timeoutMs)
        {
            if (child.wait (50))
                break;

            EnumWindows (findProcessWindow, reinterpret_cast<LPARAM> (&search));

            if (search.found != nullptr)
            {
                result.opened = true;
                wchar_t title[256] = {};
                GetWindowTextW (search.found, title, 255);
                result.title = title;
                PostMessageW (search.found, WM_CLOSE, 0, 0);
                break;
            }
        }

        auto elapsed = static_cast<DWORD> (GetTickCount64() - start);
        result.process = finish (child, elapsed < timeoutMs ? timeoutMs - elapsed : 1);
        return result;
    }

    void setInstallLocation (const RegistryValue& value)
    {
        HKEY key = nullptr;

        if (RegCreateKeyExW (value.root, installerKey, 0, nullptr, 0, KEY_WRITE | value.view, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return;

        // The size is in bytes and includes the final null: four characters give (4 + 1) * 2 = 10.
        // The type is stored as given, so it need not be a string type.
        RegSetValueExW (key, L"InstallLocation", 0, value.type, reinterpret_cast<const BYTE*> (value.data.c_str()),
                        static_cast<DWORD> ((value.data.size() + 1) * sizeof (wchar_t)));
        RegCloseKey (key);
    }

    void clearInstallLocations()
    {
        // Deletes the whole key, with its other values, in all four pairs of root and view. A
        // missing key is no error.
        for (auto root : { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE })
            for (auto view : { (REGSAM) KEY_WOW64_64KEY, (REGSAM) KEY_WOW64_32KEY })
                RegDeleteKeyExW (root, installerKey, view, 0);
    }

    std::wstring testProgramFolder()
    {
        wchar_t path[MAX_PATH + 1] = {};
        GetModuleFileNameW (nullptr, path, MAX_PATH);
        return parentOf (path);
    }

    std::wstring programFilesBundle()
    {
        wchar_t path[MAX_PATH + 1] = {};
        SHGetSpecialFolderPathW (nullptr, path, CSIDL_PROGRAM_FILES, FALSE);
        return std::wstring (path) + L"\\Common Files\\VST3\\Nuvoma2.vst3";
    }

    void removeInstallations()
    {
        clearInstallLocations();
        removeTree (programFilesBundle());
        removeTree (distDir() + L"\\Contents");
        removeTree (testProgramFolder() + L"\\Contents");
    }

    std::wstring widen (const std::string& utf8)
    {
        // The conversion call rejects a length of zero, so empty text returns early here and in
        // narrow.
        if (utf8.empty())
            return {};

        // The first call measures and the second fills. With an explicit length no final null is
        // counted, so n is exactly the string's size.
        auto n = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
        std::wstring out ((size_t) n, L'\0');
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), out.data(), n);
        return out;
    }

    std::string narrow (const std::wstring& text)
    {
        if (text.empty())
            return {};

        auto n = WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
        std::string out ((size_t) n, '\0');
        WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), out.data(), n, nullptr, nullptr);
        return out;
    }
}
