/*
 * Steps the title's cross-fade and draws the title. UpdateTitleFade switches to TitleMenu once
 * StepFade returns true. DrawTitle blends both pictures during TitleFadeIn, and draws only the
 * second picture after it.
 */
#include "shell/title.h"

#include "shell/fade.h"

void UpdateTitleFade(GameState& game) {
  if (!StepFade(game, 2, 2)) return;
  // FadeAlphaA doubles as the text character counter, so it is zeroed before the menu draws text.
  game.FadeAlphaA = 0;
  game.FadeAlphaB = 0;
  game.NewEntryFlag = 0;
  game.Scene = TitleMenu;
}

void DrawTitle(GameState& game) {
  if (game.Scene == TitleFadeIn) {
    // Black in the second picture lets the first show through.
    SetBlendMode(1, game.FadeAlphaA);
    DrawImage(0, 0, game.TitleImage, 1);
    DrawImage(0, 60, game.TitleLettersFalse, 1);
    SetBlendMode(0, 0);
    SetBlendMode(1, game.FadeAlphaB);
    DrawImage(0, 0, game.Title2Image, 1);
    DrawImage(0, 60, game.TitleLettersTrue, 1);
    SetBlendMode(0, 0);
    return;
  }
  DrawImage(0, 0, game.Title2Image, 0);
  DrawImage(0, 60, game.TitleLettersTrue, 1);
}
