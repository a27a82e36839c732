// Where the Windows game finds its assets and keeps its data files: the
// choices behind machine.h on Windows, open to the Windows tests.
#pragma once

#include <span>
#include <string>

namespace platform {

// The folder that holds the running program, in UTF-8.
std::string ProgramFolder();
// Whether a new file can be made in the folder (a folder under Program
// Files cannot, for a player without administrator rights).
bool FolderIsWritable(const std::string& folder);
// The data files' folder. `roaming` is the player's profile folder, as
// %APPDATA% names it (empty when unset), and `dataFiles` the names of the
// game's data files. Saves are never left behind where they are:
//  - the program's folder when it holds a data file and is writable (the
//    portable layout: the unpacked folder carries its saves);
//  - else "<roaming>\Talvera" when that holds one (a game that could not
//    write beside itself before, or was moved);
//  - else the program's folder when it is writable, or when there is no
//    roaming folder at all;
//  - else "<roaming>\Talvera", made if missing, with the data files of a
//    program folder that holds them but can no longer be written (moved
//    under Program Files, a read-only stick) copied in, so that the ranking
//    and the settings go on from where they were.
std::string ChooseSaveFolder(const std::string& programFolder, const std::string& roaming,
                             std::span<const char* const> dataFiles);
// %APPDATA% of the player, in UTF-8; empty when unset.
std::string RoamingFolder();
// Works in the program's folder, whatever the shortcut's start folder, so
// the relative asset paths resolve beside the program.
bool EnterProgramFolder();

}  // namespace platform
