#include "records/rank_file.h"


#include "records/data_file.h"
#include "records/record_bytes.h"
#include "shell/asset_paths.h"

void PackRankTable(const std::array<RankEntry, 6>& table, std::uint8_t* bytes) {
  for (const RankEntry& entry : table) {
    bytes = PutInt32(bytes, entry.x);
    bytes = PutInt32(bytes, entry.y);
    bytes = PutBytes(bytes, entry.name, sizeof entry.name);
    bytes = PutBytes(bytes, entry.padding, sizeof entry.padding);
    bytes = PutInt32(bytes, entry.score);
    bytes = PutInt32(bytes, entry.stage);
  }
}

void UnpackRankTable(const std::uint8_t* bytes, std::array<RankEntry, 6>& table) {
  for (RankEntry& entry : table) {
    bytes = GetInt32(bytes, entry.x);
    bytes = GetInt32(bytes, entry.y);
    bytes = GetBytes(bytes, entry.name, sizeof entry.name);
    bytes = GetBytes(bytes, entry.padding, sizeof entry.padding);
    bytes = GetInt32(bytes, entry.score);
    bytes = GetInt32(bytes, entry.stage);
  }
}

void ReadRankFile(GameState& game) {
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(game.RankTable, bytes);
  if (!ReadRecordFileOver(assets::RankingFile, bytes)) return;
  UnpackRankTable(bytes, game.RankTable);
  for (RankEntry& entry : game.RankTable) {
    entry.x = StoredPosition(entry.x);
    entry.y = StoredPosition(entry.y);
  }
}

void OpenRankFileForWriting(GameState& game) { game.DataStream = RankingWritePending; }

bool WriteRankFile(GameState& game) {
  if (game.DataStream != RankingWritePending) return false;
  game.DataStream = NoPendingWrite;
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(game.RankTable, bytes);
  return WriteRecordFile(assets::RankingFile, bytes);
}
