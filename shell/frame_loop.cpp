/*
 * Runs the game one turn at a time. Each turn handles window messages, clears the back buffer and
 * feeds the keyboard through the replay into key counters. It then runs the scene's logic and
 * drawing from the scene table, ends the replay's turn, passes on board and store notices, and
 * presents the frame when the replay shows it. RunFrameLoop repeats turns until one returns false,
 * or until a replay file is dropped on a title scene, which it returns.
 */
#include "shell/frame_loop.h"

#include <cstdint>
#include <cstdio>

#include "shell/board_sending.h"
#include "shell/replay.h"
#include "shell/scene_table.h"
#include "shell/store_notice.h"

int UpdateKeyCounters(GameState& game) {
  std::uint8_t state[256] = {};
  ReadKeyboardState(state);
  ReplayTakeKeys(game, state);
  for (size_t k = 0; k < 256; ++k) {
    // A counter holds how many turns in a row the key has been down, and falls back to 0 on
    // release.
    game.KeyCounters[k] = state[k] != 0 ? game.KeyCounters[k] + 1 : 0;
  }
  return 0;
}

void SceneLogic(GameState& game) {
  if (const SceneSteps* steps = StepsOf(game.Scene)) steps->logic(game);
}

void SceneDrawing(GameState& game) {
  if (const SceneSteps* steps = StepsOf(game.Scene)) steps->draw(game);
}

bool RunTurn(GameState& game) {
  if (PumpWindowMessages() != 0) return false;
  if (ClearBackBuffer(nullptr) != 0) return false;
  if (UpdateKeyCounters(game) != 0) return false;
  SceneLogic(game);
  if (game.Quit) return false;
  // Read again: a scene changed by the logic is drawn in this same frame.
  SceneDrawing(game);
  if (game.Quit) return false;
  // Read before ReplayTurnEnds, so BoardGameKept runs only on the turn in which recording stops.
  const bool recording = game.Replay.recording;
  const bool goOn = ReplayTurnEnds(game);
  if (recording && !game.Replay.recording) BoardGameKept(game);
  BoardNoticeTurn(game);
  StoreNoticeTurn(game);
  // A turn the replay does not show is not presented, but still reports whether to go on.
  if (!ReplayShowsTurn(game)) return goOn;
  return PresentFrame() == 0 && goOn;
}

std::optional<Replay> RunFrameLoop(GameState& game, const DroppedFiles& dropped) {
  PresentFrame();
  while (RunTurn(game)) {
    const std::optional<std::string> file = dropped();
    // A dropped file is only taken on the title fade-in or menu; anywhere else it is ignored.
    if (!file || (game.Scene != TitleFadeIn && game.Scene != TitleMenu)) continue;
    ReplayFileReading reading = ReadReplayFile(*file);
    if (!reading.replay) {
      std::fprintf(stderr, "talvera: %s\n", reading.error.c_str());
      continue;
    }
    // The current replay is ended before the dropped one is handed back.
    ReplayProgramEnds(game);
    return std::move(reading.replay);
  }
  ReplayProgramEnds(game);
  // EndMedia runs only when the loop stopped for a reason other than Quit.
  if (!game.Quit) EndMedia();
  return std::nullopt;
}
