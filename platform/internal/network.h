// What talvera_network hands in through UseNetwork (platform/network.h): the
// one function that performs a request, on this system's HTTP library.
#pragma once

#include "platform/network.h"

namespace platform {

using PerformRequest = HttpAnswer (*)(const HttpRequest& request, const std::atomic<bool>& abandon);
void SetNetworkPerformer(PerformRequest perform);

}  // namespace platform
