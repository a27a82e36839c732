// The ball: held on the paddle, launched at a random angle, flying through
// the collision pass over the grid, the walls, the ceiling and the paddle.
// Velocities are single precision and rounded exactly as the rules state, so
// a seeded game plays out the same everywhere.
#pragma once

#include "shell/game_state.h"

// The ball held on the paddle at its start, at the speed of the setting.
void ResetBall(GameState& game);
void UpdateBall(GameState& game);
void DrawBall(GameState& game);
// The launch angle in radians as the game computes it, in single precision.
float LaunchRadians(float degrees);
