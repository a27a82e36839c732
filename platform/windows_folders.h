// Where the Windows game finds its assets and keeps its data files.
#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

namespace platform {

// The folder that holds the running program, in UTF-8.
std::string ProgramFolder();
// Whether a new file can be made in the folder (a folder under Program
// Files cannot, for a player without administrator rights).
bool FolderIsWritable(const std::string& folder);
// The data files' folder: the program's own folder when it is writable (the
// portable layout), otherwise "<roaming application data>\Talvera", made if
// missing. `roaming` is that profile folder, as %APPDATA% names it.
std::string ChooseSaveFolder(const std::string& programFolder, const std::string& roaming);
// %APPDATA% of the player, in UTF-8; empty when unset.
std::string RoamingFolder();
// Works in the program's folder, whatever the shortcut's start folder, so
// the relative asset paths resolve beside the program.
bool EnterProgramFolder();
// Puts the command line's arguments in UTF-8 in place of `argc` and `argv`:
// the narrow argv is in the ANSI code page, which cannot hold the Japanese
// folder names. They stay as they were when the wide command line cannot be
// read. The new argv lives as long as this object.
class Utf8CommandLine {
 public:
  Utf8CommandLine(int& argc, char**& argv);
  Utf8CommandLine(const Utf8CommandLine&) = delete;
  Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

}  // namespace platform

#endif
