/*
 * Shared cross-fade steps: A climbs to 255 first, only then does B climb, and the fade ends in the
 * frame B reaches 255. Drawing layers the two pictures at those alphas.
 */
#include "scenes/fade.h"

void ClearSharedCounters(GameState& game) {
  game.FadeAlphaA = 0;
  game.FadeAlphaB = 0;
  game.NewEntryFlag = 0;
}

bool StepFade(GameState& game, int stepA, int stepB) {
  game.FadeAlphaA += stepA;
  if (game.FadeAlphaA < 255) return false;
  // A is held at exactly 255 so that overshooting steps do not carry past full alpha.
  game.FadeAlphaA = 255;
  game.FadeAlphaB += stepB;
  return game.FadeAlphaB >= 255;
}

void DrawFadePictures(const GameState& game, ImageHandle first, ImageHandle second) {
  {
    AlphaBlend blend(game.FadeAlphaA);
    DrawImage(0, 0, first, DrawTransparent);
  }
  AlphaBlend blend(game.FadeAlphaB);
  DrawImage(0, 0, second, DrawTransparent);
}
