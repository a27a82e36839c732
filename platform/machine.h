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

// Works in the run folder, the first folder that holds every one of the
// game's asset folders (`assetFolders`), so that their relative paths
// resolve. Returns "" when it does, and otherwise one line that names every
// folder looked in, for the player. Looked in, in this order:
//  - Linux: the working folder (the run folder the launcher or the player
//    chose); then beside the program: in a build tree (the program's
//    folder's parent holds CMakeCache.txt) the build's run folder game/,
//    otherwise the installed game's share folder, the one the launcher links.
//  - Windows: the program's own folder, whatever folder a shortcut starts
//    it in.
//  - A browser: the page's folder, which always holds them.
std::string EnterRunFolder(std::span<const char* const> assetFolders);

// The folder the game keeps its data files (named in `dataFiles`), replays
// and window file in; empty for the working directory. Asked after
// EnterRunFolder. On Linux that is the run folder, but for an installed game
// started without its launcher, whose assets are read-only and shared: its
// saves go to the player's own run folder, the launcher's
// ($XDG_DATA_HOME/talvera). In a browser it is the working directory. On
// Windows the saves stay beside the game when it may write there, as a
// portable game's should, and go to the player's profile when it is
// installed read-only; saves already kept in either place are kept there
// (internal/windows_folders.h says how).
std::string SaveFolder(std::span<const char* const> dataFiles);

// Tells the player why the game cannot start (`line`, one line without its
// end): on the standard error, and on Windows, where a windowed program's
// standard error reaches no one, in a message box as well.
void SayCannotStart(const std::string& line);

}  // namespace platform
