#include "play/paddle.h"

#include <algorithm>

#include "shell/frame_loop.h"

namespace {

enum ControlType { Regular = 1, Opposite = 2, Invisible = 3 };

int ControlTypeOf(const GameState& game) { return game.ConfigTable[ConfigType].level; }

int PaddleWidthFor(int level) { return level >= 11 ? 86 : level >= 8 ? 68 : 50; }

}  // namespace

int PaddleLevelFor(int retries) { return std::clamp(retries / 6 + 1, 1, 11); }

void UpdatePaddle(GameState& game) {
  const int toRight = ControlTypeOf(game) == Opposite ? -1 : 1;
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
  if (game.PaddleX < 161) game.PaddleX = 161;
  if (game.PaddleX > game.PaddleMaxX) game.PaddleX = game.PaddleMaxX;
  game.PaddleY = 420;
}

void DrawPaddle(GameState& game) {
  if (ControlTypeOf(game) == Invisible) {
    // Fades in over the stage: one alpha step per second of stage time.
    SetBlendMode(1, std::min(game.StageFrames / 60, 255));
    DrawImage(game.PaddleX, game.PaddleY, game.PaddleImage, 1);
    SetBlendMode(0, 0);
    return;
  }
  DrawImage(game.PaddleX, game.PaddleY, game.PaddleImage, 1);
}

void SetPaddleLevel(GameState& game, int retries) {
  game.PaddleLevel = PaddleLevelFor(retries);
  game.PaddleImage = game.PaddlePictures[static_cast<size_t>(game.PaddleLevel - 1)];
  game.PaddleWidth = PaddleWidthFor(game.PaddleLevel);
  CentrePaddle(game);
}

void CentrePaddle(GameState& game) {
  game.PaddleX = 320 - game.PaddleWidth / 2;
  game.PaddleMaxX = 479 - game.PaddleWidth;
  game.PaddleY = 420;
}
