// A child process of the Windows tests: started with its arguments quoted as
// CommandLineToArgvW reads them back, and ended and waited for when it goes
// out of scope. When it could not start, or ended otherwise than expected,
// describe() says why: the error of CreateProcessW, or its exit code, how
// long it ran and what it wrote.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring quoteArgument(const std::wstring& argument);

struct ChildOptions {
    std::wstring workingFolder; // empty: this process's
    std::wstring output;        // a file for standard output and error; empty: this process's
    std::wstring input;         // a file for standard input; empty: none
    std::wstring desktop;       // the desktop it starts on; empty: this process's
    // An environment block (CREATE_UNICODE_ENVIRONMENT); null: this process's.
    const wchar_t* environment = nullptr;
    bool suspended = false;
    // The program is looked for as the first word of a command line (in the
    // folders of PATH, for example a Unix program under Wine) rather than
    // taken as the file's path.
    bool searchPath = false;
};

class ChildProcess {
public:
    ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments,
                 const ChildOptions& options = {});
    // Ends the process (exit code 99) if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // CreateProcessW succeeded. A Unix program started under Wine gives no
    // process handle back: then handle() is null and wait() never succeeds.
    bool started() const { return launched; }
    HANDLE handle() const { return process; }
    DWORD id() const { return processId; }
    void resume();
    // True when the process ended within the time.
    bool wait(DWORD milliseconds);
    // Ends the process with exit code 99 and waits for it.
    void kill();
    // STILL_ACTIVE while the process runs.
    DWORD exitCode() const;
    // Lets the process run on by itself: it is no longer ended at destruction.
    void detach();

    // How the run went, for failure messages: the command line, then why it
    // could not start, or its exit code and time, and the end of what it
    // wrote to its output file.
    std::string describe() const;

private:
    std::wstring commandLine;
    std::wstring outputFile;
    HANDLE process = nullptr;
    HANDLE thread = nullptr;
    DWORD processId = 0;
    bool launched = false;
    DWORD startError = 0;
    ULONGLONG startTick = 0;
};

// A Windows error code with the system's text for it.
std::string describeError(DWORD error);
// An exit code, in hex too when it is an NTSTATUS (such as 0xC0000135, a DLL
// that could not be found).
std::string describeExitCode(DWORD code);

} // namespace test
