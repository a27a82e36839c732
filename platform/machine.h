// What a program needs of its machine besides the media: its command line,
// the folder it works in and the folder that keeps its saves. The same calls
// on every system; each system answers them in a file of its own
// (machine_posix.cpp on Linux and in a browser, machine_windows.cpp).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace platform {

// Puts the command line's arguments in UTF-8 in place of `argc` and `argv`,
// for as long as this object lives. Where argv is UTF-8 already (Linux, the
// web) nothing changes. On Windows the narrow argv is in the ANSI code page,
// which cannot hold the Japanese folder names, so the wide command line is
// read instead; argv stays as it was when that cannot be read.
class Utf8CommandLine {
 public:
  Utf8CommandLine(int& argc, char**& argv);
  Utf8CommandLine(const Utf8CommandLine&) = delete;
  Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

// Works in `folder`, a UTF-8 path, from now on; false when it cannot.
bool EnterFolder(const std::string& folder);

// Works in the run folder, the one that holds the game's assets, so that
// their relative paths resolve. On Windows that is the program's own folder,
// whatever folder a shortcut starts it in; on Linux and in a browser the
// game already works there (the launcher or the page chose it).
bool EnterRunFolder();

// The folder the game keeps its data files (named in `dataFiles`), replays
// and window file in; empty for the working directory. On Linux and in a
// browser that is the working directory. On Windows the saves stay beside
// the game when it may write there, as a portable game's should, and go to
// the player's profile when it is installed read-only; saves already kept in
// either place are kept there (internal/windows_folders.h says how).
std::string SaveFolder(std::span<const char* const> dataFiles);

}  // namespace platform
