// The settings: ConfigTable with its start values and ranges, the volume model
// that turns the two volume levels into platform volumes, and the settings
// file "コンフィグ.dat" (five 44-byte records, little-endian) in which the table
// survives between runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/game_state.h"

constexpr std::size_t ConfigItemBytes = 44;
constexpr std::size_t ConfigTableBytes = ConfigItemBytes * 5;

struct LevelRange {
  std::int32_t lowest;
  std::int32_t highest;
};
// By ConfigIndex: bgm 0-7, se 0-10, type 1-3, speed 5-8, inertia 8-15.
inline constexpr LevelRange ConfigLevelRanges[5] = {{0, 7}, {0, 10}, {1, 3}, {5, 8}, {8, 15}};

void SetConfigDefaults(GameState& game);
void SetVolumeTables(GameState& game);

void PackConfigTable(const std::array<ConfigItem, 5>& table, std::uint8_t* bytes);
void UnpackConfigTable(const std::uint8_t* bytes, std::array<ConfigItem, 5>& table);

// Reads the settings file over ConfigTable, as far as it reaches; a missing
// file leaves the table as it is. Levels are brought into their ranges.
void ReadSettingsFile(GameState& game);
// The settings screen is about to change the table: it is stored when left.
void OpenSettingsFileForWriting(GameState& game);
// Stores ConfigTable if the settings screen was entered; false if that failed.
bool WriteSettingsFile(GameState& game);

void ApplyBgmVolume(GameState& game);
void ApplySeVolume(GameState& game);
