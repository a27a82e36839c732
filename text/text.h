// Text and numbers drawn with the bitmap fonts: one font cell per byte, one
// line, no clipping. Each text routine leaves the number of bytes it drew in
// FadeAlphaA, which the fading scenes read as their first alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/game_state.h"
#include "text/glyph_maps.h"

// A fixed-size text field of a record: up to its first zero byte, and never
// past its end when it has none.
template <std::size_t N>
constexpr std::string_view FieldText(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string_view(field, length);
}

void DrawTextLarge(GameState& game, int x, int y, std::string_view text);
void DrawTextLargeAlt(GameState& game, int y, std::string_view text);
// Pixels from one character of the small font to the next.
inline constexpr int SmallTextAdvance = 10;
void DrawTextSmall(GameState& game, int x, int y, std::string_view text);
// Text the program lays over the game's picture (the replay mark, a failed
// store's notice) in the small font: a blank stays blank, where the game's
// own texts show the unknown-character mark, and FadeAlphaA, which the rules
// read, is left as the turn left it.
void DrawOverlayText(GameState& game, int x, int y, std::string_view text);

// Arrays (record fields and literals alike) are read only up to their end.
template <std::size_t N>
void DrawTextLarge(GameState& game, int x, int y, const char (&text)[N]) {
  DrawTextLarge(game, x, y, FieldText(text));
}
template <std::size_t N>
void DrawTextLargeAlt(GameState& game, int y, const char (&text)[N]) {
  DrawTextLargeAlt(game, y, FieldText(text));
}
template <std::size_t N>
void DrawTextSmall(GameState& game, int x, int y, const char (&text)[N]) {
  DrawTextSmall(game, x, y, FieldText(text));
}

// Decimal digits of `value` with the second large font, units digit at
// rightX, each further digit 30 pixels to the left; no sign.
void DrawNumberRightToLeft(const GameState& game, int rightX, int y, std::int32_t value);
