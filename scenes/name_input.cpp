/*
 * Edits the pending ranking name one frame at a time. Up and down step the glyph at the cursor,
 * left and right move the cursor over nine places, and Enter writes the buffer into the pending
 * row and returns to the ranking with the score cleared.
 */
#include "scenes/name_input.h"

#include <algorithm>

#include "scenes/ranking_screen.h"
#include "state/keys.h"
#include "text/text.h"

void UpdateNameInput(GameState& game) {
  NameEntryStateRecord& entry = game.NameEntryState;
  const bool down = KeyPressed(game, KeyDown);
  const bool up = KeyPressed(game, KeyUp);
  const bool right = KeyPressed(game, KeyRight);
  const bool left = KeyPressed(game, KeyLeft);
  if (down) entry.glyph = (entry.glyph + 1) % 46;
  // Adding 45 steps back by one modulo 46: glyph 0 goes to 45.
  if (up) entry.glyph = (entry.glyph + 45) % 46;
  if (right && entry.position != 8) {
    entry.position += 1;
    // The cursor moves 30 pixels a place, so it follows position as long as both start together.
    entry.cursorX += 30;
  }
  if (left && entry.position != 0) {
    entry.position -= 1;
    entry.cursorX -= 30;
  }
  // Clamped so that a position outside 0 to 8 cannot index past the buffer.
  const size_t position = static_cast<size_t>(std::clamp(entry.position, 0, 8));
  // Both use the position after the move: a vertical and a horizontal press
  // in one frame write the stepped character into the new place.
  if (down || up) game.NameBuffer[position] = CharOfGlyph(entry.glyph);
  // After a move, the glyph is taken from the character already in the new place, so stepping
  // continues from it.
  if (right || left) entry.glyph = GlyphOfChar(game.NameBuffer[position]);
  if (KeyPressed(game, KeyEnter)) {
    // Only rows 0 to 4 are written; any other index, -1 included, just leaves the screen.
    if (game.PendingRankIndex >= 0 && game.PendingRankIndex <= 4) {
      RankEntry& row = game.RankTable[static_cast<size_t>(game.PendingRankIndex)];
      std::copy(game.NameBuffer.begin(), game.NameBuffer.end(), row.name);
      // The stage stored is the one before StageNumber.
      row.stage = game.StageNumber - 1;
    }
    game.NewEntryFlag = 0;
    game.PendingRankIndex = -1;
    game.Scene = Ranking;
    game.Score = 0;
  }
}

void DrawNameInput(GameState& game) {
  DrawImage(0, 0, RankingBackground(game), DrawOpaque);
  DrawRankingRows(game, true);
  DrawImage(game.NameEntryState.cursorX + 70, game.NameEntryState.cursorY, game.CursorImage, DrawTransparent);
}
