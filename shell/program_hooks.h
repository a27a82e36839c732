// The program's part at the moments a scene names (ProgramHooks in
// state/game_state.h): the replays, and the world board's name for a game
// that entered the ranking.
#pragma once

#include "state/game_state.h"

void InstallProgramHooks(GameState& game);
// The ranking file was stored: the board takes the new entry's name, then
// the replays move as the entries moved.
void ProgramRankingStored(GameState& game);
