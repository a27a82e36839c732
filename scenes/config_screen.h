// The settings screen: the settings pictures fade in, then the five rows can
// be changed (volumes at once, with a sample of the effects); leaving with
// Enter stores them.
#pragma once

#include "state/game_state.h"

void UpdateConfigFadeIn(GameState& game);
void DrawConfigFadeIn(GameState& game);
void UpdateConfig(GameState& game);
void DrawConfig(GameState& game);
