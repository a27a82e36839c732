// A run of a world board watched in the window: `talvera --replay` takes the
// address of a run's page, of its replay, or of its "watch" link, as well as
// a file, and fetches the replay the board keeps.
#pragma once

#include <string>
#include <string_view>

#include "shell/replay.h"

// True for text that names an address rather than a file (http:// or https://).
bool IsBoardRunAddress(std::string_view text);

// The address of the replay a board keeps for the run `text` names:
// BOARD/runs/ID, BOARD/api/runs/ID, BOARD/api/runs/ID/replay, or
// BOARD/play/?replay=... as the board's watch links write it, each with or
// without a final '/'. The board's address obeys --board's rule (https, or
// plain http to this machine). On failure `error` is one line for the player.
struct BoardReplayAddress {
  std::string url;
  std::string error;
};
BoardReplayAddress BoardReplayAddressOf(std::string_view text);

// Fetches and reads the replay at such an address, waiting for it (the game
// has not started: nothing else waits). On failure `error` names the address
// and says why (offline, no such run, not a replay).
ReplayFileReading FetchBoardReplay(const std::string& url);
