// Sending the games to the world board, when the data folder names one
// (shell/board_settings.h): a game that reached its result goes to the
// outbox (shell/board_outbox.h) under the ranking's new name, or the board
// name where it did not rank, and the network's thread sends it as the
// board's page does (POST /api/runs?name=NAME, with the name's key once the
// board gave one) and follows it until the board verified or refused it.
// What came of it is told in the notice line at the bottom of the picture,
// and on the standard error.
//
// No turn waits for any of it, and the game never reads what the board says:
// it reaches the game only as the notice's text, which no trace, state,
// data file or replay holds. A program that never starts the sending (a
// check of a replay, a test of the rules) sends nothing and keeps no run.
#pragma once

#include "state/game_state.h"

// At the start: sends the outbox and what the games to come leave in it;
// false (nothing kept, nothing sent, no connection) when no board is set.
bool StartBoardSending();

enum class BoardSendingEnd {
  Now,       // the window closed: a request under way is given up; its run goes at a later start
  WhenIdle,  // the runner: once the outbox was sent or found unreachable, and the runs sent were judged
};
void EndBoardSending(BoardSendingEnd how);

// The moments of the game. After the turn's drawing, when the game's replay
// was kept (Replay.finished): a game that reached its result is put out.
void BoardGameKept(GameState& game);
// The ranking was stored: a game that entered it goes under the name given
// (called before the replays move, while Replay.rankPlace holds the place).
void BoardRankingStored(GameState& game);
// Once a turn: the newest word of the board since the last turn, shown.
void BoardNoticeTurn(GameState& game);
