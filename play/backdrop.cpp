/*
 * Draws the picture behind the play field and the facts panel beside it, taking each body's frame
 * and whether the Sun shows from the current stage's row. DrawPlanetBackdrop animates a growth
 * while PlanetGrowthCounter is above zero, advancing the counter once per call, and draws the
 * still picture at zero. When a growth ends it folds the Sun's growth into SunScale, so the still
 * picture carries on from it.
 */
#include "play/backdrop.h"

#include "play/stages.h"
#include "text/text.h"

namespace {

constexpr int AnchorX = 303;
constexpr int AnchorY = 204;
// The counter runs from 1 up to this value; the call that lifts it to 502 resets it to 0, which
// ends the growth.
constexpr int GrowthFrames = 501;

// The Sun's picture in PlanetTable.
constexpr int SunIndex = 12;

BodyFrame FrameOf(const StageRow* row) { return row != nullptr ? row->frame : BodyFrame::Round; }
SunShows SunOf(const StageRow* row) { return row != nullptr ? row->sun : SunShows::No; }

void DrawBody(ImageHandle body, BodyFrame frame, double scale) {
  DrawImageRotoZoom(AnchorX, AnchorY, frame == BodyFrame::Ringed ? 250 : 230, 396, scale, 0.0, body, DrawTransparent, 0);
}

void DrawSun(const GameState& game, double scale) {
  DrawImageRotoZoom(AnchorX, AnchorY, 499, 499, scale, 0.0, game.PlanetTable[SunIndex], DrawTransparent, 0);
}

}  // namespace

void DrawPlanetBackdrop(GameState& game, ImageHandle current, ImageHandle previous) {
  // How each body is drawn follows from the stage, so a picture that failed
  // to load still grows the Sun on schedule.
  const StageRow* row = CurrentStage(game);
  const SunShows sun = SunOf(row);
  const int counter = game.PlanetGrowthCounter;
  if (counter == 0) {
    DrawPlanetBackdropStill(game, current);
    return;
  }
  // Example: counter 250 gives grown 0.5, so the current body is drawn at half size and the
  // previous one at 1.5.
  const double grown = static_cast<double>(counter) / 500.0;
  if (sun == SunShows::Behind) DrawSun(game, static_cast<double>(counter) / 5000.0 + game.SunScale);
  if (sun == SunShows::AsBody) {
    DrawSun(game, grown + game.SunScale);
  } else {
    DrawBody(previous, FrameOf(StageRowOf(game.StageNumber - 1)), 1.0 + grown);
    DrawBody(current, FrameOf(row), grown);
  }
  game.PlanetGrowthCounter += 1;
  if (game.PlanetGrowthCounter > GrowthFrames) {
    // The last scale drawn (501 steps) is carried into SunScale as 502 steps, so the still Sun
    // starts no smaller than the last growth frame.
    if (sun == SunShows::Behind) game.SunScale += 502.0 / 5000.0;
    if (sun == SunShows::AsBody) game.SunScale += 502.0 / 500.0;
    game.PlanetGrowthCounter = 0;
  }
}

void DrawPlanetBackdropStill(GameState& game, ImageHandle current) {
  const StageRow* row = CurrentStage(game);
  const SunShows sun = SunOf(row);
  if (sun != SunShows::AsBody) DrawBody(current, FrameOf(row), 1.0);
  if (sun != SunShows::No) DrawSun(game, game.SunScale);
}

void DrawPlanetInfo(GameState& game) {
  const StageRow* row = CurrentStage(game);
  if (row == nullptr) return;
  DrawTextSmall(game, 544, 303, row->panel[0]);
  for (size_t line = 1; line < row->panel.size(); ++line) {
    if (row->panel[line] != nullptr) DrawTextSmall(game, 533, 321 + 15 * static_cast<int>(line - 1), row->panel[line]);
  }
  if (row->population) DrawEarthPopulation(game);
}

void DrawEarthPopulation(const GameState& game) {
  std::uint64_t value = EarthPopulation;
  int x = 615;
  do {
    DrawImage(x, 430, game.MiniDigits[static_cast<size_t>(value % 10)], DrawTransparent);
    value /= 10;
    x -= 8;
  } while (value != 0);
}
