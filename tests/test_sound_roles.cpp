// The music rules: the stage track starts once per stage and stops only when
// started, and the result track follows StageNumber 12.
#include <gtest/gtest.h>

#include "play/sound_roles.h"
#include "tests/test_support.h"

namespace {

class SoundRoles : public ::testing::Test {
 protected:
  ScratchFolder folder;
  HeadlessMedia media;
  GameState game;
  void SetUp() override {
    const char* names[] = {"s1.wav", "s2.wav", "result.wav", "final.wav", "settings.wav", "pon.wav"};
    for (const char* name : names) WriteConstantWave(name, 10, 0);
    game.StageMusic[0] = LoadSoundFile("s1.wav", 3, -1);
    game.StageMusic[1] = LoadSoundFile("s2.wav", 3, -1);
    game.StageMusic[2] = -1;  // a track that failed to load
    game.ResultTrack = LoadSoundFile("result.wav", 3, -1);
    game.FinalResultTrack = LoadSoundFile("final.wav", 3, -1);
    game.SettingsTrack = LoadSoundFile("settings.wav", 3, -1);
    game.BounceSound = LoadSoundFile("pon.wav", 3, -1);
  }
  static std::string Calls() {
    std::string text;
    for (const SoundCall& call : TakeSoundCalls()) text += call.operation + " " + call.path + " " + std::to_string(call.argument) + ";";
    return text;
  }
};

TEST_F(SoundRoles, StageTrackStartsOnceAndStopsOnlyWhenPlaying) {
  game.StageNumber = 1;
  StopStageTrack(game);
  EXPECT_EQ(Calls(), "");
  StartStageTrack(game);
  StartStageTrack(game);  // a retry's launch does not restart it
  EXPECT_EQ(Calls(), "play s1.wav 3;");
  EXPECT_EQ(game.StageMusicPlaying, 1);
  StopStageTrack(game);
  StopStageTrack(game);
  EXPECT_EQ(Calls(), "stop s1.wav 0;");
  EXPECT_EQ(game.StageMusicPlaying, 0);

  game.StageNumber = 3;  // failed load: nothing sounds, yet it counts as started
  StartStageTrack(game);
  EXPECT_EQ(game.StageMusicPlaying, 1);
  game.StageMusicPlaying = 0;
  game.StageNumber = 4;  // never loaded (handle 0): not started
  StartStageTrack(game);
  EXPECT_EQ(game.StageMusicPlaying, 0);
  for (int outside : {0, 12, -5, 99}) {
    game.StageNumber = outside;
    StartStageTrack(game);
    EXPECT_EQ(game.StageMusicPlaying, 0) << outside;
  }
}

TEST_F(SoundRoles, ResultTrackFollowsTheFinalStage) {
  game.StageNumber = 0;
  StartResultTrack(game);
  StopResultTrack(game);
  game.StageNumber = 12;
  StartResultTrack(game);
  StopResultTrack(game);
  StartSettingsTrack(game);
  StopSettingsTrack(game);
  PlayEffect(game, Effect::Bounce);
  EXPECT_EQ(Calls(),
            "play result.wav 3;stop result.wav 0;play final.wav 3;stop final.wav 0;"
            "play settings.wav 3;stop settings.wav 0;play pon.wav 1;");
}

}  // namespace
