// What the window backend asks of the desktop system it runs on: Linux
// (window_system_linux.cpp) and Windows (window_system_windows.cpp) answer
// differently.
#pragma once

#include "platform/internal/window_memory.h"

struct SDL_Window;

namespace platform {

// Hints SDL needs before its video starts.
void PrepareWindowSystem();
// Whether a real graphics device is there. A machine without one (a virtual
// display, a server) still offers OpenGL, as a software rasteriser: drawing
// the frame through it costs about five times the CPU of SDL's own software
// path, and 90 MB of memory more.
bool HasGraphicsDevice();
// Keeps the sound system's own complaints about a missing sound card off the
// terminal; SDL still reports the failure, and the game says it in one line.
void QuietenSoundSystem();
// After SDL was asked for fullscreen: true once `window` covers `display`
// (its bounds on the desktop), which the window system is given a moment to
// do and, where no one else does it, is done here; false where it cannot be
// had, and the window should go back to being a window.
bool CoverDisplay(SDL_Window* window, const Area& display);

}  // namespace platform
