// The transport of a build without network: every request fails as "no
// response". Clients with a transport hook never reach it.
#include "network_transport.h"

namespace bwk::arcade {

const char* scoreboardHost()
{
    return NUVOMA_SCOREBOARD_HOST;
}

HttpResponse networkRequest(RequestSlot, const std::string&, const std::string&)
{
    return HttpResponse{};
}

void closeNetworkRequest(void*)
{
}

} // namespace bwk::arcade
