// Start-up: opens the window, loads every picture and sound into handles in
// the fixed load order, gives GameState its start values and reads the
// settings file.
#pragma once

#include "shell/game_state.h"

inline constexpr const char* WindowCaption = "ＴＡＬＶＥＲＡ Ver 1.00";
// The version the caption names, as replays record it.
inline constexpr const char* GameVersion = "1.00";

void StartUp(GameState& game);
