// The game's random source: the 32-bit Mersenne twister (the numbers of
// std::mt19937, draw for draw) with a state this game writes and reads itself.
// The standard libraries write std::mt19937 in different forms (GNU's adds the
// position within the words, LLVM's on the web rotates it away), so a replay
// kept on one system would not load on another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Twister {
 public:
  static constexpr size_t Words = 624;

  explicit Twister(std::uint32_t seed = 5489u) { Seed(seed); }
  void Seed(std::uint32_t seed);
  std::uint32_t operator()();

  // The 624 words and the position within them, in decimal, one space apart:
  // the form GNU's library gives std::mt19937, so that files written before
  // this class existed still load.
  std::string Text() const;
  // Takes a text Text() can give; false, and nothing changed, for any other
  // (a word above 32 bits, a position past the end, stray bytes, or a state
  // whose bits that the recurrence reads are all zero: the generator never
  // leaves it, and no seed reaches it).
  bool SetText(std::string_view text);
  // The same state with every bit that no draw can ever read set to zero: the
  // low 31 bits of the first word once it has been drawn (the next twist reads
  // only its top bit). Two states with one canonical text draw the same numbers
  // for ever.
  std::string CanonicalText() const;

 private:
  void Twist();
  std::array<std::uint32_t, Words> words_{};
  size_t position_ = Words;
};

}  // namespace platform
