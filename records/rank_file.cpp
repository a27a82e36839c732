/*
 * Moves the six-entry ranking between GameState and its file through the shared field walkers.
 * Reading packs the current table first, so a short file overwrites only its leading bytes.
 * Positions are clamped after unpacking. Writing happens only after OpenRankFileForWriting has set
 * the pending mark, and the mark is cleared before storing.
 */
#include "records/rank_file.h"


#include "records/data_file.h"
#include "records/record_bytes.h"
#include "state/assets.h"

namespace {

// An entry's stored layout, 28 bytes.
template <typename Entry, typename Walker>
void EntryFields(Entry& entry, Walker& walker) {
  // The field order here is the file order; name and padding together fill the 12 bytes between y
  // and score.
  walker.Int32(entry.x);
  walker.Int32(entry.y);
  walker.Bytes(entry.name, sizeof entry.name);
  walker.Bytes(entry.padding, sizeof entry.padding);
  walker.Int32(entry.score);
  walker.Int32(entry.stage);
}

}  // namespace

void PackRankTable(const std::array<RankEntry, 6>& table, std::uint8_t* bytes) {
  PackingWalker walker(bytes);
  for (const RankEntry& entry : table) EntryFields(entry, walker);
}

void UnpackRankTable(const std::uint8_t* bytes, std::array<RankEntry, 6>& table) {
  UnpackingWalker walker(bytes);
  for (RankEntry& entry : table) EntryFields(entry, walker);
}

void ReadRankFile(GameState& game) {
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(game.RankTable, bytes);
  if (!ReadRecordFileOver(assets::RankingFile, bytes)) return;
  UnpackRankTable(bytes, game.RankTable);
  for (RankEntry& entry : game.RankTable) {
    // Clamped after unpacking, so positions taken from the file cannot overflow the drawing
    // offsets.
    entry.x = StoredPosition(entry.x);
    entry.y = StoredPosition(entry.y);
  }
}

void OpenRankFileForWriting(GameState& game) { game.DataStream = RankingWritePending; }

bool WriteRankFile(GameState& game) {
  if (game.DataStream != RankingWritePending) return false;
  // The mark is cleared even when the store then fails, so a second call stores nothing.
  game.DataStream = NoPendingWrite;
  std::uint8_t bytes[RankTableBytes];
  PackRankTable(game.RankTable, bytes);
  return WriteRecordFile(assets::RankingFile, bytes);
}
