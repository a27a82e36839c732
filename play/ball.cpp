#include "play/ball.h"

#include <cmath>

#include "play/cells.h"
#include "play/sound_roles.h"
#include "state/geometry.h"
#include "state/keys.h"

using namespace field;

namespace {

constexpr float DegreesToRadians = 0.017453292f;

// A launch draws from 185 to 355 degrees and keeps 201 to 259 (up and to the
// left) and 281 to 339 (up and to the right).
constexpr bool KeptLaunchAngle(int angle) { return (angle > 200 && angle < 260) || (angle > 280 && angle < 340); }
static_assert(KeptLaunchAngle(FallbackLaunchAngle));

float SingleCos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
float SingleSin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

void FlipX(GameState& game) { game.BallVX = -game.BallVX; }
void FlipY(GameState& game) { game.BallVY = -game.BallVY; }

// A neighbour of a cell; outside the grid (and across its left and right
// edges, where the index would wrap into the next row) it reads as empty.
std::int32_t Neighbour(const GameState& game, int index, int columnStep, int rowStep) {
  const int column = index % GridColumns + columnStep;
  const int row = index / GridColumns + rowStep;
  if (column < 0 || column >= GridColumns || row < 0 || row >= GridRows) return 0;
  return game.StageGrid[static_cast<size_t>(row * GridColumns + column)];
}

// The ball at a corner of a cell; sideX and sideY are -1 (left, top) or +1
// (right, bottom). Velocities are tested against exactly 0.
void CornerRule(GameState& game, int index, int cellX, int cellY, int sideX, int sideY) {
  const float vx = game.BallVX;
  const float vy = game.BallVY;
  const bool awayX = sideX < 0 ? vx < 0 : vx > 0;
  const bool intoX = sideX < 0 ? vx > 0 : vx < 0;
  const bool awayY = sideY < 0 ? vy < 0 : vy > 0;
  const bool intoY = sideY < 0 ? vy > 0 : vy < 0;
  if (awayX && intoY) {
    FlipY(game);  // onto the horizontal face
  } else if (intoX && awayY) {
    FlipX(game);  // onto the vertical face
  } else if (intoX && intoY) {
    // Straight into the corner: an occupied neighbour makes a flat face with this cell.
    if (Neighbour(game, index, sideX, 0) == 0) FlipX(game);
    if (Neighbour(game, index, 0, sideY) == 0) FlipY(game);
  } else {
    game.BallX = sideX < 0 ? cellX - BallClearance : cellX + CellWidth + 1;
    game.BallY = sideY < 0 ? cellY - BallClearance : cellY + CellHeight + 1;
  }
}

// Where the ball goes after hitting cell `index`; only the first cell hit in
// a frame may use the face and corner rules.
void Rebound(GameState& game, int index) {
  const int bx = game.BallX;
  const int by = game.BallY;
  const int cx = CellLeft(index);
  const int cy = CellTop(index);
  const bool first = game.HitsThisFrame == 1;
  const int centreX = bx + BallCentre;
  const int centreY = by + BallCentre;
  const bool centreInColumns = cx < centreX && centreX < cx + CellWidth;
  const bool centreInRows = cy < centreY && centreY < cy + CellHeight;
  const bool left = bx < cx;
  const bool right = bx + BallSize > cx + CellWidth;
  const bool above = by < cy;
  const bool below = by + BallSize > cy + CellHeight;

  if (cy < centreY && centreInColumns) {
    if (first) FlipY(game);
  } else if (cx > centreX && centreInRows) {
    if (first) FlipX(game);
  } else if (cx + CellWidth < centreX && centreInRows) {
    if (first) FlipX(game);
  } else if (left && above) {
    if (first) CornerRule(game, index, cx, cy, -1, -1);
  } else if (right && above) {
    if (first) CornerRule(game, index, cx, cy, +1, -1);
  } else if (left && below) {
    if (first) CornerRule(game, index, cx, cy, -1, +1);
  } else if (right && below) {
    if (first) CornerRule(game, index, cx, cy, +1, +1);
  } else if (game.HitsThisFrame <= 2) {
    if (!centreInColumns) FlipX(game);
    FlipY(game);
  } else if (game.HitsThisFrame == 3) {
    FlipX(game);
    FlipY(game);
  }
}

void CollisionPass(GameState& game) {
  for (int i = 0; i < GridCells; ++i) {
    std::int32_t& cell = game.StageGrid[static_cast<size_t>(i)];
    if (cell == 0) continue;
    if (cell <= -100 || cell == CollectedBonusCode || (cell == BonusCode && BonusExpired(game))) {
      cell = 0;
      continue;
    }
    const int cx = CellLeft(i);
    const int cy = CellTop(i);
    if (!(cx < game.BallX + BallSize && game.BallX < cx + CellWidth && cy < game.BallY + BallSize &&
          game.BallY < cy + CellHeight)) {
      continue;
    }
    HitCell(game, i);
    game.HitsThisFrame += 1;
    Rebound(game, i);
  }
}

void Launch(GameState& game) {
  int angle = FallbackLaunchAngle;
  for (int draw = 0; draw < MostLaunchDraws; ++draw) {
    const int drawn = 185 + RandomUpTo(170);
    if (KeptLaunchAngle(drawn)) {
      angle = drawn;
      break;
    }
  }
  game.LaunchAngle = static_cast<float>(angle);
  const float radians = LaunchRadians(game.LaunchAngle);
  game.BallVX = SingleCos(radians) * game.BallSpeed;
  game.BallVY = SingleSin(radians) * game.BallSpeed;
  StartStageTrack(game);
  game.BallState = BallInFlight;
}

// The ceiling speeds the ball up and sends it down along its launch angle.
void CeilingBounce(GameState& game) {
  game.BallSpeed += 0.1f;
  const float radians = LaunchRadians(game.LaunchAngle);
  game.BallVX = std::copysign(std::fabs(SingleCos(radians)) * game.BallSpeed, game.BallVX);
  game.BallVY = -(SingleSin(radians) * game.BallSpeed);
}

void Fly(GameState& game) {
  CollisionPass(game);

  if (game.BallX < WallLeft || game.BallX + BallSize > WallRight || game.BallY < 0) {
    PlayEffect(game, Effect::Bounce);
    if (game.BallX < WallLeft) {
      game.BallX = WallLeft;
      FlipX(game);
    } else if (game.BallX > WallRight - BallSize) {
      game.BallX = WallRight - BallSize;
      FlipX(game);
    } else {
      CeilingBounce(game);
    }
  } else if (game.PaddleX < game.BallX + BallSize && game.BallX < game.PaddleX + game.PaddleWidth &&
             game.PaddleY < game.BallY + BallSize && game.BallY < game.PaddleY + PaddleHeight) {
    if (KeyHeld(game, KeyDown)) {
      game.BallState = BallHeld;  // caught, wherever it touched
    } else if (game.PaddleX < game.BallX + BallCentre && game.BallX + BallCentre < game.PaddleX + game.PaddleWidth &&
               game.BallY < game.PaddleY + PaddleFaceDepth) {
      PlayEffect(game, Effect::Bounce);
      FlipY(game);
      game.BallY = game.PaddleY - BallClearance;
    } else {
      // Met by the paddle's side: pushed clear of it.
      const int middle = game.PaddleX + game.PaddleWidth / 2;
      if (game.BallX + BallCentre > middle && game.BallVX < 0) {
        FlipX(game);
        game.BallX = game.PaddleX + game.PaddleWidth + 1;
      } else if (game.BallX + BallCentre < middle && game.BallVX > 0) {
        FlipX(game);
        game.BallX = game.PaddleX - BallClearance;
      }
    }
  } else if (game.BallY + BallSize > ScreenHeight) {
    game.EndCounter += 1;
  }

  game.BallX += static_cast<std::int32_t>(game.BallVX);
  game.BallY += static_cast<std::int32_t>(game.BallVY);
}

}  // namespace

float LaunchRadians(float degrees) { return degrees * DegreesToRadians; }

void ResetBall(GameState& game) {
  game.BallX = BallStartX;
  game.BallY = BallStartY;
  game.BallState = BallHeld;
  game.BallSpeed = static_cast<float>(game.ConfigTable[ConfigSpeed].level);
}

void UpdateBall(GameState& game) {
  switch (game.BallState) {
    case BallHeld:
      if (KeyHeld(game, KeySpace)) game.BallState = BallLaunching;
      // Held: the ball rides on the paddle, kept off the walls.
      game.BallX += game.PaddleVelocity;
      if (game.BallX < HeldBallMinX) game.BallX = HeldBallMinX;
      if (game.BallX > HeldBallMaxX) game.BallX = HeldBallMaxX;
      game.BallY = BallStartY;
      break;
    case BallLaunching:
      Launch(game);
      break;
    case BallInFlight:
      Fly(game);
      break;
    default:
      break;
  }
}

void DrawBall(GameState& game) {
  DrawImage(game.BallX, game.BallY, game.BallImages[static_cast<size_t>(game.BallFrame % 3)], DrawTransparent);
  game.BallFrameTimer += 1;
  if (game.BallFrameTimer > BallFramePeriod(game.BallSpeed)) {
    game.BallFrame = (game.BallFrame + 1) % 3;
    game.BallFrameTimer = 0;
  }
}
