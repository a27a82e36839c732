/*
 * Installs the replay hooks, then replaces their ranking hook with one that runs the board's part
 * before the replays'.
 */
#include "shell/program_hooks.h"

#include "shell/board_sending.h"
#include "shell/replay.h"

void InstallProgramHooks(GameState& game) {
  InstallReplayHooks(game);
  game.Hooks.rankingStored = ProgramRankingStored;
}

void ProgramRankingStored(GameState& game) {
  BoardRankingStored(game);
  ReplayRankingStored(game);
}
