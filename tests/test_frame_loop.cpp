// The frame loop and scene machine, run headless.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scenes/title.h"
#include "shell/frame_loop.h"
#include "shell/scene_table.h"
#include "shell/startup.h"
#include "state/geometry.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

TEST(KeyCounters, CountFramesDownAndResetOnRelease) {
  ScratchFolder folder;
  HeadlessMedia media;
  GameState game;
  const int expected[] = {1, 2, 3, 0, 1};
  const bool down[] = {true, true, true, false, true};
  for (int frame = 0; frame < 5; ++frame) {
    HeadlessSetKey(KeyEnter, down[frame]);
    UpdateKeyCounters(game);
    EXPECT_EQ(game.KeyCounters[KeyEnter], expected[frame]) << "frame " << frame;
    EXPECT_EQ(KeyPressed(game, KeyEnter), expected[frame] == 1);
    EXPECT_EQ(KeyHeld(game, KeyEnter), expected[frame] >= 1);
  }
  EXPECT_EQ(game.KeyCounters[KeySpace], 0);
}

// With no asset at all the game still starts, every handle is -1, and the
// title fade runs its course: from (0, 8) it hands over on turn 251.
TEST(FrameLoop, StartsWithoutAssetsAndTheFirstTitleFadeEndsOnTurn251) {
  ScratchFolder folder;
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  auto game = std::make_unique<GameState>();
  StartUp(*game);
  EXPECT_EQ(game->BackImage, -1);
  EXPECT_EQ(game->LargeFontA[0], 0);  // a strip that failed leaves its slots as they were
  EXPECT_EQ(game->BounceSound, -1);
  EXPECT_EQ(game->FadeAlphaA, 0);
  EXPECT_EQ(game->FadeAlphaB, 8);
  PresentFrame();
  for (int turn = 1; turn <= 250; ++turn) {
    ASSERT_TRUE(RunTurn(*game));
    ASSERT_EQ(game->Scene, TitleFadeIn) << "turn " << turn;
  }
  EXPECT_EQ(game->FadeAlphaA, 255);
  EXPECT_EQ(game->FadeAlphaB, 254);
  ASSERT_TRUE(RunTurn(*game));
  EXPECT_EQ(game->Scene, TitleMenu);
  // The menu is drawn in the same frame; its last text, the credit line,
  // leaves its length in FadeAlphaA.
  EXPECT_EQ(game->FadeAlphaA, static_cast<int>(std::strlen(CreditLine)));
  EXPECT_EQ(game->FadeAlphaB, 0);
  EXPECT_EQ(game->NewEntryFlag, 0);
  EndMedia();
}

TEST(FrameLoop, StartValuesAndSettingsDefaults) {
  ScratchFolder folder;
  HeadlessMedia media;
  GameState game;
  StartUp(game);
  // The paddle centred on the field and stopped by the right wall; the ball
  // centred on it and resting on its top.
  EXPECT_EQ(game.PaddleX + game.PaddleWidth / 2, field::CentreX);
  EXPECT_EQ(game.PaddleMaxX, field::WallRight - game.PaddleWidth);
  EXPECT_EQ(game.BallX + field::BallCentre, game.PaddleX + game.PaddleWidth / 2);
  EXPECT_EQ(game.BallY + field::BallSize, game.PaddleY);
  EXPECT_EQ(game.PaddleY, field::PaddleRow);
  EXPECT_EQ(game.BallState, BallHeld);
  EXPECT_EQ(game.PaddleMaxSpeed, 8);
  EXPECT_EQ(game.BallSpeed, 6.0f);
  EXPECT_EQ(game.StageNumber, 0);
  EXPECT_STREQ(game.MenuItems[1].label, "ranking");
  EXPECT_EQ(game.MenuItems[0].x, 80);
  EXPECT_EQ(game.RankTable[3].score, 12000);
  EXPECT_STREQ(game.RankTable[0].name, "r.v.k");
  EXPECT_EQ(game.RankTable[5].y, 440);
  const std::int32_t levels[5] = {7, 8, 1, 6, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game.ConfigTable[static_cast<size_t>(i)].level, levels[i]);
  EXPECT_EQ(game.SeVolumePercent[10], 100);
  EXPECT_EQ(game.BgmVolumePercent[6], 82);
}

TEST(FrameLoop, ScenesOutsideTheTableRunNothing) {
  EXPECT_EQ(StepsOf(-1), nullptr);
  EXPECT_EQ(StepsOf(SceneCount), nullptr);
  for (int scene = 0; scene < SceneCount; ++scene) {
    ASSERT_NE(StepsOf(scene), nullptr);
    EXPECT_NE(StepsOf(scene)->logic, nullptr);
    EXPECT_NE(StepsOf(scene)->draw, nullptr);
  }
  ScratchFolder folder;
  HeadlessMedia media;
  GameState game;
  game.Scene = 42;
  EXPECT_TRUE(RunTurn(game));
  EXPECT_EQ(game.Scene, 42);
}

TEST(FrameLoop, ShutDownEndsTheTurnWhereItStands) {
  ScratchFolder folder;
  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  GameState game;
  StartUp(game);
  ShutDown(game);
  EXPECT_TRUE(game.Quit);
  EXPECT_FALSE(RunTurn(game));
  EXPECT_EQ(PresentFrame(), -1);  // the media are gone
}

}  // namespace
