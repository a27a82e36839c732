// What both stores share: the run a submission makes, and how a kept hash
// is compared.
#include "board/store.h"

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
    run.score = replay.claim.score;
    run.stage = replay.claim.stage;
    run.retries = replay.claim.retries;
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

}  // namespace board
