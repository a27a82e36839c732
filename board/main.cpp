// talvera-board: the world board's program. For now it checks one replay as
// the board would before ranking it:
//   talvera-board check FILE [--name NAME]
// prints the run's id and its verdict, and exits with 0 when the run would be
// ranked, 1 when it would be rejected (the reason on the last line), 2 when
// it was called wrongly.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "board/replay_check.h"
#include "board/run_check.h"
#include "platform/file_bytes.h"

namespace {

constexpr const char* Usage = "usage: talvera-board check FILE [--name NAME]\n";

int Check(const std::string& path, const char* name) {
  if (name != nullptr && !board::IsBoardName(name)) {
    std::printf("rejected: the name must be 1 to 9 characters of the game's name alphabet\n");
    return 1;
  }
  const auto bytes = platform::ReadFileBytes(path.c_str(), static_cast<long>(board::MostReplayBytes));
  if (!bytes) {
    std::fprintf(stderr, "talvera-board: cannot read %s (missing, not a regular file, or over %zu bytes)\n",
                 path.c_str(), board::MostReplayBytes);
    return 2;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::printf("run %s\n", board::RunId(text).c_str());
  const board::Admission admission = board::Admit(text);
  if (!admission.replay) {
    const std::string detail = admission.detail.empty() ? "" : " (" + admission.detail + ")";
    std::printf("rejected: %s%s\n", std::string(board::RejectionText(admission.rejection)).c_str(), detail.c_str());
    return 1;
  }
  const ReplayClaim& claim = admission.replay->claim;
  std::printf("claim score %d stage %d retries %d frames %d\n", claim.score, claim.stage, claim.retries,
              admission.replay->frames);
  const board::Verdict verdict = board::CheckInChild(*admission.replay, board::CheckLimits{});
  if (verdict.rejection != board::Rejection::None) {
    std::printf("rejected: %s\n", std::string(board::RejectionText(verdict.rejection)).c_str());
    return 1;
  }
  std::printf("verified: score %d stage %d retries %d\n", verdict.reached.score, verdict.reached.stage,
              verdict.reached.retries);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2], nullptr);
  if (argc == 5 && std::strcmp(argv[1], "check") == 0 && std::strcmp(argv[3], "--name") == 0) {
    return Check(argv[2], argv[4]);
  }
  std::fputs(Usage, argc == 2 && (std::strcmp(argv[1], "--help") == 0) ? stdout : stderr);
  return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
}
