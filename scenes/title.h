// The title: the cross-fade from the first title picture to the second, the
// four-item menu over the second, and the set-up of a new game.
#pragma once

#include "state/game_state.h"

inline constexpr const char* CreditLine = "made with care by talvera team";
inline constexpr const char* BonusArchiveLine = "bonus archive password: kuiper_73";
// The bar under the chosen item slides in with FadeAlphaB, from 0 to here,
// where it stands at x -160.
inline constexpr int MenuBarSlideEnd = 800;

void UpdateTitleFade(GameState& game);
void UpdateTitleMenu(GameState& game);
void DrawTitle(GameState& game);
// The chosen menu item stands out to the left of the others.
void PlaceMenuItems(GameState& game);
void StartNewGame(GameState& game);

// "quit": closes what is open, ends the media and marks the game over, so
// that nothing after it runs in this turn.
void ShutDown(GameState& game);
