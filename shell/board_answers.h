// What the world board answers, read: its answers are JSON objects, and the
// game needs a few of their top-level members (a run's "id" and "status", a
// name's "key" and "place", an "error" or a "reason"). Nested members are
// passed over, not confused with these; anything that is no such object
// gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A top-level string member, unescaped (a character beyond ASCII as '?').
std::optional<std::string> AnswerText(std::string_view json, std::string_view member);
// A top-level whole-number member.
std::optional<long long> AnswerNumber(std::string_view json, std::string_view member);
