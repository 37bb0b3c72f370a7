/*
 * Starts a child process, follows it to its end and turns its outcome into text for a failure
 * message. The constructor builds one quoted command line, opens the files for redirection and
 * keeps the handles or the error that CreateProcessW leaves behind. wait, kill, exitCode and
 * describe all work on the kept process handle and accept that it is null, as it is after a failed
 * start or detach. The destructor kills a process that still runs and then closes the handles
 * through detach.
 */
#include "child_process.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace test {

namespace {

std::string utf8(const std::wstring& text)
{
    // WideCharToMultiByte fails for a length of 0, so empty text is answered here.
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

HANDLE openInherited(const std::wstring& path, bool write)
{
    // The TRUE makes the handle inheritable; without it the child could not use the file as a
    // standard handle.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return write ? CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                 : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Milliseconds between two FILETIMEs.
long long millisecondsBetween(const FILETIME& from, const FILETIME& to)
{
    const auto ticks = [](const FILETIME& t) {
        return static_cast<long long>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
    };
    // FILETIME counts in units of 100 ns, so 10000 of them make one millisecond.
    return (ticks(to) - ticks(from)) / 10000;
}

} // namespace

std::wstring quoteArgument(const std::wstring& argument)
{
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there each is doubled and one more escapes
        // the quote, so one backslash and a quote become three backslashes and a quote. Before
        // another character they stay as they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled, so that a trailing backslash does not escape the closing quote.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           const ChildOptions& options)
    : commandLine(quoteArgument(program)), outputFile(options.output)
{
    for (const std::wstring& a : arguments)
        commandLine += L" " + quoteArgument(a);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // lpDesktop takes a writable string, so this copy has to live until CreateProcessW returns.
    std::wstring desktop = options.desktop;
    if (!desktop.empty())
        startup.lpDesktop = desktop.data();

    const bool redirected = !options.output.empty() || !options.input.empty();
    HANDLE out = options.output.empty() ? INVALID_HANDLE_VALUE : openInherited(options.output, true);
    HANDLE in = options.input.empty() ? INVALID_HANDLE_VALUE : openInherited(options.input, false);
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        startup.hStdInput = in;
    }

    DWORD flags = options.suspended ? CREATE_SUSPENDED : 0;
    if (options.environment != nullptr)
        flags |= CREATE_UNICODE_ENVIRONMENT;
    // CreateProcessW may write into the buffer it is given; commandLine stays intact for
    // describe().
    std::wstring line = commandLine;
    PROCESS_INFORMATION info{};
    startTick = GetTickCount64();
    if (CreateProcessW(options.searchPath ? nullptr : program.c_str(), line.data(), nullptr, nullptr, redirected, flags,
                       const_cast<wchar_t*>(options.environment),
                       options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(), &startup, &info)) {
        launched = true;
        process = info.hProcess;
        thread = info.hThread;
        processId = info.dwProcessId;
    } else {
        // Read before the CloseHandle calls below, which could replace the error.
        startError = GetLastError();
    }
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE)
        CloseHandle(in);
}

ChildProcess::~ChildProcess()
{
    if (process != nullptr && WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
        kill();
    detach();
}

void ChildProcess::detach()
{
    for (HANDLE h : {thread, process})
        if (h != nullptr)
            CloseHandle(h);
    // Nulled so that a second detach, such as the destructor's after an explicit one, closes
    // nothing twice.
    thread = nullptr;
    process = nullptr;
}

void ChildProcess::resume()
{
    if (thread != nullptr)
        ResumeThread(thread);
}

bool ChildProcess::wait(DWORD milliseconds)
{
    return process != nullptr && WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
}

void ChildProcess::kill()
{
    if (process == nullptr)
        return;
    TerminateProcess(process, 99);
    // TerminateProcess returns before the process has ended, so its end is awaited for up to 30
    // seconds.
    WaitForSingleObject(process, 30000);
}

DWORD ChildProcess::exitCode() const
{
    DWORD code = STILL_ACTIVE;
    if (process != nullptr)
        GetExitCodeProcess(process, &code);
    return code;
}

std::string ChildProcess::describe() const
{
    std::string text = "command line: " + utf8(commandLine) + "\n";
    if (!started())
        return text + "could not start: CreateProcessW failed with " + describeError(startError) + "\n";
    if (process == nullptr)
        return text + "started; no process handle to follow it\n";

    FILETIME created{}, exited{}, kernel{}, user{};
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    if (!ended) {
        text += "still running after " + std::to_string(GetTickCount64() - startTick) + " ms\n";
    } else {
        text += "ended with exit code " + describeExitCode(exitCode());
        if (GetProcessTimes(process, &created, &exited, &kernel, &user))
            text += " after " + std::to_string(millisecondsBetween(created, exited)) + " ms";
        text += "\n";
    }

    if (!outputFile.empty()) {
        std::ifstream in(outputFile.c_str(), std::ios::binary);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the last 4000 bytes are quoted, where the reason for a failure usually stands.
        constexpr std::size_t shown = 4000;
        if (output.empty())
            text += "it wrote nothing\n";
        else
            text += "what it wrote" + std::string(output.size() > shown ? " (the end)" : "") + ":\n" +
                    output.substr(output.size() > shown ? output.size() - shown : 0) + "\n";
    }
    return text;
}

std::string describeError(DWORD error)
{
    // FormatMessageW allocates the text and LocalFree releases it; when it finds none the pointer
    // stays null, which LocalFree accepts.
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring textW = message != nullptr ? message : L"";
    LocalFree(message);
    // System messages end with a line break, which would split the sentence.
    while (!textW.empty() && (textW.back() == L'\n' || textW.back() == L'\r' || textW.back() == L' '))
        textW.pop_back();
    return "error " + std::to_string(error) + (textW.empty() ? "" : " (" + utf8(textW) + ")");
}

std::string describeExitCode(DWORD code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    // 0xC0000135 becomes "3221225781 (0xC0000135)", while 99 stays "99".
    return std::to_string(code) + (code >= 0xC0000000u ? " (" + std::string(hex) + ")" : "");
}

} // namespace test
