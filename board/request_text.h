// Reading what a request carries (percent escapes, a query's values, a
// run's id) and writing dates, for the API and the pages alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board {

// %XX decoded (and '+' as a blank in a query); nothing for a broken escape.
std::optional<std::string> PercentDecoded(std::string_view text, bool query);
// The value of `key` in a query string, decoded.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);
// A whole number from `lowest` to `highest`, or `fallback` when absent;
// nothing when it is there and not such a number.
std::optional<std::int64_t> Number(std::string_view query, std::string_view key, std::int64_t fallback,
                                   std::int64_t lowest, std::int64_t highest);
// `text` with everything but letters, digits and "-._~" as %XX, for a path.
std::string PercentEncoded(std::string_view text);
// 64 lower-case hex digits, as RunId writes them.
bool IsRunId(std::string_view id);
// "2026-12-14T10:22:19Z".
std::string Date(std::int64_t milliseconds);

}  // namespace board
