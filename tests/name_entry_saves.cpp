// Writes into FOLDER the settings and ranking files with which a whole
// --clear-grid game ends in the name entry, so that the port checks can start
// the native and the ported runner from the same saves.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tests/stored_saves.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: talvera-name-entry-saves FOLDER\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "talvera-name-entry-saves: cannot work in %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  if (!StoreNameEntrySaves()) {
    std::fprintf(stderr, "talvera-name-entry-saves: could not write the saves in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
