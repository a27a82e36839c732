// Behind the play field the body of the stage grows into view while the one
// before grows past; from Mars on the Sun stands behind and then over them.
// Beside the field, a panel of facts about the body.
#pragma once

#include <cstdint>

#include "state/game_state.h"

inline constexpr std::uint64_t EarthPopulation = 7017707962ull;

// Reads and advances PlanetGrowthCounter, reads and grows SunScale.
void DrawPlanetBackdrop(GameState& game, ImageHandle current, ImageHandle previous);
void DrawPlanetBackdropStill(GameState& game, ImageHandle current);
void DrawPlanetInfo(GameState& game);
void DrawEarthPopulation(const GameState& game);
