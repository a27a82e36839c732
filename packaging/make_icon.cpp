// talvera-icon SIZE OUTPUT.png: writes the game's icon (the same picture the
// window shows) as a PNG for the desktop's icon theme.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "platform/internal/window_icon.h"
#include "tools/command_line.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the game's icon, the picture its window shows, as a PNG of SIZE x SIZE pixels.",
               "talvera-icon"};
  command_line::Prepare(app);
  int size = 0;
  std::string output;
  app.add_option("SIZE", size, "the icon's width and height in pixels")->required()->check(CLI::Range(16, 1024));
  app.add_option("OUTPUT", output, "the PNG file to write")->required();
  // A set status means parsing has already answered (help or bad input), and the program exits
  // with it.
  if (const auto status = command_line::Parse(app, argc, argv)) return *status;

  auto pixels = platform::DrawWindowIcon(size);
  // The surface wraps the pixels without copying them, so the vector must outlive it; each row is
  // size * 4 bytes.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  const bool saved = surface != nullptr && IMG_SavePNG(surface, output.c_str()) == 0;
  // Runs even when creation failed, since SDL_FreeSurface ignores a null surface.
  SDL_FreeSurface(surface);
  if (!saved) {
    // SDL_GetError gives the reason from either the surface creation or the PNG writer.
    std::fprintf(stderr, "talvera-icon: cannot write %s: %s\n", output.c_str(), SDL_GetError());
    return 1;
  }
  return 0;
}
