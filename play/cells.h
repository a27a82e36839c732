// The grid's cells: what a hit does to a cell and pays, the bonus that shows
// for five seconds once a stage, the Sun stage's flip, and the drawing.
#pragma once

#include "state/game_state.h"
#include "state/geometry.h"

constexpr int BonusCode = 101;
constexpr int CollectedBonusCode = 100;
constexpr int BonusShowFrames = 300;  // the bonus stays five seconds from BonusTime
constexpr int SunFlipFrames = 300;    // the Sun stage's blocks swap roles every five seconds

// Left and top edge of a cell's rectangle.
constexpr int CellLeft(int index) { return field::GridLeft + field::CellWidth * (index % field::GridColumns); }
constexpr int CellTop(int index) { return field::GridTop + field::CellHeight * (index / field::GridColumns); }

// A new stage's bonus: a random whole second from 10 to 240 and a random cell.
void ScheduleBonus(GameState& game);
void HitCell(GameState& game, int index);
void UpdateSunFlip(GameState& game);
void DrawCells(GameState& game);
// The bonus window: (whole seconds of stage time) x 60, compared with BonusTime.
int StageSecondStart(const GameState& game);
bool BonusExpired(const GameState& game);
// The picture of a code on a stage, or -1 for a code drawn as nothing.
int CellPictureOf(int code, int stage);
