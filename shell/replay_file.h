// A replay: one game kept as text, enough to play it again turn for turn.
// A game is exact from the random source's state, the settings that act on
// play, what earlier games left in the state that the new game does not set,
// and the keyboard of every turn. Lines, in this order:
//
//   talvera replay 1                    format and its version
//   game 1.00                           the game's version
//   settings type 1 speed 6 inertia 8   the play settings
//   aids none                           or "aids clear-grid": the headless runner
//                                       emptied the grid before every turn of play
//   random 5489 ... 624                 the random source (624 words, position)
//   carry FadeAlphaA 0 ... LaunchAngle 0p+0   fields left by earlier games
//   held 0xcb 57                        keys down when the game began, with their counts
//   frames 1835 result                  turns kept; "result" or "stopped" (program ended)
//   claim score 52310 stage 11 retries 0
//   keys
//   1 +enter                            FRAME and the keys that change in that turn
//   2 -enter
//   1700 +space -left
//   end
//
// Frame 1 is the turn in which Enter on "start" is taken. "stage" is the
// count of stages cleared, as the ranking keeps it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/replay_record.h"

inline constexpr int ReplayFormatVersion = 1;
// The most turns a replay may hold: a day of play at 60 a second. A check
// plays every turn a replay claims, so the file must not decide how long.
inline constexpr std::int32_t MostReplayFrames = 60 * 60 * 60 * 24;

std::string ReplayText(const Replay& replay);

struct ReplayReading {
  std::optional<Replay> replay;
  int line = 0;       // where reading stopped, from 1
  std::string error;  // empty when `replay` holds the file's game
};
// Reads a replay of this game's version; any other text is refused with the
// line and the reason.
ReplayReading ParseReplay(std::string_view text, std::string_view gameVersion);
