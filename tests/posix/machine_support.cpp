// The tests' own needs of a POSIX system (test_support.h).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/test_support.h"

// mkdtemp swaps the trailing XXXXXX in place for a unique name and makes the folder; when it
// cannot, the test process aborts.
std::filesystem::path MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvera-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void LinkGameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_symlink(from, to);
}

void LinkGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directory_symlink(from, to);
}

// The result of std::system is a wait status: a program that exited gives its exit code, and one
// killed by a signal gives -1.
int ExitStatus(int systemResult) { return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1; }
