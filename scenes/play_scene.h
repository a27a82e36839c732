// The Play scene: one frame of logic (paddle, ball, stage time, Sun flip) and
// one of drawing, after which the stage flow runs: the retry prompt, retry,
// quit, and the clear with its bonuses and the next stage's set-up.
#pragma once

#include "state/game_state.h"

void PlayFrameLogic(GameState& game);
void PlayFrameDraw(GameState& game);
void StartStage(GameState& game);
// End-of-stage bonus for the ball's speed gained at the ceiling.
std::int32_t SpeedBonus(std::int32_t speedSetting, float ballSpeed);
