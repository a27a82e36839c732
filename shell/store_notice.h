// A store of the ranking, the settings or a replay that failed (a full disk,
// a folder that refuses the new file, a file another program kept hold of)
// is told to the player in the picture, not only on a standard error that a
// windowed game does not have: a line in the small font at the bottom of the
// screen, for four seconds. The old file stays, and the game goes on with
// what it holds in memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/game_state.h"

// Turns the notice stays on the screen: four seconds at 60 frames a second.
inline constexpr std::int32_t StoreNoticeTurns = 240;

// A line of the program's own for the same place and time (what the world
// board made of a run): it replaces the line shown, cut to the screen's width,
// in the small font's letters.
void ShowNotice(GameState& game, std::string_view text);
// Once a turn, after its picture is drawn: takes the stores that failed in
// it (the ranking's before the settings' before a replay's names the
// notice), draws the notice and counts it down.
// The text routines' count in FadeAlphaA is left as the turn left it, so
// the rules never see the notice.
void StoreNoticeTurn(GameState& game);
// Stores that failed before the game began are not this game's to tell.
void ForgetFailedStores();
