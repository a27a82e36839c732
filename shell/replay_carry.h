// What a replay carries from before its game (ReplayCarry), one row a field:
// its name on the "carry" line, its place in the replay and in the game, and
// the range a game of ours can leave in it. Writing and reading the line,
// taking the fields from the game and putting them back all go through these
// rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "play/ball.h"
#include "play/cells.h"
#include "records/settings_file.h"
#include "scenes/title.h"
#include "state/game_state.h"
#include "state/replay_record.h"

namespace replay_carry {

// A held key's count and the format's version are kept below this.
inline constexpr std::int32_t Far = 1 << 20;

template <auto Field>
auto& In(GameState& game) {
  return game.*Field;
}
template <auto Record, auto Field>
auto& In(GameState& game) {
  return (game.*Record).*Field;
}

struct IntRow {
  const char* name;
  std::int32_t ReplayCarry::*inReplay;
  std::int32_t& (*inGame)(GameState&);
  std::int32_t lowest, highest;
};
struct FloatRow {
  const char* name;
  float ReplayCarry::*inReplay;
  float& (*inGame)(GameState&);
  float lowest, highest;
};

// The fields are taken on the title menu before the turn in which "start" is
// chosen, and the ranges are what the rules can leave there (from start-up
// and any games before, whatever the settings and ranking files held): a
// value outside is no game of ours.
inline constexpr auto CreditLength = static_cast<std::int32_t>(std::string_view(CreditLine).size());
inline constexpr auto BonusLineLength = static_cast<std::int32_t>(std::string_view(BonusArchiveLine).size());
inline constexpr std::int32_t FastestPaddle = ConfigLevelRanges[ConfigInertia].highest;
inline constexpr auto SlowestBall = static_cast<float>(ConfigLevelRanges[ConfigSpeed].lowest);
// The ball speeds up only at the ceiling, in a frame that meets no wall: it
// ended the frame before between the walls (x 161 to 466), having started it
// no farther out than x 147 or 480 (pushed off a paddle's side), so it moved
// less than 320 pixels sideways. It moves sideways by at least cos 79 degrees
// (0.19) of its speed, so no speed, and no velocity, reaches
// 320 / 0.19 + 0.1, about 1,680.
inline constexpr float FastestBall = 1700.0f;
// A ball smaller than a cell both ways overlaps at most four cells, and it
// moves at most once in a pass (the corner rule of its first hit): one hit
// before, four after.
static_assert(field::BallSize < field::CellWidth && field::BallSize < field::CellHeight);
inline constexpr std::int32_t MostHitsInAPass = 1 + 4;

inline constexpr IntRow Ints[] = {
    // The title's drawing counts its last text, the credit or the bonus line, into it.
    {"FadeAlphaA", &ReplayCarry::FadeAlphaA, In<&GameState::FadeAlphaA>, std::min(CreditLength, BonusLineLength),
     std::max(CreditLength, BonusLineLength)},
    // The menu's bar: from 0 (the menu entered, or the cursor moved) up to where it stands.
    {"FadeAlphaB", &ReplayCarry::FadeAlphaB, In<&GameState::FadeAlphaB>, 0, MenuBarSlideEnd},
    // Cleared on the way into the menu (the title's fade), and the menu leaves it alone.
    {"NewEntryFlag", &ReplayCarry::NewEntryFlag, In<&GameState::NewEntryFlag>, 0, 0},
    {"MenuCursor", &ReplayCarry::MenuCursor, In<&GameState::MenuCursor>, 0, 3},  // four items
    {"ConfigCursor", &ReplayCarry::ConfigCursor, In<&GameState::ConfigCursor>, 0, 4},  // five settings
    // Kept within the inertia setting, which files are brought into range for.
    {"PaddleVelocity", &ReplayCarry::PaddleVelocity, In<&GameState::PaddleVelocity>, -FastestPaddle,
     FastestPaddle},
    {"BallFrame", &ReplayCarry::BallFrame, In<&GameState::BallFrame>, 0, 2},  // three pictures
    // Starts again after the period, longest at the slowest speed setting.
    {"BallFrameTimer", &ReplayCarry::BallFrameTimer, In<&GameState::BallFrameTimer>, 0,
     BallFramePeriod(SlowestBall)},
    {"SunFlipCounter", &ReplayCarry::SunFlipCounter, In<&GameState::SunFlipCounter>, 0, SunFlipFrames - 1},
    {"HitsThisFrame", &ReplayCarry::HitsThisFrame, In<&GameState::HitsThisFrame>, 0, MostHitsInAPass},
    // The story is left only at the end of a sequence, which sets all three to 0.
    {"StoryPage", &ReplayCarry::StoryPage, In<&GameState::StoryState, &StoryStateRecord::page>, 0, 0},
    {"StoryAlpha", &ReplayCarry::StoryAlpha, In<&GameState::StoryState, &StoryStateRecord::alpha>, 0, 0},
    {"StoryHold", &ReplayCarry::StoryHold, In<&GameState::StoryState, &StoryStateRecord::hold>, 0, 0},
};
inline constexpr FloatRow Floats[] = {
    {"BallVX", &ReplayCarry::BallVX, In<&GameState::BallVX>, -FastestBall, FastestBall},
    {"BallVY", &ReplayCarry::BallVY, In<&GameState::BallVY>, -FastestBall, FastestBall},
    // 0 until the first launch, then an angle a launch keeps: 201 to 339 degrees.
    {"LaunchAngle", &ReplayCarry::LaunchAngle, In<&GameState::LaunchAngle>, 0.0f, 339.0f},
};

// A field of ReplayCarry without its row, or a row too many, does not build.
static_assert(sizeof(ReplayCarry) == std::size(Ints) * sizeof(std::int32_t) + std::size(Floats) * sizeof(float));

}  // namespace replay_carry
