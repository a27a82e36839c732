// The check of a replay as the board's workers make it (board::PlayAgain, the
// child process aside): a whole game of about 100,000 frames (all eleven
// stages, retries and all) played again with the rules only (nothing drawn or
// mixed, no asset read), from the start-up to the verdict.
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

void BM_VerifyLongGame(benchmark::State& state) {
  char folder[] = "/tmp/talvera-bench-verify-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::optional<Replay> replay = RecordLongGame(folder);
  if (!replay || replay->end != ReplayEnd::Result) {
    state.SkipWithError("the long game did not end");
    return;
  }
  bool matches = true;
  for (auto _ : state) matches = board::PlayAgain(*replay).rejection == board::Rejection::None && matches;
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  if (!matches) state.SkipWithError("the replay did not match its claim");
  state.counters["frames"] = static_cast<double>(replay->frames);
  state.counters["stages"] = static_cast<double>(replay->claim.stage);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(replay->frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyLongGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
