#include "board/replay_check.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/inspect.h"
#include "platform/platform_options.h"
#include "shell/frame_loop.h"
#include "shell/replay.h"
#include "shell/startup.h"

namespace board {

void StartRulesOnly(GameState& game) {
  MediaOptions options{MediaBackend::Headless, false, 1};
  options.rulesOnly = true;
  SetMediaOptions(options);
  StartUp(game);
  PresentFrame();
}

Verdict PlayAgain(const Replay& replay) {
  auto game = std::make_unique<GameState>();
  StartRulesOnly(*game);
  StartReplay(*game, replay, ReplayView::Headless);
  for (std::int32_t frame = 0; frame < replay.frames && RunTurn(*game); ++frame) {
    // The sound calls are kept for a trace, which no check writes.
    if (frame % 1024 == 0) TakeSoundCalls();
  }
  ReplayProgramEnds(*game);
  if (!game->Quit) EndMedia();
  TakeSoundCalls();
  const ReplayCheck check = CheckReplay(*game);
  return Verdict{check.matches ? Rejection::None : Rejection::ClaimNotReached, check.reached};
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceLimited = false;  // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSpaceLimited = false;
#else
constexpr bool AddressSpaceLimited = true;
#endif
#else
constexpr bool AddressSpaceLimited = true;
#endif

[[noreturn]] void RunChild(const Replay& replay, const CheckLimits& limits, const std::string& folder, int out) {
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1};
  const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0) ::_exit(3);
  if (AddressSpaceLimited && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(3);
  if (::chdir(folder.c_str()) != 0) ::_exit(3);
  const Verdict verdict = PlayAgain(replay);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%d %d %d %d\n", static_cast<int>(verdict.rejection),
                                   verdict.reached.score, verdict.reached.stage, verdict.reached.retries);
  const bool written = length > 0 && ::write(out, line, static_cast<size_t>(length)) == length;
  ::_exit(written ? 0 : 3);
}

// What the child wrote, or nothing when it wrote no whole line.
std::string ReadAll(int in) {
  std::string text;
  std::array<char, 128> buffer{};
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (text.size() < 1024) text.append(buffer.data(), static_cast<size_t>(got));
  }
  return text;
}

Verdict FromChild(const std::string& text, int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // RLIMIT_CPU: SIGXCPU at the soft limit, SIGKILL at the hard one.
    return Verdict{signal == SIGXCPU || signal == SIGKILL ? Rejection::TooLong : Rejection::CheckFailed, {}};
  }
  int rejection = 0;
  Verdict verdict;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%d %d %d %d", &rejection, &verdict.reached.score, &verdict.reached.stage,
                  &verdict.reached.retries) != 4 ||
      (rejection != static_cast<int>(Rejection::None) && rejection != static_cast<int>(Rejection::ClaimNotReached))) {
    return Verdict{Rejection::CheckFailed, {}};
  }
  verdict.rejection = static_cast<Rejection>(rejection);
  return verdict;
}

}  // namespace

Verdict CheckInChild(const Replay& replay, const CheckLimits& limits) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  std::string folder = (error ? std::filesystem::path("/tmp") : temporary) / "talvera-check-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return Verdict{Rejection::CheckFailed, {}};
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    std::filesystem::remove_all(folder, error);
    return Verdict{Rejection::CheckFailed, {}};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    RunChild(replay, limits, folder, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  std::string text;
  int status = 0;
  if (child > 0) {
    text = ReadAll(pipeEnds[0]);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(pipeEnds[0]);
  std::filesystem::remove_all(folder, error);
  if (child < 0) return Verdict{Rejection::CheckFailed, {}};
  return FromChild(text, status);
}

}  // namespace board
