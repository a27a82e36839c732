// The paddle: accelerated by the arrow keys, coasting on Up or Down, decaying
// by one step a frame otherwise; its level (picture and width) follows the
// retry count on the stages up to the Earth.
#pragma once

#include "state/game_state.h"

void UpdatePaddle(GameState& game);
void DrawPaddle(GameState& game);
// The level row of a retry count: picture, width and the centred position.
void SetPaddleLevel(GameState& game, int retries);
void CentrePaddle(GameState& game);
// Level 1 to 11 of a retry count.
int PaddleLevelFor(int retries);
// The level-1 paddle, centred, as every game starts. The picture is left to
// the caller: start-up holds a first-paddle handle of its own.
void ResetPaddle(GameState& game);

// The paddle widens at level 8 and again at 11, and after a retry each wider
// paddle makes a hit pay less.
struct PaddleTier {
  int width;
  int breakPoints;   // a breaking hit after a retry
  int damagePoints;  // a damaging hit after a retry
};
const PaddleTier& PaddleTierOf(int level);
