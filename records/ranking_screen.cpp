/*
 * Runs the fade into the ranking. The pictures cross-fade; then the counters reset, a qualifying
 * score is put in the table's spare sixth row and sorted upward, each row gets its screen height,
 * the result track starts and the scene becomes Ranking.
 */
#include "records/ranking_screen.h"

#include <utility>

#include "shell/fade.h"
#include "shell/sound_roles.h"

namespace {

// The pictures of the result: the congratulation pair after the Sun.
ImageHandle FirstPicture(const GameState& game) {
  // StageNumber 12 is the value once the Sun is cleared.
  return game.StageNumber == 12 ? game.CongImage : game.ResultImage;
}
ImageHandle SecondPicture(const GameState& game) {
  return game.StageNumber == 12 ? game.Cong2Image : game.Result2Image;
}

void EnterScore(GameState& game) {
  // Only a score above the fifth entry's enters. The sixth row is the one overwritten, so the old
  // sixth entry drops out.
  if (game.Score <= game.RankTable[4].score) return;
  RankEntry& slot = game.RankTable[5];
  // Only "a" and its zero byte: the rest of the name field keeps its bytes.
  slot.name[0] = 'a';
  slot.name[1] = '\0';
  slot.score = game.Score;
  slot.stage = 0;
  SortRankTable(game.RankTable);
  game.NewEntryFlag += 1;
}

}  // namespace

void SortRankTable(std::array<RankEntry, 6>& table) {
  int bound = 5;
  while (bound > 0) {
    int lastSwap = 0;
    for (int i = 1; i <= bound; ++i) {
      if (table[static_cast<size_t>(i - 1)].score < table[static_cast<size_t>(i)].score) {
        std::swap(table[static_cast<size_t>(i - 1)], table[static_cast<size_t>(i)]);
        lastSwap = i - 1;
      }
    }
    // Nothing past the last swap moved, so the next pass stops there; a pass without any swap
    // leaves bound at 0 and ends the sort.
    bound = lastSwap;
  }
}

void UpdateRankingFadeIn(GameState& game) {
  if (!StepFade(game, 2, 3)) return;
  game.FadeAlphaA = 0;
  game.FadeAlphaB = 0;
  game.NewEntryFlag = 0;
  EnterScore(game);
  // Rows stand 60 apart from y 140: row 0 at 140, row 5 at 440.
  for (size_t i = 0; i < game.RankTable.size(); ++i) game.RankTable[i].y = 140 + 60 * static_cast<std::int32_t>(i);
  StartResultTrack(game);
  game.Scene = Ranking;
}

void DrawRankingFadeIn(GameState& game) { DrawFadePictures(game, FirstPicture(game), SecondPicture(game)); }
