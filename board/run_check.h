// What the world board asks of a submitted run before it plays it: a name the
// game can draw, and a replay of this version that ended in its result,
// without aids, within the board's bound. A run is named by the SHA-256 of
// its replay as the game itself writes it, so the same game is always the
// same run, whatever bytes it came in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/replay_record.h"

namespace board {

// Two hours of play at 60 turns a second: far past any whole game (all
// eleven stages take about 100,000 turns) and a bound on what a check costs.
inline constexpr std::int32_t MostBoardFrames = 2 * 60 * 60 * 60;
// The largest replay taken; a whole game is under 20 KB.
inline constexpr std::size_t MostReplayBytes = 256 * 1024;
inline constexpr std::size_t MostNameLength = 9;

// Why a run is not on the board; None while it may be.
enum class Rejection {
  None,
  Damaged,          // not a replay this game can read
  OtherVersion,     // a replay of another version of the game
  Aided,            // played with an aid ("aids clear-grid")
  Stopped,          // the program ended before the game did
  TooLong,          // more turns than the board plays, or a check that ran out of time
  ClaimNotReached,  // played again, the game does not reach what the file claims
  CheckFailed,      // the check itself failed (the game broke or ran out of memory)
  Copy,             // the same game came earlier under another name (set aside when the board's store was moved on)
};
// A one-line reason for people and the API: "the replay is damaged", ...
std::string_view RejectionText(Rejection rejection);

// A new name is one the game takes (IsBoardName, shell/board_settings.h).
// What the board took as a name before blanks were held to that: a name it
// may still hold, and must still find. Not for new names.
bool IsStoredBoardName(std::string_view name);

// The SHA-256 of the bytes, in lower-case hex: a run's id, of its canonical
// replay (a file that is no replay, of its bytes as they came).
std::string RunId(std::string_view replayBytes);
// The replay as the game's own writer writes what was read, the random
// source's state in its canonical text: one text for every file that plays
// the same game to the same claim.
std::string CanonicalReplay(const Replay& replay);
// Bytes in lower-case hex, two digits a byte: how ids and keys are written.
std::string LowerHex(const unsigned char* bytes, std::size_t count);

struct Admission {
  std::optional<Replay> replay;       // the run to play, when it may be ranked
  Rejection rejection = Rejection::None;
  std::string detail;                 // the reader's message for a damaged file
};
// Reads and checks a submitted replay without playing it.
Admission Admit(std::string_view replayBytes);

}  // namespace board
