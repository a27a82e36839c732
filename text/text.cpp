/*
 * Maps characters to font cells and draws text one cell per byte, each next cell a fixed advance
 * to the right. All three text routines go through DrawText, which differs only in font, map and
 * advance, and which resets and then counts FadeAlphaA. DrawOverlayText calls DrawTextSmall once
 * per word and then puts FadeAlphaA back, and numbers are drawn digit by digit from the right.
 */
#include "text/text.h"

#include <algorithm>
#include <array>

int GlyphOfChar(char ch) {
  if (ch == '\0') return UnknownGlyph;
  const size_t cell = LargeGlyphMap.find(ch);
  return cell == std::string_view::npos ? UnknownGlyph : static_cast<int>(cell);
}

char CharOfGlyph(int cell) {
  if (cell < 0 || cell >= UnknownGlyph) return ' ';
  return LargeGlyphMap[static_cast<size_t>(cell)];
}

int SmallGlyphOfChar(char ch) {
  // The zero check keeps a zero byte off cells 33 and 34, whose entries are '\0', so a zero byte
  // gets the unknown-character cell instead.
  if (ch == '\0') return UnknownGlyph;
  for (size_t cell = 0; cell < SmallGlyphMap.size(); ++cell) {
    if (SmallGlyphMap[cell] == ch) return static_cast<int>(cell);
  }
  return UnknownGlyph;
}

namespace {

template <size_t N>
void DrawText(GameState& game, int x, int y, std::string_view text, const std::array<ImageHandle, N>& font,
              int (*glyphOf)(char), int advance) {
  // The text stops at a zero byte inside the view as well as at its end.
  game.FadeAlphaA = 0;
  int penX = x;
  for (char ch : text) {
    if (ch == '\0') break;
    DrawImage(penX, y, font[static_cast<size_t>(glyphOf(ch))], DrawTransparent);
    penX += advance;
    // After the loop FadeAlphaA equals the number of bytes drawn; "ab\0c" leaves 2.
    ++game.FadeAlphaA;
  }
}

}  // namespace

void DrawTextLarge(GameState& game, int x, int y, std::string_view text) {
  DrawText(game, x, y, text, game.LargeFontA, GlyphOfChar, 30);
}

void DrawTextLargeAlt(GameState& game, int y, std::string_view text) {
  DrawText(game, 220, y, text, game.LargeFontB, GlyphOfChar, 30);
}

void DrawTextSmall(GameState& game, int x, int y, std::string_view text) {
  DrawText(game, x, y, text, game.SmallFont, SmallGlyphOfChar, SmallTextAdvance);
}

void DrawOverlayText(GameState& game, int x, int y, std::string_view text) {
  const std::int32_t kept = game.FadeAlphaA;
  for (size_t start = 0; start < text.size();) {
    // Each word between blanks is drawn at its own column, so "ab cd" puts "cd" at x + 30 and the
    // blank draws nothing; a doubled or trailing blank yields an empty word that draws nothing.
    const size_t end = std::min(text.find(' ', start), text.size());
    DrawTextSmall(game, x + SmallTextAdvance * static_cast<int>(start), y, text.substr(start, end - start));
    start = end + 1;
  }
  game.FadeAlphaA = kept;
}

void DrawNumberRightToLeft(const GameState& game, int rightX, int y, std::int32_t value) {
  // The do-while draws a single 0 for value 0; 120 draws 0 at rightX, 2 at rightX - 30 and 1 at
  // rightX - 60.
  std::int32_t v = value;
  int x = rightX;
  do {
    // A negative remainder lands on the punctuation cells 26 to 34: one cell
    // for a negative value, and the loop ends as v / 10 is not above 0.
    const std::int32_t digit = v % 10;
    DrawImage(x, y, game.LargeFontB[static_cast<size_t>(35 + digit)], DrawTransparent);
    v /= 10;
    x -= 30;
  } while (v > 0);
}
