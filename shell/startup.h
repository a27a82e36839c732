// Start-up: opens the window, loads every picture and sound into handles in
// the fixed load order, gives GameState its start values and reads the
// settings file.
#pragma once

#include "shell/game_state.h"
#include "shell/version.h"

inline constexpr const char* WindowCaption = "ＴＡＬＶＥＲＡ Ver " TALVERA_VERSION;
// The version the caption names, as replays record it.
inline constexpr const char* GameVersion = TALVERA_VERSION;

void StartUp(GameState& game);
