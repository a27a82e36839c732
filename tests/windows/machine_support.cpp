// The tests' own needs of Windows (test_support.h).
#include <cstdlib>
#include <random>
#include <string>

#include "tests/test_support.h"

std::filesystem::path MakeScratchFolder() {
  std::random_device device;
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("talvera-test-" + std::to_string(device()));
    if (std::filesystem::create_directory(path)) return path;
    if (attempt == 100) std::abort();
  }
}

// Wine has no symbolic links; a hard link to each file serves as well there,
// as the tests never write into an asset.
void LinkGameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_hard_link(from, to);
}

void LinkGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directory(to);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    const std::filesystem::path inside = to / entry.path().filename();
    if (entry.is_directory()) {
      LinkGameFolder(entry.path(), inside);
    } else {
      LinkGameFile(entry.path(), inside);
    }
  }
}

// std::system gives the program's own exit status on Windows.
int ExitStatus(int systemResult) { return systemResult; }
