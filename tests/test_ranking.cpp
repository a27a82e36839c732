// The result sequence, the name input and the ranking file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "records/data_file.h"
#include "records/rank_file.h"
#include "scenes/name_input.h"
#include "scenes/ranking_screen.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "state/assets.h"
#include "state/keys.h"
#include "tests/test_support.h"
#include "text/glyph_maps.h"

namespace {

class RankingTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  std::unique_ptr<GameState> game = std::make_unique<GameState>();
  void SetUp() override {
    SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
    StartUp(*game);
  }
  void TearDown() override { EndMedia(); }
  void Press(std::initializer_list<int> keys) {
    game->KeyCounters.fill(0);
    for (int key : keys) game->KeyCounters[static_cast<size_t>(key)] = 1;
  }
  // The end of the result fade: the frame that enters the score.
  void EndFade() {
    game->Scene = RankingFadeIn;
    game->FadeAlphaA = 255;
    game->FadeAlphaB = 254;
    UpdateRankingFadeIn(*game);
  }
  std::vector<int> Scores() const {
    std::vector<int> scores;
    for (const RankEntry& e : game->RankTable) scores.push_back(e.score);
    return scores;
  }
};

TEST_F(RankingTest, AScoreEntersOnlyWhenItBeatsTheFifth) {
  const struct {
    int score;
    std::vector<int> table;
    int pending;
  } cases[] = {
      {6000, {30000, 24000, 18000, 12000, 6000, 0}, -1},
      {6001, {30000, 24000, 18000, 12000, 6001, 6000}, 4},
      {24000, {30000, 24000, 24000, 18000, 12000, 6000}, 2},  // below the older equal score
      {99999, {99999, 30000, 24000, 18000, 12000, 6000}, 0},
      {-5, {30000, 24000, 18000, 12000, 6000, 0}, -1},
  };
  for (const auto& c : cases) {
    game->ConfigTable = {};
    StartUp(*game);  // fresh start values each case
    game->Score = c.score;
    EndFade();
    EXPECT_EQ(Scores(), c.table) << c.score;
    EXPECT_EQ(game->PendingRankIndex, c.pending) << c.score;
    EXPECT_EQ(game->NewEntryFlag, c.pending >= 0 ? 1 : 0);
    EXPECT_EQ(game->Scene, Ranking);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(game->RankTable[static_cast<size_t>(i)].y, 140 + 60 * i);
    if (c.pending >= 0) {
      EXPECT_STREQ(game->RankTable[static_cast<size_t>(c.pending)].name, "a");
      EXPECT_EQ(game->RankTable[static_cast<size_t>(c.pending)].stage, 0);
    }
  }
}

TEST(SortRankTable, StableBubbleSortSwapsWholeRecords) {
  std::array<RankEntry, 6> table{};
  const int scores[6] = {5, 9, 5, 7, 9, 1};
  for (int i = 0; i < 6; ++i) {
    table[static_cast<size_t>(i)].score = scores[i];
    table[static_cast<size_t>(i)].stage = i;  // marks the original order
    table[static_cast<size_t>(i)].padding[0] = static_cast<std::uint8_t>(0xA0 + i);
  }
  std::int32_t follow = 2;
  SortRankTable(table, &follow);
  const int expectScore[6] = {9, 9, 7, 5, 5, 1};
  const int expectStage[6] = {1, 4, 3, 0, 2, 5};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table[static_cast<size_t>(i)].score, expectScore[i]);
    EXPECT_EQ(table[static_cast<size_t>(i)].stage, expectStage[i]);
    EXPECT_EQ(table[static_cast<size_t>(i)].padding[0], 0xA0 + expectStage[i]);
  }
  EXPECT_EQ(follow, 4);  // the record that stood at 2 is now at 4
}

TEST_F(RankingTest, AnOldEntryOfStageZeroIsNeverRenamed) {
  std::strcpy(game->RankTable[3].name, "oldstage");
  game->RankTable[3].stage = 0;  // a stored game that ended in stage 1
  game->Score = 20000;
  game->StageNumber = 4;
  EndFade();
  ASSERT_EQ(game->PendingRankIndex, 2);
  Press({});
  UpdateRanking(*game);
  EXPECT_EQ(game->NameEntryState.cursorY, 260 - 6);
  Press({KeyEnter});
  UpdateRanking(*game);
  EXPECT_EQ(game->Scene, NameInput);
  Press({KeyUp});  // 'a' becomes the blank
  UpdateNameInput(*game);
  Press({KeyEnter});
  UpdateNameInput(*game);
  EXPECT_EQ(game->Scene, Ranking);
  EXPECT_EQ(std::memcmp(game->RankTable[2].name, "         \0", 10), 0);
  EXPECT_EQ(game->RankTable[2].stage, 3);
  EXPECT_STREQ(game->RankTable[4].name, "oldstage");  // moved down one, untouched
  EXPECT_EQ(game->RankTable[4].stage, 0);
  EXPECT_EQ(game->Score, 0);
}

TEST_F(RankingTest, NameEntryStepsInTheirOrder) {
  game->Score = 50000;
  EndFade();
  Press({});
  UpdateRanking(*game);
  Press({KeyEnter});
  UpdateRanking(*game);
  ASSERT_EQ(game->Scene, NameInput);
  const auto name = [this] { return std::string(game->NameBuffer.data(), 9); };
  EXPECT_EQ(name(), "a        ");

  Press({KeyUp});  // 'a' -> blank
  UpdateNameInput(*game);
  EXPECT_EQ(name(), "         ");
  Press({KeyDown});  // blank -> 'a'
  UpdateNameInput(*game);
  Press({KeyRight});  // onto a blank: the glyph follows it
  UpdateNameInput(*game);
  EXPECT_EQ(game->NameEntryState.glyph, UnknownGlyph);
  Press({KeyDown});  // so Down writes 'a' there
  UpdateNameInput(*game);
  EXPECT_EQ(name(), "aa       ");
  Press({KeyDown, KeyRight});  // the stepped glyph lands in the new position
  UpdateNameInput(*game);
  EXPECT_EQ(name(), "aab      ");
  EXPECT_EQ(game->NameEntryState.position, 2);

  game->NameEntryState.glyph = GlyphOfChar('9');
  Press({KeyDown});  // '9' -> blank
  UpdateNameInput(*game);
  EXPECT_EQ(name()[2], ' ');
  game->NameEntryState.glyph = GlyphOfChar('0');
  Press({KeyUp});  // '0' -> '/'
  UpdateNameInput(*game);
  EXPECT_EQ(name()[2], '/');

  for (int i = 0; i < 10; ++i) {
    Press({KeyRight});
    UpdateNameInput(*game);
  }
  EXPECT_EQ(game->NameEntryState.position, 8);  // no wrap
  EXPECT_EQ(game->NameEntryState.cursorX, 60 + 240);
  for (int i = 0; i < 10; ++i) {
    Press({KeyLeft});
    UpdateNameInput(*game);
  }
  EXPECT_EQ(game->NameEntryState.position, 0);
}

TEST_F(RankingTest, LeavingAfterANameStoresTheTableAndOtherwiseWritesNothing) {
  Press({KeyEnter});
  game->Scene = Ranking;
  UpdateRanking(*game);  // no name was entered: nothing is written
  EXPECT_EQ(game->Scene, TitleFadeIn);
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(assets::RankingFile)));

  game->Score = 31000;
  game->StageNumber = 11;  // quit during the Sun stage: stage 10, whose byte is LF
  EndFade();
  Press({});
  UpdateRanking(*game);
  Press({KeyEnter});
  UpdateRanking(*game);
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(assets::RankingFile)));  // never opened ahead of time
  UpdateNameInput(*game);
  Press({KeyEnter});
  UpdateRanking(*game);
  ASSERT_TRUE(std::filesystem::exists(Utf8Path(assets::RankingFile)));

  const std::vector<std::uint8_t> file = ReadBytes(assets::RankingFile);
  std::array<std::uint8_t, RankTableBytes> records{};
  PackRankTable(game->RankTable, records.data());
  EXPECT_EQ(file, EncodeTextMode(records));
  EXPECT_GT(file.size(), RankTableBytes);  // at least the LF of stage 10 became CR LF
  EXPECT_EQ(game->RankTable[0].stage, 10);

  std::array<RankEntry, 6> saved = game->RankTable;
  game->RankTable = {};
  ReadRankFile(*game);
  EXPECT_EQ(std::memcmp(saved.data(), game->RankTable.data(), sizeof saved), 0);
}

TEST_F(RankingTest, AShortFileFillsTheTableFromItsStartAndPaddingIsKept) {
  std::array<std::uint8_t, RankTableBytes> records{};
  PackRankTable(game->RankTable, records.data());
  records[18] = 0x5A;  // padding of record 0
  records[19] = 0x0D;
  records[28 + 20] = 0x2C;  // score of record 1: 24000 -> 0x5DC0 becomes 0x5D2C
  WriteBytes(assets::RankingFile, std::vector<std::uint8_t>(records.begin(), records.begin() + 100));
  const std::array<RankEntry, 6> before = game->RankTable;
  ReadRankFile(*game);
  EXPECT_EQ(game->RankTable[0].padding[0], 0x5A);
  EXPECT_EQ(game->RankTable[0].padding[1], 0x0D);
  EXPECT_EQ(game->RankTable[1].score, 0x5D2C);
  // Records 0 to 2 and the first 16 bytes of record 3 come from the file; the
  // rest keeps its values.
  EXPECT_EQ(game->RankTable[3].score, before[3].score);
  EXPECT_EQ(std::memcmp(&game->RankTable[4], &before[4], sizeof(RankEntry) * 2), 0);

  std::array<std::uint8_t, RankTableBytes> again{};
  PackRankTable(game->RankTable, again.data());
  EXPECT_EQ(again[18], 0x5A);  // written back as read
}

TEST_F(RankingTest, CongratulationsAfterTheSun) {
  WriteSolidPng("font.png", 135, 261, 0xFFFFFFFFu, false);
  LoadImageStrip("font.png", 50, 5, 9, 27, 29, game->LargeFontA.data(), 0);
  game->StageNumber = 12;
  ClearBackBuffer(nullptr);
  DrawRanking(*game);
  EXPECT_NE(ScreenPixel(101, 51), 0u);  // "congratulations" starts at x 100
  game->StageNumber = 9;
  ClearBackBuffer(nullptr);
  DrawRanking(*game);
  EXPECT_EQ(ScreenPixel(101, 51), 0u);
  EXPECT_NE(ScreenPixel(231, 51), 0u);  // "result" at x 230
}

}  // namespace
