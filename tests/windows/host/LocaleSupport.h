#pragma once

// Starting the real program with another user locale under Wine.

#include <windows.h>

#include <string>

namespace test
{
    /** Starts a program whose user locale is that of a Unix locale name, such
        as "de_DE.UTF-8"; returns the program's process (synchronise, terminate
        and query rights), or null when it did not appear within the time.

        Wine takes a process's locale from LC_ALL in its Unix environment, which
        a Windows child inherits from its parent as it is. So the program is
        started through the Wine loader, a Unix program that gets the Windows
        environment given to it; the program's own process is then found by its
        image path. */
    HANDLE startInLocale (const std::wstring& exe, const std::wstring& workingFolder,
                          const std::wstring& unixLocale, DWORD timeoutMs = 30000);
}
