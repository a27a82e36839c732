// A page starts the game before all of its files have arrived: the music and
// the story pictures come while the title is shown. A load that finds such a
// file missing keeps a handle that plays or draws nothing until it is there.
// (late_files_page.cpp asks the page; where every file is on the disk from
// the start, late_files_disk.cpp says no file ever comes later.)
#pragma once

namespace platform {

// True for a file the page fetches after the start.
bool ArrivesLater(const char* path);

}  // namespace platform
