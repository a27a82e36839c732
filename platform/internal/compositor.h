// The software compositor: every frame is drawn into our own 640 x 480 back
// buffer with pixman, in the window and headless alike, so a test sees exactly
// the pixels a player sees.
#pragma once

#include <cstdint>

namespace platform {

void StartCompositor();
void StopCompositor();
// x8r8g8b8 pixels, 640 per row; the top byte is undefined.
const std::uint32_t* BackBuffer();

}  // namespace platform
