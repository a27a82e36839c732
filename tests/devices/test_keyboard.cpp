// The keyboard's translation from SDL's scancodes to the game's scan codes.
#include <gtest/gtest.h>

#include "platform/internal/controller.h"
#include "platform/internal/keyboard.h"

namespace {

// Each case checks one SDL scancode against the game's code. The last three show that zero, a
// negative number and a number far past any key all come back as 0 rather than failing, so a
// caller can treat 0 as "no key".
TEST(Keyboard, SdlScancodesMapToTheGamesScanCodes) {
  // SDL scancodes are the USB usage numbers.
  struct Case {
    int sdl;
    int expected;
    const char* key;
  };
  // The keypad arrows get codes of their own, distinct from the cursor keys: keypad 8 gives 0x48
  // while up gives 0xC8. The game can therefore tell the two apart.
  const Case cases[] = {
      {82, 0xC8, "up"},         {81, 0xD0, "down"},       {80, 0xCB, "left"},      {79, 0xCD, "right"},
      {40, 0x1C, "enter"},      {44, 0x39, "space"},      {20, 0x10, "q"},         {21, 0x13, "r"},
      {96, 0x48, "keypad 8"},   {90, 0x50, "keypad 2"},   {92, 0x4B, "keypad 4"},  {94, 0x4D, "keypad 6"},
      {88, 0x9C, "keypad enter"}, {57, 0x3A, "caps lock"}, {0, 0, "unknown"},      {-3, 0, "negative"},
      {100000, 0, "out of range"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ScanCodeOfSdl(c.sdl), c.expected) << c.key;
}

// Every input-method key folds into one of two codes, Kana or Kanji. Pressing one of them, or caps
// lock, leaves TakePressed false. Any other key makes it true, even one that translates to 0.
TEST(Keyboard, InputMethodKeysNeverCountForTheWaitAndOtherKeysAlwaysDo) {
  constexpr int Kana = 0x70, Kanji = 0x94;
  struct Case {
    int sdl;
    int expected;
    bool counts;  // as "any input" for the wait at a stage clear
    const char* key;
  };
  const Case cases[] = {
      {136, Kana, false, "Katakana/Hiragana (INTERNATIONAL2)"},
      {146, Kana, false, "Katakana (LANG3)"},
      {147, Kana, false, "Hiragana (LANG4)"},
      {144, Kana, false, "Kana of Apple keyboards, Hangul (LANG1)"},
      {138, Kanji, false, "Henkan (INTERNATIONAL4)"},
      {139, Kanji, false, "Muhenkan (INTERNATIONAL5)"},
      {148, Kanji, false, "Zenkaku/Hankaku (LANG5)"},
      {145, Kanji, false, "Eisu of Apple keyboards, Hanja (LANG2)"},
      {57, 0x3A, false, "caps lock"},
      {135, 0x73, true, "Ro (INTERNATIONAL1)"},
      {137, 0x7D, true, "Yen (INTERNATIONAL3)"},
      {53, 0x29, true, "grave"},
      {44, 0x39, true, "space"},
      {104, 0, true, "F13, which has no code"},
      {140, 0, true, "INTERNATIONAL6, which has no code"},
      {149, 0, true, "LANG6, which has no code"},
      {257, 0, true, "mode switch, which has no code"},
  };
  for (const Case& c : cases) {
    const int code = platform::ScanCodeOfSdl(c.sdl);
    EXPECT_EQ(code, c.expected) << c.key;
    platform::InputState input;
    // KeyDown is given the translated code, not the SDL scancode, so whether a key counts is
    // decided by its code alone.
    input.KeyDown(code);
    EXPECT_EQ(input.TakePressed(), c.counts) << c.key;
    // A key with code 0, such as F13, counts as a press but holds nothing, so TakePressed is true
    // while AnythingHeld is false.
    EXPECT_EQ(input.AnythingHeld(), c.counts && code != 0) << c.key;
  }
}

}  // namespace
