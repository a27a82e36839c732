// The window's desktop on Windows.
#include <SDL.h>

#include "platform/internal/window_system.h"

namespace platform {

// Sized in points on every monitor: the window keeps its size on a
// high-density screen and the picture fills its real pixels.
void PrepareWindowSystem() {
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
}

// Direct3D is there; SDL falls back to software by itself.
bool HasGraphicsDevice() { return true; }

void QuietenSoundSystem() {}

// SDL places a fullscreen window over its display itself.
bool CoverDisplay(SDL_Window*, const Area&) { return true; }

}  // namespace platform
