// A page starts the game before all of its files have arrived: the music and
// the story pictures come while the title is shown. A load that finds such a
// file missing keeps a handle that plays or draws nothing until it is there.
#pragma once

namespace platform {

#ifdef __EMSCRIPTEN__
// True for a file the page fetches after the start.
bool ArrivesLater(const char* path);
#else
inline bool ArrivesLater(const char*) { return false; }
#endif

}  // namespace platform
