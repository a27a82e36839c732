// The keys: their scan codes (the platform's keyboard state and its
// controller speak in them), and what a key's counter says.
#pragma once

#include "state/game_state.h"

// Scan codes the game and its programs read.
enum ScanCode : int {
  KeyEscape = 0x01,  // ends a watched replay
  KeyTab = 0x0F,     // a watched replay's four-times speed
  KeyQ = 0x10,
  KeyR = 0x13,
  KeyEnter = 0x1C,
  KeySpace = 0x39,
  KeyUp = 0xC8,
  KeyLeft = 0xCB,
  KeyRight = 0xCD,
  KeyDown = 0xD0,
};

// KeyCounters hold, per scan code, the turns the key has been down.
inline bool KeyPressed(const GameState& game, int scanCode) {
  return game.KeyCounters[static_cast<size_t>(scanCode)] == 1;
}
inline bool KeyHeld(const GameState& game, int scanCode) {
  return game.KeyCounters[static_cast<size_t>(scanCode)] >= 1;
}
