// The random source's whole state, so that a replay draws exactly the numbers
// its game drew. The text is the same on every system: 624 words and the
// position within them, in decimal, separated by single spaces.
#pragma once

#include <string>
#include <string_view>

std::string RandomSourceState();
// True for the text of a state RandomSourceState can give.
bool IsRandomSourceState(std::string_view text);
// The one text of every state that draws the same numbers as `text` (a state
// IsRandomSourceState takes): written as RandomSourceState writes it, with the
// bits no draw reads set to zero. Empty for text that is not a state.
std::string CanonicalRandomSourceState(std::string_view text);
// Takes a state RandomSourceState gave; false, and nothing changed, for any
// other text (a word above 32 bits, a position past the end, stray bytes, a
// state that gives only zeros).
bool SetRandomSourceState(std::string_view text);
