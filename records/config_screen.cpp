/*
 * Steps the settings pictures' cross-fade each frame; when it ends, starts the settings track,
 * zeroes the fade counters and cursor, and enters Config.
 */
#include "records/config_screen.h"

#include "shell/fade.h"
#include "shell/sound_roles.h"

void UpdateConfigFadeIn(GameState& game) {
  if (!StepFade(game, 2, 3)) return;
  StartSettingsTrack(game);
  game.FadeAlphaA = 0;
  game.FadeAlphaB = 0;
  game.NewEntryFlag = 0;
  game.ConfigCursor = 0;
  game.Scene = Config;
}

void DrawConfigFadeIn(GameState& game) { DrawFadePictures(game, game.ConfigImage, game.Config2Image); }
