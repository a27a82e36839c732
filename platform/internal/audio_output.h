// The sound output of a game with a window or a page: the default device,
// fed by the mixer.
#pragma once

#include <SDL.h>

namespace platform {

// Opens the default sound output in the mixer's format, asking for buffers
// of `frames` frames, and starts it; 0 when there is none (SDL_GetError()
// says why). The audio subsystem must be initialised. A device that keeps
// its own buffer size is taken as it is rather than stacking SDL's
// re-buffering on top of it: the mixer serves any size it is asked for.
SDL_AudioDeviceID OpenMixerOutput(int frames);

}  // namespace platform
