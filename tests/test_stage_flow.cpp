// The stage flow: retry prompt, retry, quit, clear with its bonuses, the way
// past the Earth, and the backdrop's growth.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "play/backdrop.h"
#include "play/stage_layouts.h"
#include "scenes/play_scene.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

TEST(SpeedBonus, FollowsTheTableOfCeilingHits) {
  // For each speed setting: the first ceiling-hit count of each bonus band.
  const struct {
    int speed;
    int bands[5];  // h at which the bonus becomes 0, 100, 200, 400, 600
  } cases[] = {{5, {0, 6, 15, 16, 26}}, {6, {0, 6, 15, 16, 25}}, {7, {0, 6, 14, 15, 25}}, {8, {0, 5, 14, 15, 25}}};
  const int bonuses[5] = {0, 100, 200, 400, 600};
  for (const auto& c : cases) {
    float speed = static_cast<float>(c.speed);
    for (int hits = 0; hits <= 34; ++hits) {
      int band = 0;
      while (band < 4 && hits >= c.bands[band + 1]) ++band;
      EXPECT_EQ(SpeedBonus(c.speed, speed), bonuses[band]) << "speed " << c.speed << ", " << hits << " hits";
      speed += 0.1f;
    }
  }
}

class StageFlow : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::unique_ptr<GameState> game = std::make_unique<GameState>();
  void SetUp() override {
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 3});
    StartUp(*game);
    game->Scene = Play;
    game->StageNumber = 1;
    game->StageGrid = LayoutOfStage(1);
    game->PaddleImage = game->PaddlePictures[0];
    game->BonusTime = 100000;  // no bonus unless a test wants one
  }
  void TearDown() override { EndMedia(); }
  void Keys(std::initializer_list<int> held) {
    for (int key : {KeyR, KeyQ, KeySpace, KeyDown}) HeadlessSetKey(key, false);
    for (int key : held) HeadlessSetKey(key, true);
  }
  // Drops the ball straight below the screen, away from the walls.
  void LoseBall() {
    game->BallState = 2;
    game->BallX = 300;
    game->BallY = 470;
    game->BallVX = 0.0f;
    game->BallVY = 6.0f;
  }
};

TEST_F(StageFlow, RetryIsAcceptedFromTheThirtiethFrameBelowTheScreen) {
  LoseBall();
  Keys({KeyR});
  int frames = 0;
  while (game->RetryCount == 0 && frames < 100) {
    ASSERT_TRUE(RunTurn(*game));
    ++frames;
    if (game->RetryCount == 0) {
      EXPECT_LT(game->EndCounter, 30);
    }
  }
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(game->RetryCount, 1);
  EXPECT_EQ(game->EndCounter, 0);
  EXPECT_EQ(game->BallState, 0);
  EXPECT_EQ(game->BallX, 314);
  EXPECT_EQ(game->Scene, Play);
}

TEST_F(StageFlow, StageTimeStandsWhileTheBallIsLost) {
  game->StageFrames = 100;
  LoseBall();
  for (int i = 0; i < 10; ++i) RunTurn(*game);
  EXPECT_EQ(game->EndCounter, 10);
  EXPECT_EQ(game->StageFrames, 100);
  EXPECT_GT(game->BallY, 480);  // still falling: parked only once the prompt is live
  EXPECT_LT(game->BallY, 800);
}

TEST_F(StageFlow, RAndQTogetherRetryAndQAloneQuits) {
  LoseBall();
  game->EndCounter = 29;
  Keys({KeyR, KeyQ});
  RunTurn(*game);
  EXPECT_EQ(game->RetryCount, 1);
  EXPECT_EQ(game->Scene, Play);

  LoseBall();
  game->EndCounter = 29;
  game->FadeAlphaA = 40;
  Keys({KeyQ});
  RunTurn(*game);
  EXPECT_EQ(game->Scene, RankingFadeIn);
  EXPECT_EQ(game->FadeAlphaA, 0);
  EXPECT_EQ(game->FadeAlphaB, 0);
}

TEST_F(StageFlow, PaddleGrowsWithRetriesOnlyUpToTheEarth) {
  game->RetryCount = 41;
  LoseBall();
  game->EndCounter = 29;
  Keys({KeyR});
  RunTurn(*game);
  EXPECT_EQ(game->PaddleLevel, 8);
  EXPECT_EQ(game->PaddleWidth, 68);

  game->StageNumber = 9;
  game->RetryCount = 59;
  LoseBall();
  game->EndCounter = 29;
  RunTurn(*game);
  EXPECT_EQ(game->RetryCount, 60);
  EXPECT_EQ(game->PaddleLevel, 8);  // stages 9 to 11 keep it
  EXPECT_EQ(game->PaddleX, 286);
}

TEST_F(StageFlow, ClearAddsBonusesAfterTwentyFramesOfAchieved) {
  game->ConfigTable[ConfigInertia].level = 15;
  game->StageGrid.fill(0);
  game->StageGrid[5] = -40;  // hard blocks do not hold the clear back
  game->BallState = 0;
  game->Score = 1000;
  game->BallSpeed = 6.0f;
  for (int i = 0; i < 6; ++i) game->BallSpeed += 0.1f;  // six ceiling hits: 100
  Keys({});
  for (int frame = 1; frame < 20; ++frame) {
    RunTurn(*game);
    EXPECT_EQ(game->EndCounter, -frame);
  }
  const int waits = WaitForAnyInputCalls();
  RunTurn(*game);
  EXPECT_EQ(WaitForAnyInputCalls(), waits + 1);
  EXPECT_EQ(game->Score, 1000 + 100 + 350);
  EXPECT_EQ(game->StageNumber, 2);
  EXPECT_EQ(game->StageGrid, LayoutOfStage(2));
  EXPECT_EQ(game->EndCounter, 0);
  EXPECT_EQ(game->PlanetGrowthCounter, 1);
  EXPECT_EQ(game->BallSpeed, 6.0f);
  EXPECT_EQ(game->Scene, Play);
}

TEST_F(StageFlow, TheEarthDecidesTheWayByRetries) {
  for (int retries : {29, 30}) {
    game->Scene = Play;
    game->StageNumber = 8;
    game->RetryCount = retries;
    game->StoryState.sequence = StoryEarthBad;
    game->StageGrid.fill(0);
    game->EndCounter = -19;
    game->FadeAlphaA = 12;
    Keys({});
    RunTurn(*game);
    EXPECT_EQ(game->Scene, Story) << retries;
    EXPECT_EQ(game->StageNumber, 9);
    EXPECT_EQ(game->StoryState.sequence, retries < 30 ? StoryEarthTrue : StoryEarthBad) << retries;
    // Toward the interlude the counters are left as they are: FadeAlphaA
    // holds the length of "achieved", the last text drawn.
    EXPECT_EQ(game->FadeAlphaA, retries < 30 ? 8 : 0) << retries;
  }
}

TEST_F(StageFlow, SunScaleGrowsAtTheEndOfEachFullGrowth) {
  const double expected[] = {0.1004, 0.2008, 0.3012, 0.4016, 1.4056};
  game->SunScale = 0.0;
  int index = 0;
  for (int stage = 7; stage <= 11; ++stage) {
    game->StageNumber = stage;
    game->PlanetGrowthCounter = 1;
    for (int frame = 0; frame < 501; ++frame) {
      DrawPlanetBackdrop(*game, game->PlanetTable[static_cast<size_t>(stage + 1)],
                         game->PlanetTable[static_cast<size_t>(stage)]);
    }
    EXPECT_EQ(game->PlanetGrowthCounter, 0);
    EXPECT_NEAR(game->SunScale, expected[index++], 1e-12) << stage;
  }
  // A stage cleared before its growth ends leaves the Sun as it was.
  game->StageNumber = 7;
  game->PlanetGrowthCounter = 1;
  for (int frame = 0; frame < 500; ++frame) DrawPlanetBackdrop(*game, 0, 0);
  EXPECT_EQ(game->PlanetGrowthCounter, 501);
  EXPECT_NEAR(game->SunScale, 1.4056, 1e-12);
  // Before Mars the Sun does not grow.
  game->StageNumber = 3;
  game->PlanetGrowthCounter = 1;
  for (int frame = 0; frame < 501; ++frame) DrawPlanetBackdrop(*game, 0, 0);
  EXPECT_NEAR(game->SunScale, 1.4056, 1e-12);
}

}  // namespace
