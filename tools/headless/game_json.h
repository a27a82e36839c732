// GameState as JSON for the runner: one trace line per turn, and the whole
// state at the end. Keys are named exactly as the fields.
#pragma once

#include <string>
#include <vector>

#include "platform/inspect.h"
#include "state/game_state.h"

std::string TraceLine(const GameState& game, int frame, const std::vector<SoundCall>& sounds, int waits);
std::string StateJson(const GameState& game);
