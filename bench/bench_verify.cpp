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

namespace {

// A player that starts a game, launches the ball, keeps the paddle under it
// and retries a lost ball, so that one game runs on for a long time.
void PressKeysFor(const GameState& game, long frame) {
  for (int key : {KeyEnter, KeySpace, KeyLeft, KeyRight, KeyR}) HeadlessSetKey(key, false);
  const bool press = frame % 2 == 0;  // a key taken anew needs a frame up between
  if (game.Scene != Play) {
    HeadlessSetKey(KeyEnter, press);
    return;
  }
  if (game.EndCounter >= 1) {
    HeadlessSetKey(KeyR, press);
    return;
  }
  if (game.BallState == BallHeld) HeadlessSetKey(KeySpace, true);
  const int centre = game.PaddleX + game.PaddleWidth / 2;
  if (game.BallX < centre - 6) HeadlessSetKey(KeyLeft, true);
  if (game.BallX > centre + 6) HeadlessSetKey(KeyRight, true);
}

// Plays one whole game with the player above, in `folder`, and returns the
// replay the game kept of it; none if it has not ended by MostFrames.
std::optional<Replay> RecordLongGame(const std::string& folder) {
  constexpr long MostFrames = 200'000;
  std::filesystem::current_path(folder);
  auto game = std::make_unique<GameState>();
  board::StartRulesOnly(*game);
  for (long frame = 1; frame <= MostFrames && !game->Replay.finished; ++frame) {
    PressKeysFor(*game, frame);
    if (!RunTurn(*game)) break;
  }
  std::optional<Replay> replay = game->Replay.finished;
  EndMedia();
  return replay;
}

// The long game, recorded once for every benchmark that plays it again.
const std::optional<Replay>& LongGame() {
  static const std::optional<Replay> replay = [] {
    char folder[] = "/tmp/talvera-bench-verify-XXXXXX";
    if (mkdtemp(folder) == nullptr) return std::optional<Replay>{};
    const std::filesystem::path before = std::filesystem::current_path();
    std::optional<Replay> recorded = RecordLongGame(folder);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
    if (!recorded || recorded->end != ReplayEnd::Result) return std::optional<Replay>{};
    return recorded;
  }();
  return replay;
}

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
  for (auto _ : state) matches = board::PlayAgain(*replay).rejection == board::Rejection::None && matches;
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
