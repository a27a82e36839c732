#include "tests/board/board_fixture.h"

#include <memory>
#include <optional>

#include "board/replay_check.h"
#include "platform/inspect.h"
#include "shell/frame_loop.h"
#include "shell/replay_file.h"
#include "state/keys.h"

std::string ShortGameReplay() {
  auto game = std::make_unique<GameState>();
  board::StartRulesOnly(*game);
  const struct {
    int frame, key;
    bool down;
  } keys[] = {{252, KeyEnter, true}, {253, KeyEnter, false}, {1700, KeySpace, true},
              {1701, KeySpace, false}, {2300, KeyQ, true}, {2400, KeyQ, false}};
  for (int frame = 1; frame <= 2500 && !game->Replay.finished; ++frame) {
    for (const auto& k : keys) {
      if (k.frame == frame) HeadlessSetKey(k.key, k.down);
    }
    if (!RunTurn(*game)) break;
  }
  const std::optional<Replay> replay = game->Replay.finished;
  EndMedia();
  TakeSoundCalls();
  return replay ? ReplayText(*replay) : std::string();
}

