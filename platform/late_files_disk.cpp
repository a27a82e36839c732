// A game on a disk has all of its files from the start.
#include "platform/internal/late_files.h"

namespace platform {

bool ArrivesLater(const char*) { return false; }

}  // namespace platform
