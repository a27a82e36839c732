// The frame loop: one turn per displayed frame. Each turn handles the window,
// clears the back buffer, counts the keys, runs the current scene's logic,
// then draws the scene that `Scene` names after it, and presents the frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "state/game_state.h"
#include "state/replay_record.h"

// Reads the keyboard and counts, per scan code, the frames the key has been down.
int UpdateKeyCounters(GameState& game);

void SceneLogic(GameState& game);
void SceneDrawing(GameState& game);

// One turn; false when the loop ends (window closed, a failed frame, or quit).
bool RunTurn(GameState& game);
// Where the loop hears of a file dropped on the window (TakeDroppedFile).
using DroppedFiles = std::function<std::optional<std::string>()>;
// The whole loop, from the first present to the end of the media. A replay
// dropped on the window while the title shows ends it early, the media still
// running, and is handed back to be watched; a file that is no replay is
// named on the standard error and the title goes on. Files dropped anywhere
// else are let go.
std::optional<Replay> RunFrameLoop(GameState& game, const DroppedFiles& dropped);
