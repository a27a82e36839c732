// The keys the world board gave for the names this player claimed on it:
// the first run under a name claims it and is answered with its key, which
// every later run under that name must send. Kept in the data folder, for the
// player's eyes only, one line a board and name. Read and stored by the
// network's thread alone.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* BoardKeysFile = "board_keys.dat";

// The key of `name` on the board at `address`; empty when none is kept.
std::string BoardKeyOf(std::string_view address, std::string_view name);
// Keeps a key the board gave (letters and digits only; anything else is no
// key of a board's). False when it could not be stored.
bool KeepBoardKey(std::string_view address, std::string_view name, std::string_view key);
