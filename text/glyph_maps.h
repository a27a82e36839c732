// Which font cell draws which character. Both large fonts share one map (it
// is also the name-entry alphabet); the small font has its own. Every byte
// not listed, blanks, capitals and bytes from 0x80 up included, draws cell 45:
// nothing in the large fonts, a mark for an unknown character in the small one.
#pragma once

#include <array>
#include <string_view>

constexpr int UnknownGlyph = 45;

// Characters of cells 0 to 44.
inline constexpr std::string_view LargeGlyphMap =
    "abcdefghijklmnopqrstuvwxyz"  //  0-25
    "!?.,_\":;/"                  // 26-34
    "0123456789";                 // 35-44

// Characters of cells 0 to 44; '\0' marks cells 33 and 34, which no character uses.
inline constexpr std::array<char, 45> SmallGlyphMap = {
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',   //  0-14
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',                       // 15-25
    '.', ':', ',', '_', '!', '?', '~', '\0', '\0',                               // 26-34
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',                            // 35-44
};
static_assert(LargeGlyphMap.size() == 45);

// Cell 0 to 45 of a character in the large map (the name-entry alphabet).
int GlyphOfChar(char ch);
// The character of a large-map cell; a blank for 45 and any other value.
char CharOfGlyph(int cell);
// Cell 0 to 45 of a character in the small map.
int SmallGlyphOfChar(char ch);
