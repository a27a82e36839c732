// The frame loop: one turn per displayed frame. Each turn handles the window,
// clears the back buffer, counts the keys, runs the current scene's logic,
// then draws the scene that `Scene` names after it, and presents the frame.
#pragma once

#include "state/game_state.h"

// Reads the keyboard and counts, per scan code, the frames the key has been down.
int UpdateKeyCounters(GameState& game);

void SceneLogic(GameState& game);
void SceneDrawing(GameState& game);

// One turn; false when the loop ends (window closed, a failed frame, or quit).
bool RunTurn(GameState& game);
// The whole loop, from the first present to the end of the media.
void RunFrameLoop(GameState& game);
