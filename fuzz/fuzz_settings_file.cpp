// The settings file as the game reads it at start-up, then used the way the
// game uses it: volumes applied and the settings screen drawn.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "records/settings_file.h"
#include "scenes/config_screen.h"
#include "state/assets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  StartHeadlessMedia();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartInputAfresh();
  WriteWhole(assets::SettingsFile, data, size);
  static GameState game;
  game = GameState{};
  SetConfigDefaults(game);
  SetVolumeTables(game);
  ReadSettingsFile(game);
  ApplyBgmVolume(game);
  ApplySeVolume(game);
  game.Scene = Config;
  DrawConfig(game);
  return 0;
}
