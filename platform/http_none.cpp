// A build without HTTP of its own: a browser page, whose own fetch sends its
// runs (web/board_client.js). The program then has no network
// (platform/network.h).
#include "platform/network.h"

namespace platform {

void UseNetwork() {}

}  // namespace platform
