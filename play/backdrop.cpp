#include "play/backdrop.h"

#include "play/planet_facts.h"
#include "text/text.h"

namespace {

constexpr int AnchorX = 303;
constexpr int AnchorY = 204;
constexpr int GrowthFrames = 501;

// Bodies by their index in PlanetTable (the current body of stage s is s + 1).
constexpr int SaturnIndex = 5;
constexpr int SunIndex = 12;
bool IsInnerPlanet(int index) { return index >= 8 && index <= 11; }  // Mars, Earth, Venus, Mercury

void DrawBody(ImageHandle body, bool saturn, double scale) {
  DrawImageRotoZoom(AnchorX, AnchorY, saturn ? 250 : 230, 396, scale, 0.0, body, 1, 0);
}

void DrawSun(const GameState& game, double scale) {
  DrawImageRotoZoom(AnchorX, AnchorY, 499, 499, scale, 0.0, game.PlanetTable[SunIndex], 1, 0);
}

}  // namespace

void DrawPlanetBackdrop(GameState& game, ImageHandle current, ImageHandle previous) {
  // Which body is which follows from the stage, so a picture that failed to
  // load still grows the Sun on schedule.
  const int currentIndex = game.StageNumber + 1;
  const int counter = game.PlanetGrowthCounter;
  if (counter == 0) {
    DrawPlanetBackdropStill(game, current);
    return;
  }
  const double grown = static_cast<double>(counter) / 500.0;
  if (IsInnerPlanet(currentIndex)) DrawSun(game, static_cast<double>(counter) / 5000.0 + game.SunScale);
  if (currentIndex - 1 == SaturnIndex) {
    DrawBody(previous, true, 1.0 + grown);
    DrawBody(current, false, grown);
  } else if (currentIndex == SaturnIndex) {
    DrawBody(previous, false, 1.0 + grown);
    DrawBody(current, true, grown);
  } else if (currentIndex == SunIndex) {
    DrawSun(game, grown + game.SunScale);
  } else {
    DrawBody(previous, false, 1.0 + grown);
    DrawBody(current, false, grown);
  }
  game.PlanetGrowthCounter += 1;
  if (game.PlanetGrowthCounter > GrowthFrames) {
    if (IsInnerPlanet(currentIndex)) game.SunScale += 502.0 / 5000.0;
    if (currentIndex == SunIndex) game.SunScale += 502.0 / 500.0;
    game.PlanetGrowthCounter = 0;
  }
}

void DrawPlanetBackdropStill(GameState& game, ImageHandle current) {
  const int currentIndex = game.StageNumber + 1;
  if (currentIndex != SunIndex) DrawBody(current, currentIndex == SaturnIndex, 1.0);
  if (IsInnerPlanet(currentIndex) || currentIndex == SunIndex) DrawSun(game, game.SunScale);
}

void DrawPlanetInfo(GameState& game) {
  if (game.StageNumber < 1 || game.StageNumber > 11) return;
  const auto& lines = PlanetFacts[game.StageNumber - 1];
  DrawTextSmall(game, 544, 303, lines[0]);
  for (int line = 1; line < 9; ++line) {
    if (lines[line] != nullptr) DrawTextSmall(game, 533, 321 + 15 * (line - 1), lines[line]);
  }
  if (game.StageNumber == 8) DrawEarthPopulation(game);
}

void DrawEarthPopulation(const GameState& game) {
  std::uint64_t value = EarthPopulation;
  int x = 615;
  do {
    DrawImage(x, 430, game.MiniDigits[static_cast<size_t>(value % 10)], 1);
    value /= 10;
    x -= 8;
  } while (value != 0);
}
