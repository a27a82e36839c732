/*
 * Holds one row per stage from Pluto to the Sun, and looks a row up by stage number. Each row
 * gives the body's frame, when the Sun shows, the block look, the panel lines and what follows a
 * clear. The Sun shows Behind from Mars on and as the body itself on the last row, and only Saturn
 * is Ringed. The asteroid row takes AsteroidLayout and the Debris look. Earth's panel ends with a
 * null line, where the population is drawn, and its row leads to EarthFork.
 */
#include "play/stages.h"

namespace {

using enum BlockLook;
using enum BodyFrame;
using enum SunShows;
using enum AfterClear;

// Figures are nine characters, padded on the left.
constexpr std::array<StageRow, StageCount> Stages = {{
    {2, 0, Blocks, true, 0, false, Round, No,
     {"pluto", "orbital", "period:yr", "      248", "surface", "temp.mean", "       44", "r.m.mass", "  0.00218"},
     false, NextStage},
    {3, 1, Blocks, true, 1, false, Round, No,
     {"neptune", "orbital", "period:yr", "      165", "surface", "temp.mean", "       53", "r.m.mass", "   17.147"},
     false, NextStage},
    {4, 2, Blocks, true, 2, false, Round, No,
     {"uranus", "orbital", "period:yr", "       84", "surface", "temp.mean", "       53", "r.m.mass", "   14.536"},
     false, NextStage},
    {5, 3, Stones, true, 3, false, Ringed, No,
     {"saturn", "orbital", "period:yr", "       30", "surface", "temp.mean", "      143", "r.m.mass", "   95.152"},
     false, NextStage},
    {6, 4, Stones, true, 4, false, Round, No,
     {"jupiter", "orbital", "period:yr", "       12", "surface", "temp.mean", "      152", "r.m.mass", "    317.8"},
     false, NextStage},
    {7, AsteroidLayout, Debris, true, 5, false, Round, No,
     {"asteroid", "region of", "the solar", "system", "located", "roughly", "between", "mars and", "jupiter_"},
     false, NextStage},
    {8, 5, Blocks, true, 6, false, Round, Behind,
     {"mars", "orbital", "period:dy", "      687", "surface", "temp.mean", "      210", "r.m.mass", "    0.107"},
     false, NextStage},
    {9, 6, Blocks, true, 7, false, Round, Behind,
     {"earth", "orbital", "period:dy", "      365", "surface", "temp.mean", "      288", "populated", nullptr},
     true, EarthFork},
    {10, 7, Blocks, false, 8, false, Round, Behind,
     {"venus", "orbital", "period:dy", "      225", "surface", "temp.mean", "      737", "r.m.mass", "    0.815"},
     false, NextStage},
    {11, 8, Blocks, false, 9, false, Round, Behind,
     {"mercury", "orbital", "period:yr", "     0.24", "surface", "temp.mean", "      440", "r.m.mass", "    0.055"},
     false, NextStage},
    {12, 9, Blocks, false, 10, true, Round, AsBody,
     {"sun", "gravity", "    27.94", "absolute", "magnitude", "     4.83", "surface", "temp.mean", "    5,778"},
     false, ClosingStory},
}};

}  // namespace

// Stage 1 gives the Pluto row. Stage 0, negative stages and stages past StageCount give null,
// which callers read as a round body, no Sun, plain blocks and no track.
const StageRow* StageRowOf(int stage) {
  if (stage < 1 || stage > StageCount) return nullptr;
  return &Stages[static_cast<size_t>(stage - 1)];
}
