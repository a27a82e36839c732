/*
 * Turns keyboard events, pad buttons and the left stick into one 256-entry key state that the game
 * reads, with each pad input standing for keyboard keys. InputState keeps the held keys, a button
 * mask and stick direction per pad, and a latch per key so a press made and released between two
 * Read calls still shows in the next one. Read merges all of these and then clears the latches. A
 * separate pressed_ flag records new input for the stage-clear wait and is consumed by
 * TakePressed, while AnythingHeld tells whether anything is still down.
 */
#include "platform/internal/controller.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/internal/keyboard.h"

namespace platform {
namespace {

constexpr bool Same(int ours, int sdls) { return ours == sdls; }
// Each pad enum checked here must equal SDL's number for it, so a button or axis numbered as SDL
// numbers it selects the same bit or stick slot here.
static_assert(Same(PadA, SDL_CONTROLLER_BUTTON_A) && Same(PadX, SDL_CONTROLLER_BUTTON_X) &&
              Same(PadY, SDL_CONTROLLER_BUTTON_Y) && Same(PadStart, SDL_CONTROLLER_BUTTON_START) &&
              Same(PadDpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP) && Same(PadDpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
              Same(PadButtonCount, SDL_CONTROLLER_BUTTON_MAX));
static_assert(Same(PadLeftX, SDL_CONTROLLER_AXIS_LEFTX) && Same(PadLeftY, SDL_CONTROLLER_AXIS_LEFTY));

// A pad's button or stick stands for a key of the keyboard, named here as SDL
// names it and turned into the game's scan code by the keyboard's own table.
struct ButtonKeys {
  int button;
  std::array<SDL_Scancode, 2> keys;
};
// A key left out of an entry's pair is zero-initialized; Latch and Read skip any code of zero, so
// a one-key entry adds one key only, while PadA stands for two at once.
constexpr ButtonKeys ButtonTable[] = {
    {PadDpadUp, {SDL_SCANCODE_UP}},       {PadDpadDown, {SDL_SCANCODE_DOWN}},
    {PadDpadLeft, {SDL_SCANCODE_LEFT}},   {PadDpadRight, {SDL_SCANCODE_RIGHT}},
    {PadA, {SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE}}, {PadStart, {SDL_SCANCODE_RETURN}},
    {PadX, {SDL_SCANCODE_R}},             {PadY, {SDL_SCANCODE_Q}},
};

constexpr int StickPress = 16384;    // half deflection
constexpr int StickRelease = 10923;  // a third

// Keys that never count as "any input" for the wait at a stage clear: Caps
// Lock, Kana and Kanji (every input-method key of the keyboard is one of the two).
bool IgnoredByWait(int scanCode) { return scanCode == 0x3A || scanCode == 0x70 || scanCode == 0x94; }

}  // namespace

std::array<int, 2> ScanCodesOfPadButton(int button) {
  for (const ButtonKeys& entry : ButtonTable) {
    if (entry.button == button) return {ScanCodeOfSdl(entry.keys[0]), ScanCodeOfSdl(entry.keys[1])};
  }
  return {0, 0};
}

int ScanCodeOfStick(int axis, int direction) {
  if (direction == 0) return 0;
  if (axis == PadLeftX) return ScanCodeOfSdl(direction < 0 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT);
  if (axis == PadLeftY) return ScanCodeOfSdl(direction < 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN);
  return 0;
}

// Hysteresis: a held direction lasts until the deflection drops under StickRelease, and a new one
// needs StickPress. Example: -20000 gives -1, then -12000 keeps -1 (12000 ≥ 10923), then -9000
// gives 0, then 12000 from rest gives 0 (under 16384).
int StickDirection(int previousDirection, int axisValue) {
  const int sign = axisValue < 0 ? -1 : 1;
  const int size = std::abs(axisValue);
  if (previousDirection != 0 && sign == previousDirection && size >= StickRelease) return previousDirection;
  return size >= StickPress ? sign : 0;
}

void InputState::Latch(int scanCode) {
  // Codes outside 1..255 are dropped, so the zero of an unmapped button or stick is never latched.
  if (scanCode <= 0 || scanCode > 255) return;
  latched_[static_cast<size_t>(scanCode)] = 1;
}

void InputState::KeyDown(int scanCode) {
  // pressed_ is set before the range check, so even an out-of-range code wakes the wait unless it
  // is an ignored key.
  if (!IgnoredByWait(scanCode)) pressed_ = true;
  if (scanCode <= 0 || scanCode > 255) return;
  keys_[static_cast<size_t>(scanCode)] = 1;
  Latch(scanCode);
}

void InputState::KeyUp(int scanCode) {
  if (scanCode > 0 && scanCode <= 255) keys_[static_cast<size_t>(scanCode)] = 0;
}

void InputState::PadButtonChanged(int pad, int button, bool down) {
  if (button < 0 || button >= PadButtonCount) return;
  Pad& state = pads_[pad];
  const std::uint32_t bit = 1u << button;
  // A release only clears the bit: it neither wakes the wait nor latches a key.
  if (!down) {
    state.buttons &= ~bit;
    return;
  }
  state.buttons |= bit;
  pressed_ = true;  // every button counts for the wait, mapped or not
  for (int code : ScanCodesOfPadButton(button)) Latch(code);
}

void InputState::PadAxisMoved(int pad, int axis, int value) {
  if (axis != PadLeftX && axis != PadLeftY) return;
  int& direction = pads_[pad].stick[static_cast<size_t>(axis)];
  const int now = StickDirection(direction, value);
  // Only a change to a new direction counts as a press, a flip straight from -1 to 1 included; a
  // steady deflection latches nothing more.
  if (now != 0 && now != direction) {
    pressed_ = true;
    Latch(ScanCodeOfStick(axis, now));
  }
  direction = now;
}

void InputState::PadRemoved(int pad) { pads_.erase(pad); }

// Pads stay known with buttons up and sticks centred; pressed_ is left as it was.
void InputState::ReleaseAll() {
  keys_.fill(0);
  latched_.fill(0);
  for (auto& [id, pad] : pads_) pad = Pad{};
}

void InputState::Read(std::uint8_t state[256]) {
  std::array<std::uint8_t, 256> held = keys_;
  for (const auto& [id, pad] : pads_) {
    for (int button = 0; button < PadButtonCount; ++button) {
      if ((pad.buttons & (1u << button)) == 0) continue;
      for (int code : ScanCodesOfPadButton(button)) {
        if (code != 0) held[static_cast<size_t>(code)] = 1;
      }
    }
    for (int axis : {PadLeftX, PadLeftY}) {
      const int code = ScanCodeOfStick(axis, pad.stick[static_cast<size_t>(axis)]);
      if (code != 0) held[static_cast<size_t>(code)] = 1;
    }
  }
  for (size_t k = 0; k < 256; ++k) state[k] = (held[k] | latched_[k]) != 0 ? 1 : 0;
  // Latches last one Read, so a tap is seen by the next Read and not again unless still held.
  latched_.fill(0);
}

bool InputState::AnythingHeld() const {
  // Starts at 1 because code 0 is never stored.
  for (int k = 1; k < 256; ++k) {
    if (keys_[static_cast<size_t>(k)] != 0 && !IgnoredByWait(k)) return true;
  }
  for (const auto& [id, pad] : pads_) {
    if (pad.buttons != 0 || pad.stick[0] != 0 || pad.stick[1] != 0) return true;
  }
  return false;
}

// Reading clears the flag, so a press reported here is not reported by the next call.
bool InputState::TakePressed() {
  const bool was = pressed_;
  pressed_ = false;
  return was;
}

}  // namespace platform
