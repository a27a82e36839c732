// The stores that failed, kept until the game tells the player, and the check
// that keeps no files; the stores themselves are made in files_posix.cpp and
// files_windows.cpp.
#include "platform/file_bytes.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/internal/failed_stores.h"
#include "platform/internal/no_files.h"
#include "platform/platform_options.h"

namespace platform {

namespace {

// The last few stores that failed, by the path they were for, until the game
// takes them to tell the player.
constexpr size_t KeptFailures = 8;
std::vector<std::string>& Failures() {
  static std::vector<std::string> failures;
  return failures;
}

bool noFilesKept = false;

}  // namespace

void NoteFailedStore(const char* target) {
  std::vector<std::string>& failures = Failures();
  if (failures.size() == KeptFailures) failures.erase(failures.begin());
  failures.emplace_back(target);
}

std::vector<std::string> TakeFailedStores() { return std::exchange(Failures(), {}); }

void KeepNoFiles() { noFilesKept = true; }

bool NoFilesKept() { return noFilesKept && CurrentMediaOptions().RulesOnly(); }

}  // namespace platform
