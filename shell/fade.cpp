/*
 * Steps a two-stage fade: B moves only once A is at 255.
 */
#include "shell/fade.h"

bool StepFade(GameState& game, int stepA, int stepB) {
  game.FadeAlphaA += stepA;
  if (game.FadeAlphaA < 255) return false;
  game.FadeAlphaA = 255;
  game.FadeAlphaB += stepB;
  return game.FadeAlphaB >= 255;
}
