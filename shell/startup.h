// Start-up: opens the window, loads every picture and sound into handles in
// the fixed load order, gives GameState its start values (shell/start_values.h)
// and reads the settings file.
#pragma once

#include "shell/version.h"
#include "state/game_state.h"

void StartUp(GameState& game);

// Its steps that reach the machine: the window (or its headless twin), and
// the handles, each kind in its fixed order.
void OpenGameWindow();
void LoadPictures(GameState& game);
void LoadSounds(GameState& game);
