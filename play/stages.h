// What each of the eleven stages is, one row a stage: the body behind the
// field, its layout, how its cells look, whether the paddle still grows, its
// track, the Sun's sandstorm and flip, the panel's facts and where a clear
// leads. The rules read these rows instead of comparing stage numbers.
#pragma once

#include <array>

#include "state/game_state.h"

constexpr int StageCount = 11;
// StageNumber once the Sun is cleared: the game is won.
constexpr int StageAfterSun = StageCount + 1;

// How the cell codes 1 to 4 are drawn.
enum class BlockLook { Blocks, Stones, Debris };

// The frame a body is drawn in behind the field (Saturn's rings need a wider one).
enum class BodyFrame { Round, Ringed };

// How the Sun shows behind the field: not at all, far behind the body
// (growing slowly), or as the body itself.
enum class SunShows { No, Behind, AsBody };

// Where clearing the stage leads.
enum class AfterClear { NextStage, EarthFork, ClosingStory };

constexpr int AsteroidLayout = -1;  // the layout is chosen by the retry count

struct StageRow {
  int body;            // index in PlanetTable
  int layout;          // index in FixedLayouts, or AsteroidLayout
  BlockLook look;
  bool paddleGrows;    // retries widen the paddle
  int track;           // index in StageMusic
  bool sandstorm;      // the sandstorm drawn over the backdrop, and the cells' flip
  BodyFrame frame;
  SunShows sun;
  // The panel: the body's name, then figures under short labels; a null
  // line is left empty.
  std::array<const char*, 9> panel;
  bool population;     // the panel's last figure is the Earth's population
  AfterClear afterClear;
};

// The row of stage 1..11, or nullptr for any other StageNumber.
const StageRow* StageRowOf(int stage);
inline const StageRow* CurrentStage(const GameState& game) { return StageRowOf(game.StageNumber); }

inline bool GameWon(const GameState& game) { return game.StageNumber == StageAfterSun; }
