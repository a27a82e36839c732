/*
 * Runs a stage. Each frame's logic moves the paddle and ball and counts stage time; each frame's
 * drawing also decides how the stage ends. EndCounter carries that state: positive while the ball
 * is lost, negative and falling once no cell holds a block, zero in play. The draw step, not the
 * logic step, lowers it for a clear and acts on R, Q or the finished countdown, so drawing must
 * run every frame. StartStage resets the paddle, ball, layout, counters and bonus for the stage in
 * StageNumber.
 */
#include "scenes/play_scene.h"

#include <algorithm>
#include <cmath>

#include "play/backdrop.h"
#include "play/ball.h"
#include "play/cells.h"
#include "play/paddle.h"
#include "play/sound_roles.h"
#include "play/stage_layouts.h"
#include "play/stages.h"
#include "records/rank_file.h"
#include "scenes/fade.h"
#include "state/geometry.h"
#include "state/keys.h"
#include "text/text.h"

namespace {

constexpr int PromptLiveFrames = 30;  // frames below the screen before R and Q count
constexpr int AchievedFrames = 20;    // frames "achieved" shows before the clear

std::int32_t SpeedSetting(const GameState& game) { return game.ConfigTable[ConfigSpeed].level; }

void Retry(GameState& game) {
  game.RetryCount += 1;
  const StageRow* row = CurrentStage(game);
  if (row != nullptr && row->paddleGrows) {
    SetPaddleLevel(game, game.RetryCount);
  } else {
    // Without paddle growth, or outside the stages, the paddle only returns to the centre.
    CentrePaddle(game);
  }
  ResetBall(game);
  game.EndCounter = 0;
}

void Quit(GameState& game) {
  StopStageTrack(game);
  ClearSharedCounters(game);
  // The rank file is read before the ranking fade, so the new score is ranked against the stored
  // entries.
  ReadRankFile(game);
  game.Scene = RankingFadeIn;
}

void Clear(GameState& game) {
  StopStageTrack(game);
  WaitForAnyInput();
  game.Score += SpeedBonus(SpeedSetting(game), game.BallSpeed);
  const std::int32_t inertia = game.ConfigTable[ConfigInertia].level;
  // Inertia above 8 adds 50 a level: level 15 adds 350.
  if (inertia > 8) game.Score += (inertia - 8) * 50;
  const StageRow* cleared = CurrentStage(game);
  const AfterClear next = cleared != nullptr ? cleared->afterClear : AfterClear::NextStage;
  // StageNumber steps before StartStage, so the next stage's layout is chosen; after the Sun it
  // becomes StageAfterSun.
  game.StageNumber += 1;
  if (next == AfterClear::EarthFork) {
    // The count of retries decides the way past the Earth.
    if (game.RetryCount < 30) {
      // With fewer than 30 retries the true Earth story is set and the ranking is not loaded;
      // otherwise the counters reset and the rank file is read.
      game.StoryState.sequence = StoryEarthTrue;
    } else {
      ClearSharedCounters(game);
      ReadRankFile(game);
    }
    game.Scene = Story;
  } else if (next == AfterClear::ClosingStory) {
    ClearSharedCounters(game);
    ReadRankFile(game);
    game.Scene = Story;
  }
  // StartStage runs on every path, also when the scene has turned to Story.
  StartStage(game);
}

bool AnyBlockLeft(const GameState& game) {
  return std::any_of(game.StageGrid.begin(), game.StageGrid.end(), [](std::int32_t code) { return code > 0; });
}

void DrawHeadsUp(GameState& game) {
  DrawTextLarge(game, 36, 20, "time");
  DrawNumberRightToLeft(game, 126, 65, game.StageFrames / 60);
  DrawTextLarge(game, 6, 150, "score");
  DrawNumberRightToLeft(game, 126, 195, game.Score);
  DrawTextLarge(game, 6, 280, "retry");
  DrawNumberRightToLeft(game, 126, 325, game.RetryCount);
}

void DrawDarkCover(const GameState& game) {
  AlphaBlend blend(200);
  DrawImage(160, 0, game.CoverBImage, DrawTransparent);
}

}  // namespace

std::int32_t SpeedBonus(std::int32_t speedSetting, float ballSpeed) {
  const float setting = static_cast<float>(speedSetting);
  // The difference in single precision, the half added in double, as the
  // game has always counted it.
  const auto tenths = static_cast<std::int32_t>(std::trunc(static_cast<double>(ballSpeed - setting) + 0.5));
  // Example: setting 6 and ball speed 8.0 give trunc(2.5) = 2, and 7.4 < 8.0, so 400; ball speed
  // 7.0 gives 1 and, since 7.4 is not below 7.0, 100.
  return setting + 1.4f < ballSpeed ? tenths * 200 : tenths * 100;
}

void PlayFrameLogic(GameState& game) {
  game.HitsThisFrame = 0;
  UpdatePaddle(game);
  UpdateBall(game);
  if (game.EndCounter < 1) game.StageFrames += 1;  // stage time stands while the ball is lost
  UpdateSunFlip(game);
}

void PlayFrameDraw(GameState& game) {
  DrawImage(0, 0, game.BackImage, DrawOpaque);
  const StageRow* row = CurrentStage(game);
  // Outside the stages (never in play) the nearest stage's bodies stand in.
  const int body = row != nullptr ? row->body : std::clamp(game.StageNumber, 0, StageCount) + 1;
  // body - 1 must stay a valid index, so body is at least 1 on both paths.
  DrawPlanetBackdrop(game, game.PlanetTable[static_cast<size_t>(body)], game.PlanetTable[static_cast<size_t>(body - 1)]);
  if (row != nullptr && row->sandstorm) DrawImage(0, 0, game.SandstormImage, DrawTransparent);
  {
    AlphaBlend blend(60);
    DrawImage(160, 0, game.CoverImage, DrawTransparent);
  }
  DrawBall(game);
  DrawImage(0, 0, game.MaskImage, DrawTransparent);
  DrawPaddle(game);
  DrawHeadsUp(game);
  DrawPlanetInfo(game);
  if (game.RetryCount < 30) DrawImage(118, 422, game.DryadSprite, DrawTransparent);
  DrawCells(game);

  // Each frame with no block left moves EndCounter one further down; from 0 it reaches -20 and the
  // clear twenty frames later.
  if (!AnyBlockLeft(game)) game.EndCounter -= 1;
  if (game.EndCounter >= 1) {
    DrawDarkCover(game);
    DrawTextLargeAlt(game, 160, "r:retry");
    DrawTextLargeAlt(game, 215, "q:quit");
  } else if (game.EndCounter <= -1) {
    DrawDarkCover(game);
    DrawTextLarge(game, 205, 200, "achieved");
  }

  // From 30 frames on, the ball stays parked, and R wins over Q when both are held.
  if (game.EndCounter >= PromptLiveFrames) {
    game.BallX = field::ParkedBallX;  // parked below the screen while the prompt waits
    game.BallY = field::ParkedBallY;
    if (KeyHeld(game, KeyR)) {
      Retry(game);
    } else if (KeyHeld(game, KeyQ)) {
      Quit(game);
    }
  } else if (game.EndCounter <= -AchievedFrames) {
    Clear(game);
  }
}

void StartStage(GameState& game) {
  CentrePaddle(game);
  ResetBall(game);
  game.PlanetGrowthCounter = 1;
  SelectStageLayout(game, game.StageNumber, game.RetryCount);
  game.StageFrames = 0;
  game.EndCounter = 0;
  game.StageMusicPlaying = 0;
  // The bonus is scheduled last, after the layout and counters it starts from are in place.
  ScheduleBonus(game);
}
