/*
 * Moves and draws the paddle, and sets its width and picture from the retry count. Each frame,
 * UpdatePaddle turns the held arrow into a one-step change of velocity, then clamps the velocity
 * to PaddleMaxSpeed and the position to WallLeft and PaddleMaxX. CentrePaddle derives PaddleMaxX
 * from the width, so the width must be set before CentrePaddle runs, as both level setters do.
 */
#include "play/paddle.h"

#include <algorithm>

#include "state/geometry.h"
#include "state/keys.h"

namespace {

constexpr int TopLevel = 11;
constexpr PaddleTier Tiers[3] = {{50, 30, 4}, {68, 20, 3}, {86, 10, 2}};

}  // namespace

// Levels 1 to 7 take the width-50 tier, 8 to 10 the width-68 tier, and 11 and above the width-86
// tier.
const PaddleTier& PaddleTierOf(int level) { return Tiers[level >= TopLevel ? 2 : level >= 8 ? 1 : 0]; }

// Example: 0 retries give level 1, 35 give level 6, and 60 or more give level 11.
int PaddleLevelFor(int retries) { return std::clamp(retries / 6 + 1, 1, TopLevel); }

void UpdatePaddle(GameState& game) {
  // With opposite control, Right pushes the paddle left and Left pushes it right.
  const int toRight = ControlTypeOf(game) == ControlOpposite ? -1 : 1;
  // Right wins over every other arrow; Down and Up let the paddle coast.
  if (KeyHeld(game, KeyRight)) {
    game.PaddleVelocity += toRight;
  } else if (KeyHeld(game, KeyDown)) {
  } else if (KeyHeld(game, KeyLeft)) {
    game.PaddleVelocity -= toRight;
  } else if (KeyHeld(game, KeyUp)) {
  } else if (game.PaddleVelocity > 0) {
    game.PaddleVelocity -= 1;
  } else if (game.PaddleVelocity < 0) {
    game.PaddleVelocity += 1;
  }
  game.PaddleVelocity = std::clamp(game.PaddleVelocity, -game.PaddleMaxSpeed, game.PaddleMaxSpeed);
  // A bound stops the paddle but not its velocity toward the wall.
  game.PaddleX += game.PaddleVelocity;
  if (game.PaddleX < field::WallLeft) game.PaddleX = field::WallLeft;
  if (game.PaddleX > game.PaddleMaxX) game.PaddleX = game.PaddleMaxX;
  game.PaddleY = field::PaddleRow;
}

void DrawPaddle(GameState& game) {
  if (ControlTypeOf(game) == ControlInvisible) {
    // Fades in over the stage: one alpha step per second of stage time.
    AlphaBlend blend(std::min(game.StageFrames / 60, 255));
    DrawImage(game.PaddleX, game.PaddleY, game.PaddleImage, DrawTransparent);
    return;
  }
  DrawImage(game.PaddleX, game.PaddleY, game.PaddleImage, DrawTransparent);
}

void SetPaddleLevel(GameState& game, int retries) {
  game.PaddleLevel = PaddleLevelFor(retries);
  game.PaddleImage = game.PaddlePictures[static_cast<size_t>(game.PaddleLevel - 1)];
  game.PaddleWidth = PaddleTierOf(game.PaddleLevel).width;
  CentrePaddle(game);
}

void ResetPaddle(GameState& game) {
  game.PaddleLevel = 1;
  game.PaddleWidth = PaddleTierOf(game.PaddleLevel).width;
  CentrePaddle(game);
}

void CentrePaddle(GameState& game) {
  game.PaddleX = field::CentreX - game.PaddleWidth / 2;
  game.PaddleMaxX = field::WallRight - game.PaddleWidth;
  game.PaddleY = field::PaddleRow;
}
