// What both stores share: the run a submission makes, how a kept hash is
// compared, and a place on the board as a page's link carries it.
#include "board/store.h"

#include <charconv>

namespace board {

std::string_view StatusText(RunStatus status) {
  switch (status) {
    case RunStatus::Queued: return "queued";
    case RunStatus::Verified: return "verified";
    case RunStatus::Rejected: return "rejected";
  }
  return "queued";
}

RunRecord RunOfSubmission(const Submission& submission) {
  RunRecord run;
  const bool playable = submission.admission.replay.has_value();
  run.id = submission.id;
  run.name = submission.name;
  run.status = playable ? RunStatus::Queued : RunStatus::Rejected;
  run.reason = playable ? "" : std::string(RejectionText(submission.admission.rejection));
  if (playable) {
    const ::Replay& replay = *submission.admission.replay;
    run.claim = replay.claim;
    run.frames = replay.frames;
  }
  run.submitted = submission.now;
  return run;
}

bool SameSecretHash(const std::string& kept, const std::string& given) {
  if (kept.size() != given.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < kept.size(); ++i) difference |= static_cast<unsigned char>(kept[i] ^ given[i]);
  return difference == 0;
}

std::int64_t DayOf(std::int64_t milliseconds) {
  constexpr std::int64_t Day = 86'400'000;
  return milliseconds >= 0 ? milliseconds / Day : -((-milliseconds + Day - 1) / Day);
}

// 1970-01-01 was a Thursday: weeks from Monday start three days before it.
std::int64_t WeekOf(std::int64_t milliseconds) {
  const std::int64_t day = DayOf(milliseconds) + 3;
  return day >= 0 ? day / 7 : -((-day + 6) / 7);
}

std::string BoardKeyText(const BoardKey& key) {
  return std::to_string(key.value) + "." + std::to_string(key.retries) + "." + std::to_string(key.submitted) + "." +
         key.runId;
}

namespace {

template <typename Number>
bool Field(std::string_view& text, Number& value) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + dot, value);
  if (error != std::errc() || end != text.data() + dot || dot == 0) return false;
  text.remove_prefix(dot + 1);
  return true;
}

}  // namespace

std::optional<BoardKey> BoardKeyOf(std::string_view text) {
  BoardKey key;
  if (!Field(text, key.value) || !Field(text, key.retries) || !Field(text, key.submitted)) return std::nullopt;
  // An id as the board writes them: lower-case hex, no longer than a hash.
  if (text.empty() || text.size() > 64 || text.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return std::nullopt;
  }
  key.runId = std::string(text);
  return key;
}

std::int64_t RejectedCutoff(std::int64_t now, std::int64_t days) { return now - days * 24 * 3'600'000; }

}  // namespace board
