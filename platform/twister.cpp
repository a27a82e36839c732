#include "platform/internal/twister.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

constexpr size_t Shift = 397;
constexpr std::uint32_t Matrix = 0x9908b0dfu;
constexpr std::uint32_t Upper = 0x80000000u;
constexpr std::uint32_t Lower = 0x7fffffffu;

std::uint32_t Mixed(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
  const std::uint32_t y = (upper & Upper) | (lower & Lower);
  return far ^ (y >> 1) ^ ((y & 1u) != 0 ? Matrix : 0u);
}

}  // namespace

void Twister::Seed(std::uint32_t seed) {
  words_[0] = seed;
  for (size_t i = 1; i < Words; ++i) {
    words_[i] = 1812433253u * (words_[i - 1] ^ (words_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  position_ = Words;
}

void Twister::Twist() {
  for (size_t i = 0; i < Words; ++i) {
    words_[i] = Mixed(words_[i], words_[(i + 1) % Words], words_[(i + Shift) % Words]);
  }
  position_ = 0;
}

std::uint32_t Twister::operator()() {
  if (position_ >= Words) Twist();
  std::uint32_t y = words_[position_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  return y ^ (y >> 18);
}

std::string Twister::Text() const {
  std::string text;
  for (std::uint32_t word : words_) text += std::to_string(word) + ' ';
  return text + std::to_string(position_);
}

std::string Twister::CanonicalText() const {
  Twister canonical = *this;
  if (canonical.position_ >= 1) canonical.words_[0] &= Upper;
  return canonical.Text();
}

bool Twister::SetText(std::string_view text) {
  std::array<std::uint32_t, Words> words{};
  size_t position = 0;
  size_t fields = 0;
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
    if (end == at || error != std::errc() || stop != text.data() + end) return false;
    if (value > (fields < Words ? 0xFFFFFFFFull : Words)) return false;
    if (fields < Words) {
      words[fields] = static_cast<std::uint32_t>(value);
    } else if (fields == Words) {
      position = static_cast<size_t>(value);
    } else {
      return false;
    }
    ++fields;
    at = end + 1;
  }
  if (fields != Words + 1) return false;
  // Only the upper bit of the first word and the other words enter the
  // recurrence; with all of those zero it yields nothing but zeros (after at
  // most the one output the first word's low bits give), and a draw that waits
  // for a number in a range would wait for ever.
  if ((words[0] & Upper) == 0 && std::all_of(words.begin() + 1, words.end(), [](std::uint32_t w) { return w == 0; })) {
    return false;
  }
  words_ = words;
  position_ = position;
  return true;
}

}  // namespace platform
