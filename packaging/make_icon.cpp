// talvera-icon SIZE OUTPUT.png: writes the game's icon (the same picture the
// window shows) as a PNG for the desktop's icon theme.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "platform/internal/window_icon.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fputs("usage: talvera-icon SIZE OUTPUT.png (SIZE 16 to 1024)\n", stderr);
    return 2;
  }
  auto pixels = platform::DrawWindowIcon(size);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  const bool saved = surface != nullptr && IMG_SavePNG(surface, argv[2]) == 0;
  SDL_FreeSurface(surface);
  if (!saved) {
    std::fprintf(stderr, "talvera-icon: cannot write %s: %s\n", argv[2], SDL_GetError());
    return 1;
  }
  return 0;
}
