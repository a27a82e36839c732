// Replays in the running game: every game is recorded from the turn in which
// Enter on "start" is taken to its end, kept in "replays/" beside the data
// files ("last.replay", and "rank1.replay" to "rank5.replay" beside the
// ranking's places), and a replay can be played back in place of the keyboard.
//
// Recording only reads the game; the files are written when a game ends and
// when the ranking is stored, and a failed write is reported on stderr and in
// the picture (shell/store_notice.h) and changes nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/replay_file.h"
#include "state/replay_record.h"

struct GameState;

inline constexpr const char* ReplayFolder = "replays";
// No replay file of a game is larger; a larger file is not read.
inline constexpr long LargestReplayBytes = 64L << 20;
inline constexpr const char* LastReplayFile = "replays/last.replay";
// "replays/rank1.replay" for place 0 of the ranking, and so on to place 4.
std::string RankReplayFile(int place);

// Reads a replay file; on failure `error` names the file and the line.
struct ReplayFileReading {
  std::optional<Replay> replay;
  std::string error;
};
ReplayFileReading ReadReplayFile(const std::string& path);
std::string CurrentGameVersion();

// Plays `replay` from the next turn on: the game stands on the title menu as
// the recorded game did, and the keyboard is the replay's.
void StartReplay(GameState& game, Replay replay, ReplayView view);

// Lets the game's scenes reach the replays at the moments ReplayGameStarts,
// ReplayEntersRanking and ReplayRankingStored stand for.
void InstallReplayHooks(GameState& game);

// Hooks of the frame loop and the game.
// The keyboard of this turn, as read; replaced by the replay's when playing.
void ReplayTakeKeys(GameState& game, std::uint8_t state[256]);
// The new game's set-up is about to draw its first random number.
void ReplayGameStarts(GameState& game);
// After the turn's drawing: notes a game's end; false when a replay is over.
bool ReplayTurnEnds(GameState& game);
// False for a turn a fast replay does not show.
bool ReplayShowsTurn(const GameState& game);
// The program ends: a game still running is kept as it stands.
void ReplayProgramEnds(GameState& game);
// The last game's score took `place` (0 to 4) of the ranking table.
void ReplayEntersRanking(GameState& game, int place);
// The ranking file was stored: the replays move as its entries moved.
void ReplayRankingStored(GameState& game);

// After playing: the game's own score, stage and retries, and whether the
// replay ran to its end as recorded and reached the claim.
struct ReplayCheck {
  ReplayClaim reached;
  bool matches = false;
};
ReplayCheck CheckReplay(const GameState& game);
// "score S stage N retries R matches" or "... does not match".
std::string ReplayCheckLine(const ReplayCheck& check);
