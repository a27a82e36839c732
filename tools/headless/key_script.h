// Key scripts for headless runs: one event per line, "FRAME +KEY" (the key
// goes down before that turn's key update) or "FRAME -KEY" (it goes up). KEY
// is up, down, left, right, enter, space, q, r or a scan code such as 0x1c;
// '#' starts a comment. Frames count loop turns from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/key_names.h"

// Key scripts are a few kilobytes, written by hand or by tests; this bound
// still takes a key change in every turn of 20 hours of play.
inline constexpr long LargestKeyScript = 64L << 20;

struct KeyEvent {
  int frame = 0;
  int scanCode = 0;
  bool down = false;
};

struct KeyScript {
  std::vector<KeyEvent> events;  // in file order
  std::string error;             // empty when the whole script parsed
};

KeyScript ParseKeyScript(std::string_view text);
