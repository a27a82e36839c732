#include "board/replay_check.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "board/replay_check_testing.h"
#include "platform/file_bytes.h"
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

namespace {

// Follows a game turn by turn and keeps what it made of each stage: a stage
// is the game's while its number stands, and is cleared when the number
// moves on to the next.
class SplitKeeper {
 public:
  void After(const GameState& game) {
    if (game.StageNumber != open_.stage) {
      if (open_.stage >= 1 && game.StageNumber == open_.stage + 1) Close(game, true);
      if (game.StageNumber >= 1 && game.StageNumber <= StageCount) {
        open_ = StageSplit{game.StageNumber, 0, 0, 0, false};
        score_ = game.Score;
        retries_ = game.RetryCount;
        launched_ = false;
      } else {
        open_.stage = game.StageNumber;
      }
    }
    if (!InStage()) return;
    launched_ = launched_ || (game.Scene == Play && game.BallState != BallHeld);
    if (launched_) ++open_.frames;
  }
  // The stage the game ended in, not cleared.
  std::vector<StageSplit> Take(const GameState& game) {
    if (InStage()) Close(game, false);
    return std::move(splits_);
  }

 private:
  bool InStage() const { return open_.stage >= 1 && open_.stage <= StageCount; }
  void Close(const GameState& game, bool cleared) {
    open_.points = game.Score - score_;
    open_.retries = game.RetryCount - retries_;
    open_.cleared = cleared;
    if (!cleared) open_.frames = 0;
    splits_.push_back(open_);
    open_ = StageSplit{};
  }
  StageSplit open_;
  std::int32_t score_ = 0, retries_ = 0;
  bool launched_ = false;
  std::vector<StageSplit> splits_;
};

}  // namespace

Verdict PlayAgain(const Replay& replay) {
  auto game = std::make_unique<GameState>();
  StartRulesOnly(*game);
  StartReplay(*game, replay, ReplayView::Headless);
  SplitKeeper splits;
  for (std::int32_t frame = 0; frame < replay.frames && RunTurn(*game); ++frame) {
    splits.After(*game);
    // The sound calls are kept for a trace, which no check writes.
    if (frame % 1024 == 0) TakeSoundCalls();
  }
  ReplayProgramEnds(*game);
  if (!game->Quit) EndMedia();
  TakeSoundCalls();
  const ReplayCheck check = CheckReplay(*game);
  return Verdict{check.matches ? Rejection::None : Rejection::ClaimNotReached, check.reached, splits.Take(*game)};
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif
// The sanitizer reserves terabytes of address space.
constexpr bool AddressSpaceLimited = !Sanitized;

// Everything the board holds open (its listening socket, its store, a
// worker's connection to the database) is closed in the child: what breaks
// the game finds nothing of the board's to use. The standard streams stay,
// and the pipe the verdict goes back through.
bool CloseAllBut(int out) {
  const unsigned kept = static_cast<unsigned>(out);
  if (kept > 3 && ::close_range(3, kept - 1, 0) != 0) return false;
  return ::close_range(kept < 3 ? 3 : kept + 1, ~0u, 0) == 0;
}

// The system calls the rules make once the replay is read, and no other: a
// check allocates memory, writes its verdict to the pipe and ends. A fault in
// the rules that runs code of a replay's choosing can do no more, and any
// other call kills the child (SIGSYS), which the board counts as a failed
// check. Found by playing whole games under the filter with every call
// traced. The memory is glibc's allocator on its main arena (checks are
// forked from a main thread): brk for its heap, an anonymous mapping for a
// large block (the game's state is one) and its unmapping. Nothing may be
// mapped executable.
// An argument's condition with every field named: libseccomp's SCMP_An
// macros leave the second datum out, which clang rejects under our warnings.
scmp_arg_cmp Arg(unsigned index, scmp_compare op, scmp_datum_t first, scmp_datum_t second = 0) {
  return scmp_arg_cmp{index, op, first, second};
}

bool LoadFilter(int out) {
  scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (filter == nullptr) return false;
  const auto allow = [filter](int call, auto... conditions) {
    return ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) == 0;
  };
  const scmp_datum_t pipe = static_cast<scmp_datum_t>(out);
  // no_new_privs is the child's own step before this, not the library's.
  bool made = ::seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
              ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 0) == 0 &&
              allow(SCMP_SYS(write), Arg(0, SCMP_CMP_EQ, pipe)) && allow(SCMP_SYS(exit_group)) &&
              allow(SCMP_SYS(brk)) &&
              allow(SCMP_SYS(mmap), Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0),
                    Arg(3, SCMP_CMP_MASKED_EQ, MAP_ANONYMOUS, MAP_ANONYMOUS)) &&
              allow(SCMP_SYS(munmap));
  if (Sanitized) {
    // The sanitizers' runtime maps its own memory (anonymous, as above), and
    // for a large block it maps the shadow that describes the block with
    // madvise (no huge pages, not in a core dump), which it gives back when
    // the block is unmapped. The first time a class is seen through a
    // pointer, the check of its dynamic type (-fsanitize=vptr) asks whether
    // its vtable may be read by writing it to a pipe made for the purpose,
    // then closes both ends: a new pipe, and writes and closes on descriptors
    // past the standard streams, which in the child are the result pipe and
    // such pipes alone. As the child ends, the runtime asks where its signal
    // stack is, changing nothing.
    for (const int advice : {MADV_NOHUGEPAGE, MADV_DONTDUMP, MADV_DONTNEED}) {
      made = made && allow(SCMP_SYS(madvise), Arg(2, SCMP_CMP_EQ, static_cast<scmp_datum_t>(advice)));
    }
    made = made && allow(SCMP_SYS(pipe2), Arg(1, SCMP_CMP_EQ, 0)) &&
           allow(SCMP_SYS(write), Arg(0, SCMP_CMP_GT, 2)) && allow(SCMP_SYS(close), Arg(0, SCMP_CMP_GT, 2)) &&
           allow(SCMP_SYS(sigaltstack), Arg(0, SCMP_CMP_EQ, 0));
  }
  made = made && ::seccomp_load(filter) == 0;
  ::seccomp_release(filter);
  return made;
}

// The child's life: shut in first, then the work, then the verdict on the
// pipe. Exit status 3 is a child that could not be shut in; the board counts
// it as a failed check and plays nothing unguarded.
[[noreturn]] void RunChild(const std::function<Verdict()>& work, const CheckLimits& limits, int out) {
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1};
  const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  const rlimit noCore{0, 0};  // a dump would hold the board's memory, which the child shares
  if (!CloseAllBut(out)) ::_exit(3);
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0) ::_exit(3);
  if (AddressSpaceLimited && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(3);
  // Nothing the child runs may gain a privilege (a set-user-id program), and
  // no file is read or stored from here on: the filter would kill it.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(3);
  platform::KeepNoFiles();
  if (!LoadFilter(out)) ::_exit(3);
  const Verdict verdict = work();
  // One line for the verdict, then one for each stage played.
  char text[96 * (StageCount + 1)];
  int length = std::snprintf(text, sizeof text, "%d %d %d %d\n", static_cast<int>(verdict.rejection),
                             verdict.reached.score, verdict.reached.stage, verdict.reached.retries);
  for (size_t i = 0; i < verdict.splits.size() && i < StageCount && length > 0; ++i) {
    const StageSplit& split = verdict.splits[i];
    length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "%d %d %d %d %d\n", split.stage,
                            split.points, split.frames, split.retries, split.cleared ? 1 : 0);
  }
  const bool written = length > 0 && ::write(out, text, static_cast<size_t>(length)) == length;
  ::_exit(written ? 0 : 3);
}

// What the child wrote, or nothing when it wrote no whole line; `whileWaiting`
// is called each time `every` passes with nothing written.
std::string ReadAll(int in, const std::function<void()>& whileWaiting, std::chrono::milliseconds every) {
  std::string text;
  std::array<char, 128> buffer{};
  for (;;) {
    if (whileWaiting) {
      pollfd ready{in, POLLIN, 0};
      const int polled = ::poll(&ready, 1, static_cast<int>(every.count()));
      if (polled == 0) {
        whileWaiting();
        continue;
      }
      if (polled < 0 && errno == EINTR) continue;
    }
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (text.size() < 4096) text.append(buffer.data(), static_cast<size_t>(got));
  }
  return text;
}

Verdict FromChild(const std::string& text, int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    // RLIMIT_CPU: SIGXCPU at the soft limit, SIGKILL at the hard one. SIGSYS
    // is a call the filter does not allow: a failed check, as any other end.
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
  // The stages, each a whole line in order; anything else is no check's.
  for (size_t at = text.find('\n') + 1; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return Verdict{Rejection::CheckFailed, {}};
    StageSplit split;
    int cleared = 0;
    char rest = 0;
    if (std::sscanf(text.substr(at, end - at).c_str(), "%d %d %d %d %d%c", &split.stage, &split.points, &split.frames,
                    &split.retries, &cleared, &rest) != 5 ||
        split.stage < 1 || split.stage > StageCount || (cleared != 0 && cleared != 1) ||
        verdict.splits.size() >= static_cast<size_t>(StageCount)) {
      return Verdict{Rejection::CheckFailed, {}};
    }
    split.cleared = cleared == 1;
    verdict.splits.push_back(split);
    at = end + 1;
  }
  return verdict;
}

Verdict InChild(const CheckLimits& limits, const std::function<Verdict()>& work,
                const std::function<void(pid_t)>& beside, const std::function<void()>& whileWaiting = {},
                std::chrono::milliseconds every = std::chrono::seconds(1)) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return Verdict{Rejection::CheckFailed, {}};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    RunChild(work, limits, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  std::string text;
  int status = 0;
  if (child > 0) {
    if (beside) beside(child);
    text = ReadAll(pipeEnds[0], whileWaiting, every);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(pipeEnds[0]);
  if (child < 0) return Verdict{Rejection::CheckFailed, {}};
  return FromChild(text, status);
}

}  // namespace

Verdict CheckInChild(const Replay& replay, const CheckLimits& limits, const std::function<void()>& whileWaiting,
                     std::chrono::milliseconds every) {
  return InChild(limits, [&replay] { return PlayAgain(replay); }, {}, whileWaiting, every);
}

namespace testing {

Verdict CheckWorkInChild(const CheckLimits& limits, const std::function<Verdict()>& inChild,
                         const std::function<void(pid_t)>& beside) {
  return InChild(limits, inChild, beside);
}

}  // namespace testing

}  // namespace board
