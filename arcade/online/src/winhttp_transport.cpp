// The scoreboard client's HTTPS transport over WinHTTP: one session, one
// connection and one request per call, to the service host on port 443.
#include "network_transport.h"
#include "online_protocol.h"

#include <windows.h>
#include <winhttp.h>

namespace bwk::arcade {
namespace {

// The size of the stack buffer for one read; the reply limit of 16384 bytes equals 16 full pieces.
constexpr DWORD readPiece = 1024;
// Wine does not bound the wait for the response headers by the receive
// timeout; this option does, so a silent service fails in a few seconds.
constexpr DWORD responseTimeoutMs = 5000;

// Closes the session and the connection of one request, in reverse order.
struct SessionHandles {
    // Null marks a handle that was not opened, so early returns close just what exists. The
    // request handle is kept out of this struct because another thread may close it.
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    ~SessionHandles()
    {
        if (connection != nullptr)
            WinHttpCloseHandle(connection);
        if (session != nullptr)
            WinHttpCloseHandle(session);
    }
};

std::wstring widenAscii(const std::string& text)
{
    // Copies each byte to one wide character, which is right for ASCII alone; the paths from
    // GameOnline::request are built from ASCII literals.
    return std::wstring(text.begin(), text.end());
}

} // namespace

const char* scoreboardHost()
{
    return NUVOMA_SCOREBOARD_HOST;
}

HttpResponse networkRequest(RequestSlot slot, const std::string& path, const std::string& body)
{
    SessionHandles handles;
    handles.session = WinHttpOpen(L"NuvomaPastimo/1", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
    if (handles.session == nullptr)
        return HttpResponse{};
    // Milliseconds for name resolution, connecting, sending and receiving, in that order.
    WinHttpSetTimeouts(handles.session, 2000, 3000, 5000, 5000);
    handles.connection = WinHttpConnect(handles.session, widenAscii(scoreboardHost()).c_str(), 443, 0);
    if (handles.connection == nullptr)
        return HttpResponse{};

    // An empty body selects GET, as for the scores list; the share requests carry a body and use
    // POST.
    HINTERNET request = WinHttpOpenRequest(handles.connection, body.empty() ? L"GET" : L"POST",
                                           widenAscii(path).c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (request == nullptr)
        return HttpResponse{};
    // With redirects off, a 3xx reply comes back as its own status and checkResponse rejects it,
    // so the request body goes to no other host.
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);
    DWORD responseTimeout = responseTimeoutMs;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);

    {
        // The stop test and the publishing happen under one lock. Tested outside it, a handle
        // could be published just after the destructor had looked, and its join would wait for the
        // timeouts.
        std::lock_guard<std::mutex> lock(slot.requestMutex);
        if (slot.stopRequested.load()) {
            WinHttpCloseHandle(request);
            return HttpResponse{};
        }
        slot.openRequest = request;
    }

    HttpResponse response;
    static const wchar_t headers[] = L"Accept: application/json\r\nContent-Type: application/json\r\n";
    const DWORD length = static_cast<DWORD>(body.size());
    // The header length -1 lets WinHTTP measure the null-terminated text. Both body lengths are
    // equal because the whole body goes out in this call.
    if (WinHttpSendRequest(request, headers, static_cast<DWORD>(-1L),
                           body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()), length, length,
                           0) &&
        WinHttpReceiveResponse(request, nullptr)) {
        // Stays 0 if the query fails, which checkResponse treats as no response.
        DWORD status = 0;
        DWORD statusSize = sizeof status;
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX);
        response.status = static_cast<std::int32_t>(status);
        if (!slot.stopRequested.load()) {
            char piece[readPiece];
            for (;;) {
                DWORD read = 0;
                if (!WinHttpReadData(request, piece, readPiece, &read)) {
                    // Drops the status together with the partial body, so a reply cut off by a
                    // read error is not handed on as a 200.
                    response = HttpResponse{};
                    break;
                }
                if (read == 0)
                    break;
                // Tested before appending, so the body does not grow past the limit. The reset
                // makes an oversized reply count as unavailable; the size test in checkResponse
                // remains for replies from a transport hook.
                if (response.body.size() + read > maxReplyBytes) {
                    response = HttpResponse{};
                    break;
                }
                response.body.append(piece, read);
                if (slot.stopRequested.load())
                    break;
            }
        }
    }

    {
        std::lock_guard<std::mutex> lock(slot.requestMutex);
        // If the destructor already closed the handle, the slot is null and closing again would be
        // a double close. The mutex makes exactly one side do it.
        if (slot.openRequest == request) {
            slot.openRequest = nullptr;
            WinHttpCloseHandle(request);
        }
    }
    return response;
}

void closeNetworkRequest(void* request)
{
    // Called with requestMutex held by the destructor, which then clears the slot so that
    // networkRequest leaves the handle alone.
    WinHttpCloseHandle(static_cast<HINTERNET>(request));
}

} // namespace bwk::arcade
