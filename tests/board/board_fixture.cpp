#include "tests/board/board_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "board/replay_check.h"
#include "platform/inspect.h"
#include "shell/frame_loop.h"
#include "shell/replay_file.h"
#include "state/keys.h"

namespace {

// Plays a game from the title in a scratch folder of its own, pressing what
// `keys` says each turn, until it ends or `most` turns pass; its replay.
template <typename Keys>
std::optional<Replay> Recorded(long most, Keys keys) {
  char folder[] = "/tmp/talvera-board-game-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return std::nullopt;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto game = std::make_unique<GameState>();
  board::StartRulesOnly(*game);
  for (long frame = 1; frame <= most && !game->Replay.finished; ++frame) {
    keys(*game, frame);
    if (!RunTurn(*game)) break;
  }
  std::optional<Replay> replay = game->Replay.finished;
  EndMedia();
  TakeSoundCalls();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  return replay;
}

}  // namespace

std::string PlayedGame(int idle) {
  const long launch = 1700 + idle;
  const auto replay = Recorded(launch + 20'000, [launch](const GameState&, long frame) {
    HeadlessSetKey(KeyEnter, frame == 252);
    HeadlessSetKey(KeySpace, frame == launch);
    // Quit is asked for again and again once the ball is away: it is taken
    // when the ball is lost.
    HeadlessSetKey(KeyQ, frame > launch && frame % 100 < 50);
  });
  return replay ? ReplayText(*replay) : std::string();
}

void FollowTheBall(const GameState& game, long frame) {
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

const std::optional<Replay>& WholeGame() {
  static const std::optional<Replay> replay = [] {
    auto recorded = Recorded(200'000, FollowTheBall);
    if (!recorded || recorded->end != ReplayEnd::Result) return std::optional<Replay>{};
    return recorded;
  }();
  return replay;
}
