// What an address carries, as the board's API writes and reads it: percent
// escapes, a query's values, a run's id. The game reads and writes them to
// reach a board; the board, to answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// %XX decoded (and '+' as a blank in a query); nothing for a broken escape.
std::optional<std::string> PercentDecoded(std::string_view text, bool query);
// The value of `key` in a query string, decoded.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);
// `text` with everything but letters, digits and "-._~" as %XX, for a path.
std::string PercentEncoded(std::string_view text);
// 64 lower-case hex digits, as a board writes a run's id.
bool IsRunId(std::string_view id);
