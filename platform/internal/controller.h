// What the player holds: keys and game controllers feed one table of the
// game's scan codes. A controller plays like the keyboard: the d-pad and the
// left stick are the cursor keys, A is Enter and Space, Start is Enter, X is R
// and Y is Q. The window backend owns one InputState and feeds it SDL's
// events; the game reads the table once a frame.
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace platform {

// Controller buttons and axes, numbered as SDL's game controller API numbers
// them (checked where SDL is included).
enum PadButton : int {
  PadA = 0,
  PadB = 1,
  PadX = 2,
  PadY = 3,
  PadBack = 4,
  PadGuide = 5,
  PadStart = 6,
  PadLeftStick = 7,
  PadRightStick = 8,
  PadLeftShoulder = 9,
  PadRightShoulder = 10,
  PadDpadUp = 11,
  PadDpadDown = 12,
  PadDpadLeft = 13,
  PadDpadRight = 14,
  PadButtonCount = 21,
};
enum PadAxis : int { PadLeftX = 0, PadLeftY = 1, PadRightX = 2, PadRightY = 3 };

// The scan codes a controller button holds: none, one or two (0 fills the rest).
std::array<int, 2> ScanCodesOfPadButton(int button);
// The scan code of a stick direction (-1 left/up, +1 right/down), 0 for none.
int ScanCodeOfStick(int axis, int direction);
// A stick axis as a direction, with hysteresis so that a stick resting near
// the threshold does not flicker: a direction starts at half deflection and
// lasts until the stick is back under a third.
int StickDirection(int previousDirection, int axisValue);

class InputState {
 public:
  // Keyboard, in the game's scan codes (0: a key the game has no code for).
  void KeyDown(int scanCode);
  void KeyUp(int scanCode);
  // Controllers, told apart by SDL's instance id.
  void PadButtonChanged(int pad, int button, bool down);
  void PadAxisMoved(int pad, int axis, int value);
  void PadRemoved(int pad);
  // Something that counts as input for the wait but holds no key (a mouse click).
  void NotePress() { pressed_ = true; }
  // Focus lost: releases while away are never seen, so nothing stays held.
  void ReleaseAll();

  // The game's key table: held, or pressed and released since the last read.
  void Read(std::uint8_t state[256]);
  // For the wait at a stage clear: whether anything is held, and whether
  // anything was pressed since the last call.
  bool AnythingHeld() const;
  bool TakePressed();

 private:
  struct Pad {
    std::uint32_t buttons = 0;
    std::array<int, 2> stick{};  // direction of the left stick's x and y
  };
  void Latch(int scanCode);

  std::array<std::uint8_t, 256> keys_{};
  std::array<std::uint8_t, 256> latched_{};
  std::map<int, Pad> pads_;
  bool pressed_ = false;
};

}  // namespace platform
