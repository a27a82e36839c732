// The Story scene: the pages of the running sequence fade in, stand, and fade
// out (Enter shortens them); when the last page is over, play resumes or the
// result sequence begins, drawn in that same frame.
#pragma once

#include "state/game_state.h"

void UpdateStory(GameState& game);
void DrawStory(GameState& game);
