// The stage layouts: 9 rows of 8 cell codes each, row 0 at the top, and the
// choice of layout when a stage begins. Codes: 0 empty, 1-3 block/stone/
// debris by hits left, 4 debris (invisible outside the asteroid belt), 5-99
// invisible blocks, -1..-99 hard blocks.
#pragma once

#include <array>
#include <cstdint>

#include "state/game_state.h"

using StageLayout = std::array<std::int32_t, GridCells>;

// The fixed layouts, in the order of the stages that use them.
extern const std::array<StageLayout, 10> FixedLayouts;
// The asteroid belt (stage 6), variants 0 to 12.
extern const std::array<StageLayout, 13> AsteroidVariants;

// The fixed layout of a stage; all empty for a stage without one.
const StageLayout& LayoutOfStage(int stage);

// Fills StageGrid for stage `stage` beginning with `retries` retries taken.
void SelectStageLayout(GameState& game, int stage, int retries);
