// The runs that wait to go to the world board: a folder "outbox" in the data
// folder, a file a run ("00000001.run", numbered oldest first), holding the
// name it goes under and the replay as the game kept it. A run leaves it only
// once the board took it or refused it for good, so that one not sent (no
// network, the program closed) goes at a later start, and none goes twice.
//
//   talvera outbox 1
//   name r.v.k          (just "name" while the run waits for the ranking's name)
//   talvera replay 1    the replay, byte for byte
//   ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* OutboxFolder = "outbox";

struct OutboxRun {
  std::string file;    // its path, with the data folder
  std::string name;    // empty: no name yet
  std::string replay;
};

// Puts a run in the outbox; its path, or "" when it could not be kept.
std::string PutInOutbox(std::string_view replay, std::string_view name);
// Gives a run that waits for its name the name; false when not stored.
bool NameOutboxRun(const std::string& file, std::string_view name);
// Every run of the outbox, oldest first; a file that is no run is left alone.
std::vector<OutboxRun> OutboxRuns();
bool RemoveFromOutbox(const std::string& file);
