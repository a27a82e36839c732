/*
 * Reads bounded whole numbers from a query's values and writes milliseconds since the epoch as a
 * UTC date and time, to the second.
 */
#include "board/request_text.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace board {

std::optional<std::int64_t> Number(std::string_view query, std::string_view key, std::int64_t fallback,
                                   std::int64_t lowest, std::int64_t highest) {
  const auto text = QueryValue(query, key);
  if (!text) return fallback;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The number must fill the whole value and lie within the bounds: "12x" stops early and "500"
  // with highest 100 is too large, so both give nothing rather than the fallback.
  if (error != std::errc() || end != text->data() + text->size() || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

std::string Date(std::int64_t milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace board
