// The result sequence: the result pictures fade in, a new score that beats
// the fifth entry enters the table, and the ranking of five is shown.
#pragma once

#include "shell/game_state.h"

void UpdateRankingFadeIn(GameState& game);
void DrawRankingFadeIn(GameState& game);
// Bubble sort by score, best first, whole records swapped; equal scores keep
// their order, so a new score equal to an older one goes below it.
void SortRankTable(std::array<RankEntry, 6>& table);
