/*
 * Holds the settings table's defaults, its 44-byte record layout, the read and store of the
 * settings file, and the conversion of the bgm and se levels into volumes. Levels index the
 * percent tables, so each level is clamped to its range on reading and again in LevelOf whenever a
 * volume is applied. As with the ranking, reading packs the live table first so a short file
 * leaves the rest as it was. A store happens only after OpenSettingsFileForWriting has set the
 * pending mark.
 */
#include "records/settings_file.h"

#include <algorithm>
#include <cstring>

#include "records/data_file.h"
#include "records/record_bytes.h"
#include "state/assets.h"

namespace {

struct ConfigStart {
  std::int32_t x, y;
  const char* label;
  std::int32_t level;
};
constexpr ConfigStart ConfigStarts[5] = {
    {54, 150, "bgm", 7}, {54, 210, "se", 8}, {54, 270, "type", 1}, {54, 330, "speed", 6}, {54, 390, "inertia", 8},
};

// One entry for each bgm level 0 to 7 and each se level 0 to 10, matching ConfigLevelRanges.
constexpr std::int32_t BgmPercent[8] = {0, 1, 6, 18, 36, 54, 82, 100};
constexpr std::int32_t SePercent[11] = {0, 1, 4, 10, 19, 31, 46, 64, 85, 92, 100};

std::int32_t LevelOf(const GameState& game, ConfigIndex item) {
  const LevelRange range = ConfigLevelRanges[item];
  // The stored level is clamped rather than used as it is, so indexing the percent tables stays
  // inside them.
  return std::clamp(game.ConfigTable[item].level, range.lowest, range.highest);
}

// An item's stored layout, 44 bytes.
template <typename Item, typename Walker>
void ItemFields(Item& item, Walker& walker) {
  // x, y and level take 12 bytes, so the label field accounts for the other 32 of the 44.
  walker.Int32(item.x);
  walker.Int32(item.y);
  walker.Bytes(item.label, sizeof item.label);
  walker.Int32(item.level);
}

}  // namespace

void SetConfigDefaults(GameState& game) {
  for (size_t i = 0; i < 5; ++i) {
    ConfigItem& item = game.ConfigTable[i];
    // Reset first so that fields the starts do not set are zeroed; strncpy then fills the rest of
    // a shorter label with zero bytes.
    item = ConfigItem{};
    item.x = ConfigStarts[i].x;
    item.y = ConfigStarts[i].y;
    std::strncpy(item.label, ConfigStarts[i].label, sizeof item.label);
    item.level = ConfigStarts[i].level;
  }
}

void SetVolumeTables(GameState& game) {
  std::copy(std::begin(BgmPercent), std::end(BgmPercent), game.BgmVolumePercent.begin());
  std::copy(std::begin(SePercent), std::end(SePercent), game.SeVolumePercent.begin());
}

void PackConfigTable(const std::array<ConfigItem, 5>& table, std::uint8_t* bytes) {
  PackingWalker walker(bytes);
  for (const ConfigItem& item : table) ItemFields(item, walker);
}

void UnpackConfigTable(const std::uint8_t* bytes, std::array<ConfigItem, 5>& table) {
  UnpackingWalker walker(bytes);
  for (ConfigItem& item : table) ItemFields(item, walker);
}

void ReadSettingsFile(GameState& game) {
  // A short file overwrites the table from its start, as far as it reaches.
  std::uint8_t bytes[ConfigTableBytes];
  PackConfigTable(game.ConfigTable, bytes);
  if (!ReadRecordFileOver(assets::SettingsFile, bytes)) return;
  UnpackConfigTable(bytes, game.ConfigTable);
  // Only a file written by other means holds levels outside their ranges; as
  // indexes into the volume tables they would read past them.
  for (int i = 0; i < 5; ++i) {
    ConfigItem& item = game.ConfigTable[static_cast<size_t>(i)];
    item.level = LevelOf(game, static_cast<ConfigIndex>(i));
    item.x = StoredPosition(item.x);
    item.y = StoredPosition(item.y);
  }
}

// Only marks the write; WriteSettingsFile stores the table and clears the mark.
void OpenSettingsFileForWriting(GameState& game) { game.DataStream = SettingsWritePending; }

bool WriteSettingsFile(GameState& game) {
  if (game.DataStream != SettingsWritePending) return false;
  // Cleared before storing, so a failed store is not tried again by a later call.
  game.DataStream = NoPendingWrite;
  std::uint8_t bytes[ConfigTableBytes];
  PackConfigTable(game.ConfigTable, bytes);
  return WriteRecordFile(assets::SettingsFile, bytes);
}

void ApplyBgmVolume(GameState& game) {
  // Example: level 7 is 100 percent, giving 100 * 255 / 100 = 255; level 3 is 18 percent, giving
  // 4590 / 100 = 45 after integer division.
  const std::int32_t volume = game.BgmVolumePercent[static_cast<size_t>(LevelOf(game, ConfigBgm))] * 255 / 100;
  // Every stage track and the three other music handles get the same volume.
  for (SoundHandle track : game.StageMusic) SetSoundVolume(volume, track);
  SetSoundVolume(volume, game.ResultTrack);
  SetSoundVolume(volume, game.FinalResultTrack);
  SetSoundVolume(volume, game.SettingsTrack);
}

void ApplySeVolume(GameState& game) {
  const std::int32_t volume = game.SeVolumePercent[static_cast<size_t>(LevelOf(game, ConfigSe))] * 255 / 100;
  // All five effects share the se volume.
  for (SoundHandle effect :
       {game.BounceSound, game.DamageSound, game.BreakSound, game.CursorSound, game.BonusSound}) {
    SetSoundVolume(volume, effect);
  }
}
