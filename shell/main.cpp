// Talvera: the game in a window, run from the folder that holds its assets.
#include "platform/platform_options.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

#include <memory>

int main() {
  SetMediaOptions(MediaOptions{});
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  RunFrameLoop(*game);
  return 0;
}
