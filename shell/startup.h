// Start-up: opens the window, loads every picture and sound into handles in
// the fixed load order, gives GameState its start values and reads the
// settings file.
#pragma once

#include "shell/version.h"
#include "state/game_state.h"

void StartUp(GameState& game);
