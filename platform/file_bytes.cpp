// The stores that failed, kept until the game tells the player, and the check
// that keeps no files; the stores themselves are made in files_posix.cpp and
// files_windows.cpp.
#include "platform/file_bytes.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/internal/failed_stores.h"
#include "platform/internal/no_files.h"
#include "platform/platform_options.h"
#include "platform/utf8_files.h"

namespace platform {

namespace {

// The last few stores that failed, by the path they were for, until the game
// takes them to tell the player.
constexpr size_t KeptFailures = 8;
std::vector<std::string>& Failures() {
  static std::vector<std::string> failures;
  return failures;
}

// The network's thread stores files too (platform/network.h).
std::mutex failuresLock;

bool noFilesKept = false;

}  // namespace

void NoteFailedStore(const char* target) {
  const std::lock_guard<std::mutex> hold(failuresLock);
  std::vector<std::string>& failures = Failures();
  if (failures.size() == KeptFailures) failures.erase(failures.begin());
  failures.emplace_back(target);
}

std::vector<std::string> TakeFailedStores() {
  const std::lock_guard<std::mutex> hold(failuresLock);
  return std::exchange(Failures(), {});
}

std::vector<std::string> FileNamesIn(const char* folder) {
  std::vector<std::string> names;
  if (NoFilesKept()) return names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(PathFromUtf8(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file(error)) names.push_back(Utf8FromPath(entry->path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void KeepNoFiles() { noFilesKept = true; }

bool NoFilesKept() { return noFilesKept && CurrentMediaOptions().RulesOnly(); }

}  // namespace platform
