// The result sequence: the result pictures fade in, a new score that beats
// the fifth entry enters the table, and the ranking of five is shown; a
// pending entry goes to the name input, and leaving stores the table.
#pragma once

#include "state/game_state.h"

void UpdateRankingFadeIn(GameState& game);
void DrawRankingFadeIn(GameState& game);
void UpdateRanking(GameState& game);
void DrawRanking(GameState& game);
// The second picture of the result: the ranking's and the name input's background.
ImageHandle RankingBackground(const GameState& game);
// The heading and the five rows; with `showNameBuffer` the heading is the
// name input's and the pending row shows the name being spelt.
void DrawRankingRows(GameState& game, bool showNameBuffer);

// Whether the game's score beats the fifth entry and enters the table when
// the result has faded in (the program asks at the result, to know whether a
// name is to come).
bool ScoreEntersRanking(const GameState& game);

// Bubble sort by score, best first, whole records swapped; equal scores keep
// their order, so a new score equal to an older one goes below it. `follow`,
// if given, is an index that is carried along with its record.
void SortRankTable(std::array<RankEntry, 6>& table, std::int32_t* follow = nullptr);
