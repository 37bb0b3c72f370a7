#include "LocaleSupport.h"

#include "TestSupport.h"

#include <tlhelp32.h>

#include <vector>

namespace test
{
    namespace
    {
        /** This process's environment with LC_ALL set to a value, as a block. */
        std::vector<wchar_t> environmentWithLocale (const std::wstring& unixLocale)
        {
            std::vector<wchar_t> block;
            auto* strings = GetEnvironmentStringsW();

            // The block is a run of null-terminated strings ended by an empty one, so each step
            // skips a string and its null. An old LC_ALL, in whatever case, is left out so that
            // the new one is not a duplicate.
            for (auto* entry = strings; *entry != 0; entry += wcslen (entry) + 1)
                if (_wcsnicmp (entry, L"LC_ALL=", 7) != 0)
                    block.insert (block.end(), entry, entry + wcslen (entry) + 1);

            FreeEnvironmentStringsW (strings);

            auto locale = L"LC_ALL=" + unixLocale;
            block.insert (block.end(), locale.c_str(), locale.c_str() + locale.size() + 1);
            // This second null, after the entry's own, ends the block.
            block.push_back (0);
            return block;
        }

        HANDLE openProcessWithImage (const std::wstring& exe)
        {
            auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);

            if (snapshot == INVALID_HANDLE_VALUE)
                return nullptr;

            HANDLE found = nullptr;
            PROCESSENTRY32W entry {};
            // Process32FirstW fails unless the size is set beforehand.
            entry.dwSize = sizeof (entry);

            for (auto more = Process32FirstW (snapshot, &entry); more && found == nullptr; more = Process32NextW (snapshot, &entry))
            {
                auto process = OpenProcess (SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                                            FALSE, entry.th32ProcessID);

                if (process == nullptr)
                    continue;

                wchar_t image[MAX_PATH + 1] = {};
                DWORD size = MAX_PATH;

                // Windows paths ignore case, so the comparison does too. A matching handle stays
                // open and becomes the caller's to close; the others are closed here.
                if (QueryFullProcessImageNameW (process, 0, image, &size)
                    && CompareStringOrdinal (image, -1, exe.c_str(), -1, TRUE) == CSTR_EQUAL)
                    found = process;
                else
                    CloseHandle (process);
            }

            CloseHandle (snapshot);
            return found;
        }
    }

    HANDLE startInLocale (const std::wstring& exe, const std::wstring& workingFolder,
                          const std::wstring& unixLocale, DWORD timeoutMs)
    {
        wchar_t loader[MAX_PATH + 1] = {};

        if (GetEnvironmentVariableW (L"WINELOADER", loader, MAX_PATH) == 0)
            return nullptr;

        auto environment = environmentWithLocale (unixLocale);

        ChildOptions options;
        options.workingFolder = workingFolder;
        options.environment = environment.data();
        options.searchPath = true;
        ChildProcess started (loader, { exe }, options);

        if (! started.started())
            return nullptr;

        // A Unix program gives no process handle back: the program is found by its image.
        started.detach();

        for (auto start = GetTickCount64(); GetTickCount64() - start < timeoutMs; Sleep (50))
            if (auto process = openProcessWithImage (exe))
                return process;

        return nullptr;
    }
}
