/*
 * Applies ball hits to the grid's cell codes, scores them, and draws the cells and the stage's
 * bonus. A hit lowers a code by one: a block counts down to empty, the bonus turns into its
 * collected code, and the last hit of a hard block drops it to -100; the collision pass clears
 * those last two. The bonus is placed by DrawCells, not when it is scheduled, once the stage's
 * whole-second time equals BonusTime, and BonusShown keeps it from being placed twice.
 */
#include "play/cells.h"

#include "play/paddle.h"
#include "play/sound_roles.h"
#include "play/stages.h"

namespace {

// Points of a breaking hit (code 1) and of a damaging hit (codes 2 to 99):
// full without retries, then less with each wider paddle.
int BreakPoints(const GameState& game) {
  int points = 40;
  if (game.RetryCount != 0) points = PaddleTierOf(game.PaddleLevel).breakPoints;
  // Example: with no retries, on the invisible-control stage at 30 seconds, a break pays 40 + 50 =
  // 90 points.
  if (ControlTypeOf(game) == ControlInvisible) points += 80 - game.StageFrames / 60;
  return points;
}

int DamagePoints(const GameState& game) {
  int points = 5;
  if (game.RetryCount != 0) points = PaddleTierOf(game.PaddleLevel).damagePoints;
  if (ControlTypeOf(game) == ControlOpposite) points += 10;
  return points;
}

}  // namespace

void ScheduleBonus(GameState& game) {
  game.BonusShown = 0;
  game.BonusTime = (RandomUpTo(230) + 10) * 60;
  game.BonusCell = RandomUpTo(GridCells - 1);
}

// Integer division drops the part second: frame 659 gives 600.
int StageSecondStart(const GameState& game) { return game.StageFrames / 60 * 60; }

// Example: a BonusTime of 600 shows the bonus from frame 600 and ends it from frame 900.
bool BonusExpired(const GameState& game) { return StageSecondStart(game) >= game.BonusTime + BonusShowFrames; }

void HitCell(GameState& game, int index) {
  std::int32_t& cell = game.StageGrid[static_cast<size_t>(index)];
  const std::int32_t code = cell;
  cell = code - 1;
  if (code == BonusCode) {
    game.Score += 2012;
    PlayEffect(game, Effect::Bonus);
  } else if (code == 1) {
    game.Score += BreakPoints(game);
    PlayEffect(game, Effect::Break);
  } else if (code >= 2 && code <= 99) {
    game.Score += DamagePoints(game);
    PlayEffect(game, Effect::Damage);
  } else if (code == -99) {
    game.Score += 10000;
    PlayEffect(game, Effect::Break);
  } else {
    PlayEffect(game, Effect::Damage);  // a hard block's hits pay nothing until its last
  }
}

void UpdateSunFlip(GameState& game) {
  const StageRow* row = CurrentStage(game);
  if (row == nullptr || !row->sandstorm) return;
  if (++game.SunFlipCounter < SunFlipFrames) return;
  // Breakable blocks and hard blocks swap roles; damage carries over.
  for (std::int32_t& cell : game.StageGrid) {
    // Negation swaps breakable and hard codes, so a 2 becomes -2 and turns back into 2 on the next
    // flip; the clamp turns any code above 3 into -3.
    cell = -cell;
    if (cell < -3) cell = -3;
  }
  game.SunFlipCounter = 0;
}

int CellPictureOf(int code, int stage) {
  const StageRow* row = StageRowOf(stage);
  const BlockLook look = row != nullptr ? row->look : BlockLook::Blocks;
  if (code >= 1 && code <= 3) {
    if (look == BlockLook::Debris) return CellDebris1 + code - 1;
    if (look == BlockLook::Stones) return CellStone1 + code - 1;
    return CellBlock1 + code - 1;
  }
  if (code == 4) return look == BlockLook::Debris ? CellDebris4 : -1;
  if (code <= -1 && code >= -24) return CellHard1;
  if (code <= -25 && code >= -49) return CellHard25;
  if (code <= -50 && code >= -74) return CellHard50;
  if (code <= -75 && code >= -98) return CellHard75;
  if (code == -99) return CellHard99;
  return -1;
}

void DrawCells(GameState& game) {
  for (int i = 0; i < GridCells; ++i) {
    const int picture = CellPictureOf(game.StageGrid[static_cast<size_t>(i)], game.StageNumber);
    if (picture >= 0) DrawImage(CellLeft(i), CellTop(i), game.CellImages[static_cast<size_t>(picture)][static_cast<size_t>(i)], DrawTransparent);
  }
  if (game.BonusCell < 0 || game.BonusCell >= GridCells) return;
  std::int32_t& bonus = game.StageGrid[static_cast<size_t>(game.BonusCell)];
  // The time matches for 60 frames, and a collected bonus is cleared to 0 within that second, so
  // without BonusShown it would be placed again.
  if (bonus == 0 && StageSecondStart(game) == game.BonusTime && game.BonusShown == 0) {
    bonus = BonusCode;
    game.BonusShown = 1;
  }
  if (bonus == BonusCode && !BonusExpired(game)) {
    DrawImage(CellLeft(game.BonusCell), CellTop(game.BonusCell),
              game.CellImages[CellBonus][static_cast<size_t>(game.BonusCell)], DrawTransparent);
  }
}
