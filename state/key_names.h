// Names of the keys in key scripts and replays: the game's keys by name
// (up, down, left, right, enter, space, q, r), every other scan code as a
// number such as 0x1c.
#pragma once

#include <string>
#include <string_view>

// The scan code of a key name or number (0 to 255, decimal or 0x hex), or -1.
int ScanCodeOfName(std::string_view name);
// The name ScanCodeOfName reads back: a key's name, or 0x and two hex digits.
std::string NameOfScanCode(int scanCode);
// A whole number in `base` (10 or 16) that is the whole of `text`, as key
// scripts write frames and scan codes.
bool ParseNumber(std::string_view text, int base, int& value);
