#include "platform/internal/controller.h"

#include <SDL.h>

#include <cstdlib>

namespace platform {
namespace {

constexpr bool Same(int ours, int sdls) { return ours == sdls; }
static_assert(Same(PadA, SDL_CONTROLLER_BUTTON_A) && Same(PadX, SDL_CONTROLLER_BUTTON_X) &&
              Same(PadY, SDL_CONTROLLER_BUTTON_Y) && Same(PadStart, SDL_CONTROLLER_BUTTON_START) &&
              Same(PadDpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP) && Same(PadDpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
              Same(PadButtonCount, SDL_CONTROLLER_BUTTON_MAX));
static_assert(Same(PadLeftX, SDL_CONTROLLER_AXIS_LEFTX) && Same(PadLeftY, SDL_CONTROLLER_AXIS_LEFTY));

constexpr int Enter = 0x1C, Space = 0x39, KeyQ = 0x10, KeyR = 0x13;
constexpr int Up = 0xC8, Down = 0xD0, Left = 0xCB, Right = 0xCD;

struct ButtonCodes {
  int button;
  std::array<int, 2> codes;
};
constexpr ButtonCodes ButtonTable[] = {
    {PadDpadUp, {Up, 0}},       {PadDpadDown, {Down, 0}}, {PadDpadLeft, {Left, 0}},
    {PadDpadRight, {Right, 0}}, {PadA, {Enter, Space}},   {PadStart, {Enter, 0}},
    {PadX, {KeyR, 0}},          {PadY, {KeyQ, 0}},
};

constexpr int StickPress = 16384;    // half deflection
constexpr int StickRelease = 10923;  // a third

// Keys that never count as "any input" for the wait at a stage clear: Caps
// Lock, Kana and Kanji (every input-method key of the keyboard is one of the two).
bool IgnoredByWait(int scanCode) { return scanCode == 0x3A || scanCode == 0x70 || scanCode == 0x94; }

}  // namespace

std::array<int, 2> ScanCodesOfPadButton(int button) {
  for (const ButtonCodes& entry : ButtonTable) {
    if (entry.button == button) return entry.codes;
  }
  return {0, 0};
}

int ScanCodeOfStick(int axis, int direction) {
  if (direction == 0) return 0;
  if (axis == PadLeftX) return direction < 0 ? Left : Right;
  if (axis == PadLeftY) return direction < 0 ? Up : Down;
  return 0;
}

int StickDirection(int previousDirection, int axisValue) {
  const int sign = axisValue < 0 ? -1 : 1;
  const int size = std::abs(axisValue);
  if (previousDirection != 0 && sign == previousDirection && size >= StickRelease) return previousDirection;
  return size >= StickPress ? sign : 0;
}

void InputState::Latch(int scanCode) {
  if (scanCode <= 0 || scanCode > 255) return;
  latched_[static_cast<size_t>(scanCode)] = 1;
}

void InputState::KeyDown(int scanCode) {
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
  if (now != 0 && now != direction) {
    pressed_ = true;
    Latch(ScanCodeOfStick(axis, now));
  }
  direction = now;
}

void InputState::PadRemoved(int pad) { pads_.erase(pad); }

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
  latched_.fill(0);
}

bool InputState::AnythingHeld() const {
  for (int k = 1; k < 256; ++k) {
    if (keys_[static_cast<size_t>(k)] != 0 && !IgnoredByWait(k)) return true;
  }
  for (const auto& [id, pad] : pads_) {
    if (pad.buttons != 0 || pad.stick[0] != 0 || pad.stick[1] != 0) return true;
  }
  return false;
}

bool InputState::TakePressed() {
  const bool was = pressed_;
  pressed_ = false;
  return was;
}

}  // namespace platform
