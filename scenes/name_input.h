// The name input: a nine-character name for the new ranking entry, spelt
// with the arrow keys over the large font's 46-character alphabet.
#pragma once

#include "state/game_state.h"

void UpdateNameInput(GameState& game);
void DrawNameInput(GameState& game);
