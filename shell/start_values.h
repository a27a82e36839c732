// The state a run of the game starts from, in the steps start-up takes after
// the pictures and sounds are loaded: what needs no file, then the stored
// settings, then the play field at rest at the settings' speeds. Whatever
// plays the rules without a window (the tests, a check of a replay) starts
// from these too.
#pragma once

#include "state/game_state.h"

// The title fading in, the menu, the default ranking and settings, and every
// count of a game at zero.
void SetStartValues(GameState& game);
// The settings file over the defaults, and the volumes it gives.
void ReadStoredSettings(GameState& game);
// The paddle and the ball at rest, at the speeds the settings give.
void SetUpPlayField(GameState& game);
