// The machine on Linux and in a browser (Emscripten's file system is POSIX
// too): arguments come in UTF-8; the run folder is the working directory or
// the one beside the program (machine.h), and keeps the saves, but for an
// installed game started without its launcher; a page's folder always holds
// the game's files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/machine.h"

// From the installed program (<prefix>/libexec/talvera/talvera) to the
// installed assets (<prefix>/share/talvera), as the install rules lay them out.
#ifndef TALVERA_PROGRAM_TO_ASSETS
#define TALVERA_PROGRAM_TO_ASSETS "../../share/talvera"
#endif

namespace platform {

namespace {

namespace fs = std::filesystem;

// The saves' folder when it is not the run folder; empty: the run folder.
std::string savesFolder;

[[maybe_unused]] bool HoldsAll(const fs::path& folder, std::span<const char* const> names) {
  std::error_code error;
  for (const char* name : names) {
    if (!fs::is_directory(folder / name, error)) return false;
  }
  return true;
}

// The player's own run folder, as the launcher makes it: $XDG_DATA_HOME/talvera,
// or ~/.local/share/talvera when that is unset or not absolute. Empty when
// there is no home either.
[[maybe_unused]] std::string PlayerRunFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/talvera";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.local/share/talvera";
  }
  return {};
}

}  // namespace

Utf8CommandLine::Utf8CommandLine(int&, char**&) {}

bool EnterFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

#ifdef __EMSCRIPTEN__

std::string EnterRunFolder(std::span<const char* const>) { return {}; }

#else

std::string EnterRunFolder(std::span<const char* const> assetFolders) {
  std::error_code error;
  const fs::path working = fs::current_path(error);
  // The places in order, each with what it is, for the line that names them.
  std::vector<std::pair<fs::path, const char*>> places;
  if (!error) places.emplace_back(working, "the working folder");
  bool installed = false;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path folder = program.parent_path();
    if (fs::is_regular_file(folder.parent_path() / "CMakeCache.txt", error)) {
      places.emplace_back((folder.parent_path() / "game").lexically_normal(), "the build's run folder");
    } else {
      places.emplace_back((folder / TALVERA_PROGRAM_TO_ASSETS).lexically_normal(), "the installed game's folder");
      installed = true;
    }
  }
  std::string line;
  for (size_t i = 0; i < places.size(); ++i) {
    const auto& [folder, what] = places[i];
    if (HoldsAll(folder, assetFolders)) {
      if (i == 0) return {};
      if (installed && i + 1 == places.size()) {
        // Read-only and shared by every player: the saves go to the player's
        // own run folder, the one the launcher would have used.
        savesFolder = PlayerRunFolder();
        if (savesFolder.empty()) {
          return "the game's files are in " + folder.string() +
                 ", but neither XDG_DATA_HOME nor HOME is set for its saves";
        }
        fs::create_directories(savesFolder, error);
        if (error) return "cannot make the folder for the saves, " + savesFolder + ": " + error.message();
      }
      fs::current_path(folder, error);
      if (error) return "cannot work in " + folder.string() + ": " + error.message();
      return {};
    }
    line += (i == 0 ? "" : i + 1 == places.size() ? " nor in " : ", ") + folder.string() + " (" + what + ")";
  }
  std::string names;
  for (const char* name : assetFolders) names += std::string(names.empty() ? "" : " ") + name;
  return "the game's files (the folders " + names + ") are not in " + line;
}

#endif

std::string SaveFolder(std::span<const char* const>) { return savesFolder; }

void SayCannotStart(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace platform
