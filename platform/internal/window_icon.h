// The game's icon, drawn by code so the window needs no file for it and the
// installed icons are the same picture: a deep-space tile with a row of
// blocks, the ball in flight and the paddle below.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// size x size pixels, 0xAARRGGBB with straight (not premultiplied) alpha.
std::vector<std::uint32_t> DrawWindowIcon(int size);

}  // namespace platform
