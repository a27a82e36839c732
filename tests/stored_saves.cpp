/*
 * Builds the settings and ranking tables in memory, packs them with the game's own packers and
 * stores them with WriteRecordFile, so tests start from files laid out as the game writes them.
 * Each Store function returns WriteRecordFile's result. RankTableOf supplies the shared names and
 * positions, and a callback fills in the rest.
 */
#include "tests/stored_saves.h"

#include <span>
#include <string>

#include "records/data_file.h"
#include "records/rank_file.h"
#include "records/settings_file.h"
#include "state/assets.h"

bool StoreSettings(std::optional<std::int32_t> inertia) {
  GameState game;
  SetConfigDefaults(game);
  // Only the inertia row moves off the defaults; with no value given, the whole table stays at
  // SetConfigDefaults.
  if (inertia) game.ConfigTable[ConfigInertia].level = *inertia;
  std::uint8_t config[ConfigTableBytes];
  PackConfigTable(game.ConfigTable, config);
  return WriteRecordFile(assets::SettingsFile, std::span<const std::uint8_t>(config, ConfigTableBytes));
}

bool StoreRanking(const std::array<std::int32_t, 6>& scores, std::int32_t stage) {
  // The callback gives entry i scores[i], so the six scores land in table order, and every entry
  // gets the same stage.
  const auto table = RankTableOf("old", [&](RankEntry& entry, size_t i) {
    entry.score = scores[i];
    entry.stage = stage;
  });
  std::uint8_t ranking[RankTableBytes];
  PackRankTable(table, ranking);
  return WriteRecordFile(assets::RankingFile, std::span<const std::uint8_t>(ranking, RankTableBytes));
}

std::array<RankEntry, 6> RankTableOf(const char* prefix, const std::function<void(RankEntry&, size_t)>& fill) {
  std::array<RankEntry, 6> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    RankEntry& entry = table[i];
    entry.x = 60;
    entry.y = 140 + 60 * static_cast<std::int32_t>(i);
    // The table starts zeroed, so a name cut at the field's size stays terminated.
    (prefix + std::to_string(i)).copy(entry.name, sizeof entry.name - 1);
    fill(entry, i);
  }
  return table;
}

// The && stops at the first failed store, so no ranking file is written when the settings file
// could not be.
bool StoreNameEntrySaves() { return StoreSettings(15) && StoreRanking({500, 400, 300, 200, 100, 0}, 1); }
