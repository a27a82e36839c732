// Writes into FOLDER the settings and ranking files with which a whole
// --clear-grid game ends in the name entry, so that the port checks can start
// the native and the ported runner from the same saves.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/stored_saves.h"
#include "tools/command_line.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes into FOLDER the settings and ranking files with which a whole --clear-grid game ends in the "
               "name entry, for the port checks.",
               "talvera-name-entry-saves"};
  command_line::Prepare(app);
  std::string folder;
  app.add_option("FOLDER", folder, "the folder to write them in (made when missing)")->required();
  if (const auto status = command_line::Parse(app, argc, argv)) return *status;

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::current_path(folder, error);
  if (error) {
    std::fprintf(stderr, "talvera-name-entry-saves: cannot work in %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  if (!StoreNameEntrySaves()) {
    std::fprintf(stderr, "talvera-name-entry-saves: could not write the saves in %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
