// Which world board the game sends its runs to, and under which name a game
// that did not rank goes: kept in the data folder beside the settings, set
// once on the command line of the game or its runner (`--board ADDRESS`,
// `--board none`, `--board-name NAME`) and used by every later start. Without
// an address nothing is ever sent and no connection is made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* BoardSettingsFile = "board.dat";

struct BoardSettings {
  std::string address;  // the board's root as kept, "https://host[:port]/"; empty: no board
  std::string name;     // for games that did not rank; empty: none
};

// An address as the player gives it: https://HOST[:PORT][/PATH], or plain
// http:// only to a board on this machine (localhost, 127.0.0.1, [::1]),
// as nothing else can be trusted to reach the board unread. The address as
// kept (lower-case scheme and host, ending in '/'), or why it is refused.
struct BoardAddressReading {
  std::string address;
  std::string error;  // empty when taken; else why not, such as "it must start with https://"
};
BoardAddressReading ReadBoardAddress(std::string_view text);

// A name the board takes: 1 to 9 characters of the name entry's alphabet
// (its 45 glyphs and the blank), blanks only single and between letters: the
// board draws names as the game's ranking does, and a blank at an end, or
// two in a row, would make two names look alike.
bool IsBoardName(std::string_view name);

// What the command line asked; checked before anything starts, kept once
// the data folder is known.
struct BoardOptions {
  std::optional<std::string> board;  // an address, or "none"
  std::optional<std::string> name;
};
// "" when the options can be kept, else one line for the player.
std::string CheckBoardOptions(const BoardOptions& options);
// Keeps them over what the data folder holds; false when the file could not
// be stored.
bool KeepBoardOptions(const BoardOptions& options);

BoardSettings ReadBoardSettings();
