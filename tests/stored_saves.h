// Data files written the way the game writes them, for tests and for the port
// checks that give two runners the same starting saves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "state/game_state.h"

// Both write into the current folder.
// The settings file at the defaults, or with this inertia level.
bool StoreSettings(std::optional<std::int32_t> inertia = std::nullopt);
// A ranking file of six entries "old0" to "old5" at the table's places,
// with these scores, each at `stage`.
bool StoreRanking(const std::array<std::int32_t, 6>& scores, std::int32_t stage);

// Six ranking entries at the table's places (x 60, y 140 to 440), named
// `prefix` and their index; `fill` gives each its score and stage and
// whatever else a test wants of it.
std::array<RankEntry, 6> RankTableOf(const char* prefix, const std::function<void(RankEntry&, size_t)>& fill);

// What a whole --clear-grid game needs to end in the name entry: the top
// inertia, so that every cleared stage pays 350, and a ranking low enough
// for the 3850 points of eleven stages.
bool StoreNameEntrySaves();
