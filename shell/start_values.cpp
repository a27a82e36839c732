/*
 * Gives GameState the values a run starts from, in three steps meant to be called in order.
 * SetStartValues zeroes a game's counts and builds the four title-menu items, the six default
 * ranking rows and the default settings, leaving the title fade as the scene. ReadStoredSettings
 * lays the settings file over those defaults and sets the volumes from it. SetUpPlayField then
 * takes the inertia level as the paddle's top speed, so it must come after the settings are read.
 */
#include "shell/start_values.h"

#include <cstring>

#include "play/ball.h"
#include "play/paddle.h"
#include "records/settings_file.h"
#include "scenes/title.h"

namespace {

void SetMenuItems(GameState& game) {
  struct Start {
    std::int32_t y;
    const char* label;
  };
  constexpr Start items[4] = {{250, "start"}, {300, "ranking"}, {350, "config"}, {400, "quit"}};
  for (size_t i = 0; i < 4; ++i) {
    // Each item is cleared first, so fields not set here start from their defaults; PlaceMenuItems
    // runs only once all four are set.
    game.MenuItems[i] = MenuItem{};
    game.MenuItems[i].y = items[i].y;
    std::strncpy(game.MenuItems[i].label, items[i].label, sizeof game.MenuItems[i].label);
  }
  game.MenuCursor = 0;
  PlaceMenuItems(game);
}

void SetRankDefaults(GameState& game) {
  struct Start {
    const char* name;
    std::int32_t score, stage;
  };
  constexpr Start entries[6] = {{"r.v.k", 30000, 9},     {"orvanth", 24000, 8}, {"teskal", 18000, 7},
                                {"marovinth", 12000, 6}, {"quenlar", 6000, 5},  {"", 0, 0}};
  for (size_t i = 0; i < 6; ++i) {
    RankEntry& entry = game.RankTable[i];
    entry = RankEntry{};
    entry.x = 60;
    // Rows 60 apart from 140: 140, 200 and so on up to 440 for the sixth; RankTopY below matches
    // the first row.
    entry.y = 140 + 60 * static_cast<std::int32_t>(i);
    std::strncpy(entry.name, entries[i].name, sizeof entry.name);
    entry.score = entries[i].score;
    entry.stage = entries[i].stage;
  }
  game.RankTopY = 140;
}

}  // namespace

void SetStartValues(GameState& game) {
  game.StageGrid.fill(0);
  game.StoryState = StoryStateRecord{StoryOpening, 0, 0, 0};
  game.NameEntryState = NameEntryStateRecord{0, 0, 0, 0};
  game.StageFrames = 0;
  game.EndCounter = 0;
  game.Score = 0;
  game.RetryCount = 0;
  game.BonusCell = 0;
  game.BonusTime = 0;
  game.BonusShown = 0;
  SetMenuItems(game);
  SetRankDefaults(game);
  SetConfigDefaults(game);
  // The first title fade starts with the second picture faintly shown.
  game.FadeAlphaA = 0;
  game.FadeAlphaB = 8;
  game.Scene = TitleFadeIn;
  game.Notice = NoticeRecord{};
}

void ReadStoredSettings(GameState& game) {
  SetVolumeTables(game);
  ReadSettingsFile(game);
  ApplyBgmVolume(game);
  ApplySeVolume(game);
}

void SetUpPlayField(GameState& game) {
  // The paddle and ball at rest, at the speeds of the settings.
  ResetPaddle(game);
  game.PaddleVelocity = 0;
  game.PaddleMaxSpeed = game.ConfigTable[ConfigInertia].level;
  ResetBall(game);
  game.LaunchAngle = 0.0f;
  game.BallVX = 0.0f;
  game.BallVY = 0.0f;
}
