// Keyboard translation and the random source.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "platform/internal/controller.h"
#include "platform/internal/keyboard.h"
#include "platform/internal/twister.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

TEST(Keyboard, SdlScancodesMapToTheGamesScanCodes) {
  // SDL scancodes are the USB usage numbers.
  struct Case {
    int sdl;
    int expected;
    const char* key;
  };
  const Case cases[] = {
      {82, 0xC8, "up"},         {81, 0xD0, "down"},       {80, 0xCB, "left"},      {79, 0xCD, "right"},
      {40, 0x1C, "enter"},      {44, 0x39, "space"},      {20, 0x10, "q"},         {21, 0x13, "r"},
      {96, 0x48, "keypad 8"},   {90, 0x50, "keypad 2"},   {92, 0x4B, "keypad 4"},  {94, 0x4D, "keypad 6"},
      {88, 0x9C, "keypad enter"}, {57, 0x3A, "caps lock"}, {0, 0, "unknown"},      {-3, 0, "negative"},
      {100000, 0, "out of range"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ScanCodeOfSdl(c.sdl), c.expected) << c.key;
}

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
    input.KeyDown(code);
    EXPECT_EQ(input.TakePressed(), c.counts) << c.key;
    EXPECT_EQ(input.AnythingHeld(), c.counts && code != 0) << c.key;
  }
}

TEST(Random, DrawsTheHighWordOfTheProductWithASeededTwister) {
  ScratchFolder folder;
  HeadlessMedia media(1234);
  std::mt19937 reference(1234);
  for (int n : {0, 1, 71, 230, 1000000, 2147483646}) {
    const std::uint64_t r = reference();
    EXPECT_EQ(RandomUpTo(n), static_cast<int>((r * (static_cast<std::uint64_t>(n) + 1)) >> 32)) << n;
  }
  for (int i = 0; i < 2000; ++i) {
    const int value = RandomUpTo(230);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 230);
  }
}

TEST(Random, TheTwisterDrawsWhatTheStandardEngineDrawsAndKeepsItsPlaceInText) {
  for (std::uint32_t seed : {0u, 1u, 4u, 5489u, 0xFFFFFFFFu}) {
    platform::Twister twister(seed);
    std::mt19937 reference(seed);
    // Across three twists, with a restore from text at every position kind:
    // before the first draw, inside a batch, at its very end.
    for (int draw = 0; draw < 3 * 624 + 5; ++draw) {
      if (draw == 0 || draw == 300 || draw == 624) {
        platform::Twister restored(7);
        ASSERT_TRUE(restored.SetText(twister.Text())) << seed;
        twister = restored;
      }
      ASSERT_EQ(twister(), reference()) << "seed " << seed << " draw " << draw;
    }
  }
  std::mt19937 standard;
  platform::Twister twister;
  standard.discard(9999);
  for (int i = 0; i < 9999; ++i) twister();
  EXPECT_EQ(twister(), 4123659995u);  // the standard's own check value
  EXPECT_EQ(standard(), 4123659995u);
#ifdef __GLIBCXX__
  // Replays written before the twister hold GNU's text of std::mt19937.
  std::ostringstream gnu;
  gnu << standard;
  EXPECT_EQ(twister.Text(), gnu.str());
#endif
}

TEST(Random, TheTwisterRefusesTextItCouldNotHaveWritten) {
  const std::string good = platform::Twister(3).Text();
  const std::string words = good.substr(0, good.rfind(' '));
  // A state of one word FIRST and 623 words REST, at position 0.
  const auto state = [](const std::string& first, const std::string& rest) {
    std::string text = first;
    for (int i = 1; i < 624; ++i) text += " " + rest;
    return text + " 0";
  };
  const std::string zeros = state("0", "0");
  // The recurrence never reads the low 31 bits of the first word: from these
  // states every draw after the first is 0, at every position.
  const std::string bad[] = {"", words, words + " 625", words + " 1 2", good + " ", " " + good,
                             "4294967296" + good.substr(good.find(' ')), words + " -1", words + " 0x1",
                             zeros, zeros.substr(0, zeros.size() - 1) + "624", state("2147483647", "0")};
  for (const std::string& text : bad) {
    platform::Twister twister(9);
    const std::string before = twister.Text();
    EXPECT_FALSE(twister.SetText(text)) << text.substr(0, 40);
    EXPECT_EQ(twister.Text(), before);
  }
  platform::Twister twister(9);
  EXPECT_TRUE(twister.SetText(words + " 0"));
  // One bit the recurrence reads is enough: the state is on the generator's cycle.
  EXPECT_TRUE(twister.SetText(state("2147483648", "0")));
  std::string lastWordOnly = state("0", "0");
  lastWordOnly.replace(lastWordOnly.size() - 3, 1, "1");
  EXPECT_TRUE(twister.SetText(lastWordOnly));
  EXPECT_EQ(twister.Text(), lastWordOnly);
}

}  // namespace
