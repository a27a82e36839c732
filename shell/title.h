// The title: the cross-fade from the first title picture to the second, and
// the menu drawn over the second.
#pragma once

#include "shell/game_state.h"

void UpdateTitleFade(GameState& game);
void DrawTitle(GameState& game);
