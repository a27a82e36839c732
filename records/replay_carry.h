// What a replay carries from before its game (ReplayCarry), one row a field:
// its name on the "carry" line, its place in the replay and in the game, and
// for whole numbers the range a game of ours can leave in it. Writing and
// reading the line, taking the fields from the game and putting them back
// all go through these rows.
#pragma once

#include <cstdint>
#include <iterator>

#include "records/replay_file.h"
#include "shell/game_state.h"

namespace replay_carry {

// Bounds of what a game can leave behind: anything beyond them is not a game
// of ours and could push the game's arithmetic past its range.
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
};

inline constexpr IntRow Ints[] = {
    {"FadeAlphaA", &ReplayCarry::FadeAlphaA, In<&GameState::FadeAlphaA>, -Far, Far},
    {"FadeAlphaB", &ReplayCarry::FadeAlphaB, In<&GameState::FadeAlphaB>, -Far, Far},
    {"NewEntryFlag", &ReplayCarry::NewEntryFlag, In<&GameState::NewEntryFlag>, -Far, Far},
    {"MenuCursor", &ReplayCarry::MenuCursor, In<&GameState::MenuCursor>, 0, 3},
    {"ConfigCursor", &ReplayCarry::ConfigCursor, In<&GameState::ConfigCursor>, 0, 4},
    {"PaddleVelocity", &ReplayCarry::PaddleVelocity, In<&GameState::PaddleVelocity>, -Far, Far},
    {"BallFrame", &ReplayCarry::BallFrame, In<&GameState::BallFrame>, 0, 2},
    {"BallFrameTimer", &ReplayCarry::BallFrameTimer, In<&GameState::BallFrameTimer>, -Far, Far},
    {"SunFlipCounter", &ReplayCarry::SunFlipCounter, In<&GameState::SunFlipCounter>, -Far, Far},
    {"HitsThisFrame", &ReplayCarry::HitsThisFrame, In<&GameState::HitsThisFrame>, -Far, Far},
    {"StoryPage", &ReplayCarry::StoryPage, In<&GameState::StoryState, &StoryStateRecord::page>, 0, 255},
    {"StoryAlpha", &ReplayCarry::StoryAlpha, In<&GameState::StoryState, &StoryStateRecord::alpha>, -Far, Far},
    {"StoryHold", &ReplayCarry::StoryHold, In<&GameState::StoryState, &StoryStateRecord::hold>, -Far, Far},
};
inline constexpr FloatRow Floats[] = {
    {"BallVX", &ReplayCarry::BallVX, In<&GameState::BallVX>},
    {"BallVY", &ReplayCarry::BallVY, In<&GameState::BallVY>},
    {"LaunchAngle", &ReplayCarry::LaunchAngle, In<&GameState::LaunchAngle>},
};

// A field of ReplayCarry without its row, or a row too many, does not build.
static_assert(sizeof(ReplayCarry) == std::size(Ints) * sizeof(std::int32_t) + std::size(Floats) * sizeof(float));

}  // namespace replay_carry
