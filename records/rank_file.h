// The ranking file "セーブデータ.dat": the six 28-byte RankEntry records of
// RankTable, little-endian, with the two padding bytes kept as read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game_state.h"

constexpr std::size_t RankEntryBytes = 28;
constexpr std::size_t RankTableBytes = RankEntryBytes * 6;

void PackRankTable(const std::array<RankEntry, 6>& table, std::uint8_t* bytes);
void UnpackRankTable(const std::uint8_t* bytes, std::array<RankEntry, 6>& table);

// Reads the file over RankTable as far as it reaches; a missing file leaves
// the table as it is.
void ReadRankFile(GameState& game);
// The ranking is about to get a new name: it is stored when the ranking is left.
void OpenRankFileForWriting(GameState& game);
// Stores RankTable if a name was entered since; false if nothing was stored.
bool WriteRankFile(GameState& game);
