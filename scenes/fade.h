// The cross-fade of the fading scenes: the first picture fades in by the A
// step, then the second over it by the B step.
#pragma once

#include "state/game_state.h"

// FadeAlphaA, FadeAlphaB and NewEntryFlag to 0: what every road into a
// fading scene (and out of one) sets.
void ClearSharedCounters(GameState& game);
// Steps FadeAlphaA and FadeAlphaB; true in the frame the fade is over.
bool StepFade(GameState& game, int stepA, int stepB);
// Draws the two full-screen pictures at the fade's alphas, black see-through.
void DrawFadePictures(const GameState& game, ImageHandle first, ImageHandle second);
