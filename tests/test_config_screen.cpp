// The settings screen: cursor limits, level limits with their sounds and
// volumes, the knobs' places, and storing on leaving.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "records/settings_file.h"
#include "scenes/config_screen.h"
#include "shell/startup.h"
#include "state/assets.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

class ConfigScreen : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::unique_ptr<GameState> game = std::make_unique<GameState>();
  void SetUp() override {
    std::filesystem::create_directories(Utf8Path("効果音"));
    std::filesystem::create_directories(Utf8Path("音楽"));
    for (const char* path : {assets::CursorSound.path, assets::BounceSound.path, assets::BreakSound.path,
                              assets::SettingsTrack.path}) {
      WriteConstantWave(path, 10, 0);
    }
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
    StartUp(*game);
    game->Scene = Config;
    game->ConfigCursor = 0;
    TakeSoundCalls();
  }
  void TearDown() override { EndMedia(); }
  // One frame with `key` pressed; the sound calls it made, as "op path arg;".
  std::string Press(int key) {
    game->KeyCounters.fill(0);
    game->KeyCounters[static_cast<size_t>(key)] = 1;
    UpdateConfig(*game);
    std::string calls;
    for (const SoundCall& c : TakeSoundCalls()) calls += c.operation + " " + c.path + " " + std::to_string(c.argument) + ";";
    return calls;
  }
};

TEST_F(ConfigScreen, CursorStopsAtBothEndsSilently) {
  EXPECT_EQ(Press(KeyUp), "");
  EXPECT_EQ(game->ConfigCursor, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Press(KeyDown), "play 効果音/select.wav 1;");
  EXPECT_EQ(game->ConfigCursor, 4);
  EXPECT_EQ(Press(KeyDown), "");
  EXPECT_EQ(game->ConfigCursor, 4);
}

TEST_F(ConfigScreen, VolumeLevelsChangeAtOnceAndStopAtTheirLimits) {
  // bgm at 7: Right keeps 7 and sets only the settings track again.
  EXPECT_EQ(Press(KeyRight), "volume 音楽/config_result.ogg 255;");
  EXPECT_EQ(game->ConfigTable[ConfigBgm].level, 7);
  const std::string down = Press(KeyLeft);  // level 6: all fourteen tracks
  EXPECT_EQ(game->ConfigTable[ConfigBgm].level, 6);
  EXPECT_NE(down.find("volume 音楽/config_result.ogg 209;"), std::string::npos);

  game->ConfigCursor = ConfigSe;
  game->ConfigTable[ConfigSe].level = 9;
  const std::string up = Press(KeyRight);  // 9 -> 10: every effect at 255, then the sample
  EXPECT_EQ(game->ConfigTable[ConfigSe].level, 10);
  EXPECT_NE(up.find("volume 効果音/pon.wav 255;"), std::string::npos);
  EXPECT_NE(up.find("volume 効果音/gan.wav 255;"), std::string::npos);
  EXPECT_EQ(up.substr(up.size() - std::string("play 効果音/pon.wav 1;").size()), "play 効果音/pon.wav 1;");
  EXPECT_EQ(Press(KeyRight), "play 効果音/pon.wav 1;");  // at 10: only the sample
  game->ConfigTable[ConfigSe].level = 0;
  EXPECT_EQ(Press(KeyLeft), "play 効果音/pon.wav 1;");
  EXPECT_EQ(game->ConfigTable[ConfigSe].level, 0);
}

TEST_F(ConfigScreen, OtherLevelsStopSilentlyAtTheirRanges) {
  const struct {
    ConfigIndex item;
    int lowest, highest;
  } cases[] = {{ConfigType, 1, 3}, {ConfigSpeed, 5, 8}, {ConfigInertia, 8, 15}};
  for (const auto& c : cases) {
    game->ConfigCursor = c.item;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Press(KeyRight), "");
    EXPECT_EQ(game->ConfigTable[static_cast<size_t>(c.item)].level, c.highest);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Press(KeyLeft), "");
    EXPECT_EQ(game->ConfigTable[static_cast<size_t>(c.item)].level, c.lowest);
  }
}

TEST_F(ConfigScreen, KnobsStandWhereTheirLevelsSay) {
  WriteSolidPng("knob.png", 4, 4, 0xFFFFFFFFu, false);
  game->SliderKnobImage = LoadImageFile("knob.png", 0);
  const struct {
    ConfigIndex item;
    int level, x;
  } cases[] = {{ConfigBgm, 0, 337}, {ConfigBgm, 7, 547}, {ConfigSe, 5, 442}, {ConfigSe, 10, 547},
               {ConfigSpeed, 5, 337}, {ConfigSpeed, 8, 547}, {ConfigInertia, 8, 337}, {ConfigInertia, 12, 457}};
  for (const auto& c : cases) {
    game->ConfigTable[static_cast<size_t>(c.item)].level = c.level;
    ClearBackBuffer(nullptr);
    DrawConfig(*game);
    const int y = game->ConfigTable[static_cast<size_t>(c.item)].y + 12;
    EXPECT_NE(ScreenPixel(c.x + 1, y + 1), 0u) << c.item << " level " << c.level;
    EXPECT_EQ(ScreenPixel(c.x - 2, y + 1), 0u) << c.item << " level " << c.level;
  }
}

TEST_F(ConfigScreen, LeavingStoresTheTableAndTheTitleFadeStartsFromTheTypeName) {
  game->ConfigTable[ConfigType].level = 3;
  DrawConfig(*game);
  EXPECT_EQ(game->FadeAlphaA, 9);  // "invisible"
  game->DataStream = SettingsWritePending;
  game->ConfigCursor = ConfigInertia;
  Press(KeyRight);
  EXPECT_EQ(Press(KeyEnter), "stop 音楽/config_result.ogg 0;");
  EXPECT_EQ(game->Scene, TitleFadeIn);
  ASSERT_TRUE(std::filesystem::exists(Utf8Path(assets::SettingsFile)));
  GameState stored;
  SetConfigDefaults(stored);
  ReadSettingsFile(stored);
  EXPECT_EQ(stored.ConfigTable[ConfigInertia].level, 9);
  EXPECT_EQ(stored.ConfigTable[ConfigType].level, 3);
}

}  // namespace
