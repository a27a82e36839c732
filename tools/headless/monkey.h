// Seeded random play for long soaks: key presses drawn from a seed, weighted
// by scene so that every scene is reached again and again, whole games
// included, with the game's invariants checked after every turn. The same
// seed gives the same run.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "state/game_state.h"

struct MonkeyReport {
  long turns = 0;
  std::array<long, SceneCount> turnsInScene{};
  long gamesStarted = 0;
  long wholeGames = 0;  // games that reached the last story and the result
  // Handles and memory when the first game has ended and at the end of the run.
  bool firstGameEnded = false;
  int imageHandlesAfterFirstGame = 0;
  int imageHandlesAtEnd = 0;
  int soundHandlesAfterFirstGame = 0;
  int soundHandlesAtEnd = 0;
  long residentKbAfterFirstGame = 0;
  long residentKbAtEnd = 0;
  long peakKbAfterFirstGame = 0;
  long peakKbAtEnd = 0;
  std::string failure;  // the first broken invariant, with its turn; empty when none
};

// One decision per turn: which keys are down for the coming turn.
class Monkey {
 public:
  explicit Monkey(std::uint32_t seed) : random_(seed) {}
  // Sets the headless keys for the next turn from the game as it stands; true
  // when this turn should empty the grid (a game played through to its end).
  bool ChooseKeys(const GameState& game);

 private:
  // Puts the key down for `turns` more turns after this one.
  void Hold(int scanCode, int turns);
  void Tap(int scanCode);
  // An arrow key at `arrowPercent`, else Enter at `enterPercent`.
  void TapArrowOrEnter(int arrowPercent, int enterPercent);
  bool Chance(int percent);
  void StoreLowRanking();
  std::mt19937 random_;
  std::array<bool, 256> down_{};
  std::array<int, 256> holdTurns_{};
  bool clearingGame_ = false;
  std::int32_t lastScene_ = TitleFadeIn;
  int menuTarget_ = -1;
};

// The invariants of one turn; empty when they hold, else what broke.
std::string CheckTurnInvariants(const GameState& game);

// Live handles: the highest handle that still names a picture or a sound.
int CountImageHandles();
int CountSoundHandles();
// Resident and peak resident memory of this process in kB, or 0 where unknown.
long ResidentKb();
long PeakResidentKb();

// Runs `turns` turns of the started game with a monkey at the keys; stops at
// the first broken invariant or when the game ends itself.
MonkeyReport RunMonkey(GameState& game, std::uint32_t seed, long turns);

std::string MonkeyReportJson(const MonkeyReport& report);
