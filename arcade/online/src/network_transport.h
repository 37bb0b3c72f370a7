// The HTTPS transport that a client without a transport hook uses. The module
// links the WinHTTP transport; a build without network links the offline one,
// whose every request fails as "no response".
#pragma once

#include "bwk/arcade/game_online.h"

#include <atomic>
#include <mutex>
#include <string>

namespace bwk::arcade {

// The client's fields that one request shares with the client's destructor.
struct RequestSlot {
    std::mutex& requestMutex;            // guards openRequest
    void*& openRequest;                  // the request in flight, null when none
    const std::atomic<bool>& stopRequested;
};

// One request to the service host: POST with the body, GET when it is empty.
// Publishes its request handle in the slot while it runs.
HttpResponse networkRequest(RequestSlot slot, const std::string& path, const std::string& body);

// Closes a published request handle, from another thread, so that a call
// blocked on it fails.
void closeNetworkRequest(void* request);

} // namespace bwk::arcade
