// The keyboard as the game sees it: 256 scan codes of the classic PC set
// (Enter 0x1C, Space 0x39, cursor keys 0xC8/0xCB/0xCD/0xD0, ...), translated
// from SDL's scancodes. The keypad has codes of its own, so its arrows are not
// the cursor keys.
#pragma once

#include <cstdint>

namespace platform {

// The game's scan code of an SDL scancode, or 0 for keys without one.
int ScanCodeOfSdl(int sdlScancode);

}  // namespace platform
