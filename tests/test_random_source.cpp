// The random source: its draws, and its state as text.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "platform/internal/twister.h"
#include "platform/random_state.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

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

// A state's canonical text names exactly the states that draw the same
// numbers: the first word's low bits once it was drawn, and the spelling of
// the numbers, make no other text; a bit that is read does.
TEST(Random, StatesThatDrawTheSameNumbersShareOneCanonicalText) {
  platform::Twister drawn(11);
  for (int i = 0; i < 700; ++i) drawn();  // into the second batch: the first word is behind
  const std::string text = drawn.Text();
  const size_t firstSpace = text.find(' ');
  std::string lowBits = text;
  lowBits.replace(0, firstSpace, std::to_string(std::stoul(text.substr(0, firstSpace)) ^ 0x1234567u));
  const std::string padded = "000" + text;
  for (const std::string& other : {lowBits, padded}) {
    platform::Twister a, b;
    ASSERT_TRUE(a.SetText(text));
    ASSERT_TRUE(b.SetText(other));
    EXPECT_EQ(a.CanonicalText(), b.CanonicalText());
    EXPECT_EQ(CanonicalRandomSourceState(other), a.CanonicalText());
    for (int i = 0; i < 2 * 624; ++i) ASSERT_EQ(a(), b()) << i;
  }
  // Before the first word is drawn all of it counts.
  const std::string fresh = platform::Twister(11).Text();
  const size_t freshSpace = fresh.find(' ');
  std::string freshLowBits = fresh;
  freshLowBits.replace(0, freshSpace, std::to_string(std::stoul(fresh.substr(0, freshSpace)) ^ 1u));
  freshLowBits.replace(freshLowBits.rfind(' ') + 1, std::string::npos, "0");
  std::string freshAtZero = fresh;
  freshAtZero.replace(freshAtZero.rfind(' ') + 1, std::string::npos, "0");
  EXPECT_NE(CanonicalRandomSourceState(freshAtZero), CanonicalRandomSourceState(freshLowBits));
  EXPECT_EQ(CanonicalRandomSourceState("not a state"), "");
}

}  // namespace
