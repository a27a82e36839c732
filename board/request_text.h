// Reading a query's numbers and writing dates, for the API and the pages
// alike; the escapes, a query's values and a run's id are the game's too
// (shell/address_text.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/address_text.h"

namespace board {

// A whole number from `lowest` to `highest`, or `fallback` when absent;
// nothing when it is there and not such a number.
std::optional<std::int64_t> Number(std::string_view query, std::string_view key, std::int64_t fallback,
                                   std::int64_t lowest, std::int64_t highest);
// "2026-12-14T10:22:19Z".
std::string Date(std::int64_t milliseconds);

}  // namespace board
