// The check of a replay as the board's workers make it: a whole game of about
// 100,000 frames (all eleven stages, retries and all) played again with the
// rules only (nothing drawn or mixed, no asset read), from the start-up to the
// verdict; in this process (board::PlayAgain), and as a worker checks it, in a
// child of its own (board::CheckInChild).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "board/replay_check.h"
#include "platform/inspect.h"
#include "shell/frame_loop.h"
#include "state/keys.h"
#include "tests/board/board_fixture.h"

namespace {

const std::optional<Replay>& LongGame() { return WholeGame(); }

void CountFrames(benchmark::State& state, const Replay& replay) {
  state.counters["frames"] = static_cast<double>(replay.frames);
  state.counters["stages"] = static_cast<double>(replay.claim.stage);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(replay.frames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VerifyLongGame(benchmark::State& state) {
  const std::optional<Replay>& replay = LongGame();
  if (!replay) {
    state.SkipWithError("the long game did not end");
    return;
  }
  char folder[] = "/tmp/talvera-bench-verify-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  bool matches = true;
  size_t splits = 0;
  for (auto _ : state) {
    const board::Verdict verdict = board::PlayAgain(*replay);
    matches = verdict.rejection == board::Rejection::None && matches;
    splits = verdict.splits.size();
  }
  // The check keeps each stage's split as it plays: its cost is in the time.
  state.counters["splits"] = static_cast<double>(splits);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  if (!matches) state.SkipWithError("the replay did not match its claim");
  CountFrames(state, *replay);
}
BENCHMARK(BM_VerifyLongGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What a worker pays for a check: the child, its limits and its walls, and
// the game played in it. Timed by the wall clock, as the child's CPU time is
// not this process's.
void BM_CheckLongGameInChild(benchmark::State& state) {
  const std::optional<Replay>& replay = LongGame();
  if (!replay) {
    state.SkipWithError("the long game did not end");
    return;
  }
  bool matches = true;
  for (auto _ : state) {
    matches = board::CheckInChild(*replay, board::CheckLimits{}).rejection == board::Rejection::None && matches;
  }
  if (!matches) state.SkipWithError("the replay did not match its claim");
  CountFrames(state, *replay);
}
BENCHMARK(BM_CheckLongGameInChild)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
