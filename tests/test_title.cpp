// The title menu: cursor, bar, choices, the bonus line, and a scripted run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "scenes/title.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

// Each test starts with a game that has run StartUp and sits in the title menu, with the bar
// counter at zero and no sound calls queued.
class TitleMenuTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::unique_ptr<GameState> game = std::make_unique<GameState>();

  void SetUp() override {
    // The select sound has to exist on disk before StartUp runs. The menu's sound calls name this
    // file, and Step counts those calls.
    std::filesystem::create_directory(Utf8Path("効果音"));
    WriteConstantWave("効果音/select.wav", 100, 1000);
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
    StartUp(*game);
    game->Scene = TitleMenu;
    game->FadeAlphaB = 0;
    // This drains the calls StartUp made, so Step's count covers only the menu frame itself.
    TakeSoundCalls();
  }
  void TearDown() override {
    // EndMedia is skipped once Quit is set. The test that picks "quit" leaves it set.
    if (!game->Quit) EndMedia();
  }

  // One menu frame with the given keys pressed.
  int Step(std::initializer_list<int> pressed) {
    // Clearing every counter means keys from an earlier frame read as released. A counter of 1 is
    // a fresh press; 2 and on is a held key.
    game->KeyCounters.fill(0);
    for (int key : pressed) game->KeyCounters[static_cast<size_t>(key)] = 1;
    UpdateTitleMenu(*game);
    // The result is the number of sound calls the frame made, for example 1 for one cursor move.
    return static_cast<int>(TakeSoundCalls().size());
  }
};

// The selected item sits at x 80 and the others at 100. After Up, item 3 is at 80 and item 0 at
// 100.
TEST_F(TitleMenuTest, CursorWrapsBothWaysAndUpWithDownStays) {
  EXPECT_EQ(Step({KeyUp}), 1);
  EXPECT_EQ(game->MenuCursor, 3);  // up on "start" selects "quit"
  EXPECT_EQ(game->MenuItems[3].x, 80);
  EXPECT_EQ(game->MenuItems[0].x, 100);
  EXPECT_EQ(Step({KeyDown}), 1);
  EXPECT_EQ(game->MenuCursor, 0);  // down on "quit" selects "start"
  // Up and down in the same frame cancel out in position, but each key still plays the select
  // sound.
  EXPECT_EQ(Step({KeyDown, KeyUp}), 2);  // both: no move, two sounds
  EXPECT_EQ(game->MenuCursor, 0);
  EXPECT_EQ(game->MenuItems[0].x, 80);

  // A held key (counter 2 and on) moves nothing.
  game->KeyCounters.fill(0);
  game->KeyCounters[KeyDown] = 2;
  UpdateTitleMenu(*game);
  EXPECT_EQ(game->MenuCursor, 0);
  EXPECT_TRUE(TakeSoundCalls().empty());
}

// FadeAlphaB rises by 5 each frame up to 800, which it reaches on frame 160 (5 × 160). A move
// resets it, and that same frame adds 5 again.
TEST_F(TitleMenuTest, TheBarSlidesFiveAFrameAndRestartsOnEveryMove) {
  for (int frame = 1; frame <= 200; ++frame) Step({});
  EXPECT_EQ(game->FadeAlphaB, 800);  // x = 800 - 960 = -160 from the 160th frame
  Step({KeyDown});
  EXPECT_EQ(game->FadeAlphaB, 5);
  Step({});
  EXPECT_EQ(game->FadeAlphaB, 10);
}

// Each Enter hands over to another scene. Ranking zeroes FadeAlphaA, and config marks the settings
// for writing. Start resets the planet growth, keeps the paddle speed, and rolls BonusTime as a
// multiple of 60 from 600 to 14400 and BonusCell from 0 to 71.
TEST_F(TitleMenuTest, ChoicesHandOverWithTheirCounters) {
  game->MenuCursor = 1;
  game->FadeAlphaA = 77;
  Step({KeyEnter});
  EXPECT_EQ(game->Scene, RankingFadeIn);
  EXPECT_EQ(game->FadeAlphaA, 0);
  EXPECT_EQ(game->FadeAlphaB, 5);

  game->Scene = TitleMenu;
  game->MenuCursor = 2;
  Step({KeyEnter});
  EXPECT_EQ(game->Scene, ConfigFadeIn);
  EXPECT_EQ(game->FadeAlphaB, 5);
  EXPECT_EQ(game->DataStream, SettingsWritePending);

  game->Scene = TitleMenu;
  game->MenuCursor = 0;
  game->PaddleVelocity = 4;
  game->PlanetGrowthCounter = 230;  // a growth cut short when the last game was quit
  Step({KeyEnter});
  EXPECT_EQ(game->PlanetGrowthCounter, 0);
  EXPECT_EQ(game->Scene, Story);
  EXPECT_EQ(game->StageNumber, 1);
  EXPECT_EQ(game->StoryState.sequence, StoryOpening);
  EXPECT_EQ(game->PaddleVelocity, 4);  // carried over from the game before
  EXPECT_EQ(game->StageGrid[1], 2);
  EXPECT_GE(game->BonusTime, 600);
  EXPECT_LE(game->BonusTime, 14400);
  EXPECT_EQ(game->BonusTime % 60, 0);
  EXPECT_GE(game->BonusCell, 0);
  EXPECT_LT(game->BonusCell, 72);

  game->Scene = TitleMenu;
  game->MenuCursor = 3;
  Step({KeyEnter});
  EXPECT_TRUE(game->Quit);
}

// The paddle folder exists but is empty. Both starts must still give the same handle, which is
// PaddlePictures[0].
TEST_F(TitleMenuTest, EveryGameStartUsesTheSameLevelOnePaddle) {
  std::filesystem::create_directories(Utf8Path("画像/paddle"));
  game->MenuCursor = 0;
  Step({KeyEnter});
  const ImageHandle first = game->PaddleImage;
  game->Scene = TitleMenu;
  Step({KeyEnter});
  EXPECT_EQ(game->PaddleImage, first);
  EXPECT_EQ(game->PaddleImage, game->PaddlePictures[0]);
}

// With every small-font cell solid white, any non-zero pixel at (256, 441) shows that the bonus
// line was drawn. Only a stage of 11 in some rank entry turns it on; a 10 does not.
TEST_F(TitleMenuTest, TheBonusLineShowsOnlyWithAnEntryOfStage11) {
  // A small font whose every cell is solid white.
  WriteSolidPng("small.png", 50, 120, 0xFFFFFFFFu, false);
  LoadImageStrip("small.png", 50, 5, 10, 10, 12, game->SmallFont.data(), 0);
  const auto bonusLineDrawn = [this] {
    ClearBackBuffer(nullptr);
    DrawTitle(*game);
    return ScreenPixel(256, 441) != 0;
  };
  EXPECT_FALSE(bonusLineDrawn());  // the start values hold stages 9, 8, 7, 6, 5, 0
  game->RankTable[5].stage = 11;   // even the hidden sixth record counts
  EXPECT_TRUE(bonusLineDrawn());
  game->RankTable[5].stage = 10;
  EXPECT_FALSE(bonusLineDrawn());
}

// The whole path through the runner: fade, two moves, then "start".
TEST(TitleRun, ScriptedMenuChoiceIsTracedFrameByFrame) {
  ScratchFolder folder;
  std::filesystem::create_directory(Utf8Path("効果音"));
  WriteConstantWave("効果音/select.wav", 100, 1000);
  // Each key-file line gives a frame, then "+" for a press or "-" for a release, then the key.
  std::ofstream("menu.keys") << "260 +down\n261 -down\n270 +up\n271 -up\n280 +enter\n281 -enter\n";
  const std::string command = std::string(TALVERA_HEADLESS) + " --frames 282 --keys menu.keys --trace t.jsonl";
  // The headless program must run all 282 frames and exit with status 0, writing one trace line
  // per frame.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in("t.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 282u);
  const auto at = [&lines](int frame) { return lines[static_cast<size_t>(frame - 1)]; };
  const std::string cursorSound = "{\"operation\":\"play\",\"path\":\"効果音/select.wav\",\"type\":1}";
  EXPECT_NE(at(251).find("\"Scene\":1,"), std::string::npos);
  EXPECT_NE(at(260).find("\"MenuCursor\":1,"), std::string::npos);
  EXPECT_NE(at(260).find(cursorSound), std::string::npos);
  // Frame 261 only releases down, so it plays no sound.
  EXPECT_EQ(at(261).find(cursorSound), std::string::npos);
  EXPECT_NE(at(270).find("\"MenuCursor\":0,"), std::string::npos);
  EXPECT_NE(at(270).find(cursorSound), std::string::npos);
  EXPECT_NE(at(279).find("\"Scene\":1,"), std::string::npos);
  // The Scene field has held the same value from frame 251 through 279. Enter on frame 280, with
  // the cursor back at 0, changes it and starts stage 1.
  EXPECT_NE(at(280).find("\"Scene\":8,"), std::string::npos);
  EXPECT_NE(at(280).find("\"StageNumber\":1,"), std::string::npos);
}

}  // namespace
