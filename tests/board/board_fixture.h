// Real games for the board's tests and benchmarks, each played with the
// rules only in a scratch folder of its own and kept as the game writes its
// replay.
#pragma once

#include <optional>
#include <string>

#include "state/replay_record.h"

// A short game: started from the title, the ball held for `idle` more turns,
// then launched and lost, and the game quit at the prompt, so that it ends in
// its result (a few hundred points, no stage cleared).
std::string PlayedGame(int idle);
inline std::string ShortGameReplay() { return PlayedGame(0); }

struct GameState;

// A player that starts a game, launches the ball, keeps the paddle under it
// and retries a lost ball, until the game reaches its result: the keys it
// holds in `frame` (the headless backend's).
void FollowTheBall(const GameState& game, long frame);

// A whole game of all eleven stages (about 100,000 turns), played by a player
// that keeps the paddle under the ball and retries a lost one; recorded once
// for the process. None if it did not end.
const std::optional<Replay>& WholeGame();
