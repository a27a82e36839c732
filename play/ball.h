// The ball: held on the paddle, launched at a random angle, flying through
// the collision pass over the grid, the walls, the ceiling and the paddle.
// Velocities are single precision and rounded exactly as the rules state, so
// a seeded game plays out the same everywhere.
#pragma once

#include "state/game_state.h"

// A launch draws angles until one is accepted, but no more than this many.
// A draw of a seeded source is accepted with the chance 118 in 171 (about
// 0.69), so a seeded game's launch needs more than 100 draws with the chance
// (53/171)^100, about 1e-51: it never happens. Only a state no game reaches
// gets there, such as a replay's random words with one bit set, which give
// small numbers for up to 5,608 draws; that launch goes up and to the left at
// FallbackLaunchAngle, the same on every system, so the turn always ends.
inline constexpr int MostLaunchDraws = 100;
inline constexpr int FallbackLaunchAngle = 230;

// The frames a ball picture stays at `speed` before the next one shows: the
// animation's timer counts up to it and starts again from 0.
constexpr int BallFramePeriod(float speed) { return 99 - static_cast<int>(speed * 10.0f); }

// The ball held on the paddle at its start, at the speed of the setting.
void ResetBall(GameState& game);
void UpdateBall(GameState& game);
void DrawBall(GameState& game);
// The launch angle in radians as the game computes it, in single precision.
float LaunchRadians(float degrees);
