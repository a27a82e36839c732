/*
 * Runs the result sequence's ranking over a six-slot table: the five shown rows plus slot 5, which
 * takes a new score before it is sorted in. UpdateRankingFadeIn must finish first. It resets
 * PendingRankIndex to -1, enters the score, carrying its index through the sort, and lays out the
 * rows' heights. UpdateRanking then reads NewEntryFlag and PendingRankIndex. A place from 0 to 4
 * leads to the name input; otherwise Enter writes the table and returns to the title.
 */
#include "scenes/ranking_screen.h"

#include <utility>

#include "play/sound_roles.h"
#include "play/stages.h"
#include "records/rank_file.h"
#include "scenes/fade.h"
#include "state/keys.h"
#include "text/text.h"

namespace {

// The picture that fades out; a won game uses the congratulation pair instead of the result pair.
ImageHandle FirstPicture(const GameState& game) {
  return GameWon(game) ? game.CongImage : game.ResultImage;
}

// Slot 5 lies below the five shown rows, so writing there loses no shown entry. The sort then
// lifts the record to its place, and PendingRankIndex follows it from 5. A score that does not
// beat row 4 changes nothing and leaves the index at -1.
void EnterScore(GameState& game) {
  if (!ScoreEntersRanking(game)) return;
  RankEntry& slot = game.RankTable[5];
  // Only "a" and its zero byte: the rest of the name field keeps its bytes.
  slot.name[0] = 'a';
  slot.name[1] = '\0';
  slot.score = game.Score;
  // The stage stays 0 here and is filled in only when Enter starts the name input.
  slot.stage = 0;
  game.PendingRankIndex = 5;
  SortRankTable(game.RankTable, &game.PendingRankIndex);
  EntersRanking(game, game.PendingRankIndex);
  // Gates the name-entry branch of UpdateRanking.
  game.NewEntryFlag += 1;
}

// Runs every frame while the ranking waits for Enter, so the cursor and name are reset until the
// name input opens. The cursor stands 6 above the pending row.
void PrepareNameEntry(GameState& game) {
  const RankEntry& row = game.RankTable[static_cast<size_t>(game.PendingRankIndex)];
  game.NameEntryState.cursorX = row.x;
  game.NameEntryState.cursorY = row.y - 6;
  constexpr char FreshName[10] = {'a', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};
  // Copies ten chars, "a", eight blanks and a zero byte, so NameBuffer must hold at least ten.
  std::copy(std::begin(FreshName), std::end(FreshName), game.NameBuffer.begin());
  game.NameEntryState.glyph = 0;
  game.NameEntryState.position = 0;
}

// -1 means no new entry; only a shown row, 0 to 4, takes a name.
bool NamePending(const GameState& game) { return game.PendingRankIndex >= 0 && game.PendingRankIndex <= 4; }

}  // namespace

// Strictly greater, so a score equal to row 4's does not enter.
bool ScoreEntersRanking(const GameState& game) { return game.Score > game.RankTable[4].score; }

// A pass ends at `bound`, the left index of the previous pass's last swap, because everything
// after it is already in order. A pass with no swaps leaves bound at 0 and stops. For example,
// scores 50,40,30,20,10 with 35 in slot 5 and follow=5 need passes ending at 5, 4, 3 and 2, and
// follow ends at 2.
void SortRankTable(std::array<RankEntry, 6>& table, std::int32_t* follow) {
  int bound = 5;
  while (bound > 0) {
    int lastSwap = 0;
    for (int i = 1; i <= bound; ++i) {
      if (table[static_cast<size_t>(i - 1)].score < table[static_cast<size_t>(i)].score) {
        std::swap(table[static_cast<size_t>(i - 1)], table[static_cast<size_t>(i)]);
        // Both sides of the swap are checked, so `follow` stays on its record whichever way the
        // record moves.
        if (follow != nullptr && *follow == i) {
          *follow = i - 1;
        } else if (follow != nullptr && *follow == i - 1) {
          *follow = i;
        }
        lastSwap = i - 1;
      }
    }
    bound = lastSwap;
  }
}

// The rest runs only when StepFade reports the fade done, so the score is entered once.
void UpdateRankingFadeIn(GameState& game) {
  if (!StepFade(game, 2, 3)) return;
  ClearSharedCounters(game);
  game.PendingRankIndex = -1;
  EnterScore(game);
  // Row i stands at y = 140 + 60·i: row 0 at 140, row 4 at 380, slot 5 at 440. Only y is set here.
  for (size_t i = 0; i < game.RankTable.size(); ++i) game.RankTable[i].y = 140 + 60 * static_cast<std::int32_t>(i);
  StartResultTrack(game);
  game.Scene = Ranking;
}

void DrawRankingFadeIn(GameState& game) { DrawFadePictures(game, FirstPicture(game), RankingBackground(game)); }

ImageHandle RankingBackground(const GameState& game) {
  return GameWon(game) ? game.Cong2Image : game.Result2Image;
}

void UpdateRanking(GameState& game) {
  if (game.NewEntryFlag > 0 && NamePending(game)) {
    PrepareNameEntry(game);
    if (KeyPressed(game, KeyEnter)) {
      game.RankTable[5].stage = game.StageNumber - 1;
      OpenRankFileForWriting(game);
      game.Scene = NameInput;
    }
    // Returning keeps this frame's Enter from also leaving for the title.
    return;
  }
  if (KeyPressed(game, KeyEnter)) {
    // The table counts as stored only if the write succeeded; the track stops and the title comes
    // either way.
    if (WriteRankFile(game)) RankingStored(game);
    StopResultTrack(game);
    game.Scene = TitleFadeIn;
  }
}

// The braces end the 160 blend after each bar, so the heading and row text are drawn without it.
void DrawRankingRows(GameState& game, bool showNameBuffer) {
  {
    AlphaBlend blend(160);
    DrawImage(-100, 50, game.LineImage, DrawOpaque);
  }
  if (showNameBuffer) {
    DrawTextLarge(game, 170, 50, "name input");
  } else if (GameWon(game)) {
    DrawTextLarge(game, 100, 50, "congratulations");
  } else {
    DrawTextLarge(game, 230, 50, "result");
  }
  // Slot 5 is never drawn.
  for (int i = 0; i < 5; ++i) {
    RankEntry& row = game.RankTable[static_cast<size_t>(i)];
    {
      AlphaBlend blend(160);
      DrawImage(-100, row.y, game.LineImage, DrawOpaque);
    }
    DrawNumberRightToLeft(game, row.x, row.y, i + 1);
    if (showNameBuffer && i == game.PendingRankIndex) {
      // The whole buffer is shown, blanks included, so every place of the name being spelt is
      // visible.
      DrawTextLarge(game, row.x + 70, row.y, std::string_view(game.NameBuffer.data(), game.NameBuffer.size()));
    } else {
      DrawTextLarge(game, row.x + 70, row.y, row.name);
    }
    DrawNumberRightToLeft(game, row.x + 500, row.y, row.score);
  }
}

void DrawRanking(GameState& game) {
  DrawImage(0, 0, RankingBackground(game), DrawOpaque);
  DrawRankingRows(game, false);
}
