// Playing a submitted run again, as the board's workers do: the rules only
// (nothing drawn or mixed, no asset read), from the state a run of the game
// starts from, for the turns the replay holds, and its claim held against
// what the game reached.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/run_check.h"
#include "state/game_state.h"
#include "state/replay_record.h"

namespace board {

// What a game made of one stage it played: the points it scored there (the
// clear's bonus with them), the turns from the stage's first launch to its
// clear, and the retries it took.
struct StageSplit {
  std::int32_t stage = 0;  // 1 (Pluto) to 11 (the Sun)
  std::int32_t points = 0;
  std::int32_t frames = 0;  // 0 when the stage was not cleared
  std::int32_t retries = 0;
  bool cleared = false;
  bool operator==(const StageSplit&) const = default;
};
inline constexpr int StageCount = 11;

struct Verdict {
  Rejection rejection = Rejection::None;  // None: the game reaches the claim
  ReplayClaim reached;                    // what the game reached when it was played to the end
  std::vector<StageSplit> splits = {};    // each stage the game played, in order (played to the end only)
};

// The media for the rules only, and the game started as a run of it starts:
// where every check begins, and what makes a run to check in the tests.
void StartRulesOnly(GameState& game);

// In this process, in its working folder, which must hold no data files of
// the game (the run starts from the game's defaults, as a first run does).
Verdict PlayAgain(const Replay& replay);

struct CheckLimits {
  int cpuSeconds = 20;                       // a whole game takes well under one
  unsigned long long memoryBytes = 512ull << 20;  // the game needs about 20 MB
};
// In a child process of its own, under the limits, shut in: it holds none of
// the board's descriptors, can gain no privilege, reads and stores no file
// (the game starts as in an empty folder), and a system call the rules do
// not make kills it. A replay that breaks the game, or runs past the limits,
// costs that child and no more. Call it from the main thread of a process
// with one thread (fork). While the child plays, `whileWaiting` (when given)
// is called every `every`: a worker keeps its lease on the check so.
Verdict CheckInChild(const Replay& replay, const CheckLimits& limits, const std::function<void()>& whileWaiting = {},
                     std::chrono::milliseconds every = std::chrono::seconds(1));

}  // namespace board
