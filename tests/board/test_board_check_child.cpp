// The walls a check's child is shut in by: none of the board's descriptors,
// no privilege to gain, a system-call filter that kills it for any call the
// rules do not make, no file read or stored, and its CPU limit; and a whole
// game still played to its verdict inside them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/replay_check.h"
#include "board/replay_check_testing.h"
#include "board/store.h"
#include "platform/file_bytes.h"
#include "platform/inspect.h"
#include "platform/platform_options.h"
#include "shell/frame_loop.h"
#include "state/keys.h"
#include "tests/board/board_fixture.h"
#include "tests/test_support.h"

namespace {

using board::Rejection;
using board::Verdict;
using namespace std::chrono_literals;

// Two flags shared with the child across the fork, for a child that waits
// (spinning: a system call would kill it) until the test has looked at it.
struct Flags {
  std::atomic<int> ready{0};
  std::atomic<int> seen{0};
};
class SharedFlags {
 public:
  SharedFlags()
      : page_(::mmap(nullptr, sizeof(Flags), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
    if (page_ != MAP_FAILED) flags_ = new (page_) Flags;
  }
  ~SharedFlags() {
    if (page_ != MAP_FAILED) ::munmap(page_, sizeof(Flags));
  }
  SharedFlags(const SharedFlags&) = delete;
  SharedFlags& operator=(const SharedFlags&) = delete;
  Flags* operator->() const { return flags_; }
  explicit operator bool() const { return flags_ != nullptr; }

 private:
  void* page_;
  Flags* flags_ = nullptr;
};

// Lets the waiting child go on however the test's look at it ends.
class LetGoAtEnd {
 public:
  explicit LetGoAtEnd(const SharedFlags& flags) : flags_(flags) {}
  ~LetGoAtEnd() { flags_->seen = 1; }
  LetGoAtEnd(const LetGoAtEnd&) = delete;
  LetGoAtEnd& operator=(const LetGoAtEnd&) = delete;

 private:
  const SharedFlags& flags_;
};

// Whether the child has ended, without collecting it (the check does that).
bool Ended(pid_t child) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// The signal that ended the child, 0 when it exited; waits for its end.
int EndSignal(pid_t child) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return -1;
  }
  return info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED ? info.si_status : 0;
}

// The child's CPU time so far, in seconds, from /proc/PID/stat.
double CpuSeconds(pid_t child) {
  std::ifstream file("/proc/" + std::to_string(child) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');  // the program's name may hold spaces
  if (name == std::string::npos) return 0;
  std::istringstream fields(text.substr(name + 1));
  std::string field;
  double ticks = 0;
  // After the name: the state, then ten fields, then the user and system times.
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i >= 12) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::map<int, std::string> Descriptors(pid_t process) {
  std::map<int, std::string> found;
  const std::filesystem::path folder = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code error;
    found[std::stoi(entry.path().filename().string())] = std::filesystem::read_symlink(entry.path(), error).string();
  }
  return found;
}

// A line of /proc/PID/status, without its name: "NoNewPrivs" gives "1".
std::string StatusField(pid_t process, const std::string& name) {
  std::ifstream file("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(name + ":", 0) == 0) {
      const size_t value = line.find_first_not_of(" \t", name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "(none)";
}

// What a board holds open while it checks: a socket that takes connections.
int ListeningSocket() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket, 4) != 0) {
    if (socket >= 0) ::close(socket);
    return -1;
  }
  return socket;
}

MediaOptions RulesOnlyMedia() {
  MediaOptions options{MediaBackend::Headless, false, 1};
  options.rulesOnly = true;
  return options;
}

class CheckChild : public ::testing::Test {
 protected:
  ScratchFolder folder;
  board::CheckLimits limits{5, 512ull << 20};
};

TEST_F(CheckChild, HoldsOnlyItsPipeUnderNoNewPrivilegesAndAFilter) {
  auto store = board::OpenSqliteStore("board.sqlite");
  const int listening = ListeningSocket();
  ASSERT_GT(listening, 2);
  ASSERT_GT(Descriptors(::getpid()).size(), 5u);  // the standard streams, the socket and the store's files
  SharedFlags flags;
  ASSERT_TRUE(flags);

  std::map<int, std::string> held;
  std::string noNewPrivileges, filter;
  const Verdict verdict = board::testing::CheckWorkInChild(
      limits,
      [&flags] {
        flags->ready = 1;
        while (flags->seen.load() == 0) {
        }
        return Verdict{Rejection::None, {1, 2, 3}};
      },
      [&](pid_t child) {
        const LetGoAtEnd letGo(flags);
        while (flags->ready.load() == 0) {
          if (Ended(child)) return;
          std::this_thread::sleep_for(1ms);
        }
        held = Descriptors(child);
        noNewPrivileges = StatusField(child, "NoNewPrivs");
        filter = StatusField(child, "Seccomp");
      });
  ::close(listening);

  // Its verdict comes back through the pipe, the one descriptor it has past
  // the standard streams (which stay as the board has them).
  EXPECT_EQ(verdict.rejection, Rejection::None);
  EXPECT_EQ(verdict.reached, (ReplayClaim{1, 2, 3}));
  const std::map<int, std::string> own = Descriptors(::getpid());
  std::map<int, std::string> pastStreams;
  for (const auto& [descriptor, target] : held) {
    if (descriptor > 2) pastStreams[descriptor] = target;
  }
  ASSERT_EQ(pastStreams.size(), 1u) << ::testing::PrintToString(held);
  EXPECT_EQ(pastStreams.begin()->second.rfind("pipe:", 0), 0u) << pastStreams.begin()->second;
  for (int stream = 0; stream <= 2; ++stream) EXPECT_EQ(held.count(stream), own.count(stream)) << stream;
  EXPECT_EQ(noNewPrivileges, "1");
  EXPECT_EQ(filter, "2");  // a filter of system calls
}

// Each is a call the rules never make; it kills the child, and the check fails.
TEST_F(CheckChild, AnyOtherSystemCallKillsItAndTheCheckFails) {
  std::ofstream("kept.dat") << "old";
  const std::string file = (folder.path() / "kept.dat").string();
  const struct {
    const char* what;
    std::function<long()> attempt;
  } cases[] = {
      {"open a file", [&file] { return static_cast<long>(::open(file.c_str(), O_RDONLY)); }},
      {"open a file through the platform with a window's media",
       [&file] {
         SetMediaOptions(MediaOptions{});  // files are forgone for the rules only
         return static_cast<long>(platform::ReadFileBytes(file.c_str()).has_value());
       }},
      {"write to the standard error", [] { return static_cast<long>(::write(2, "?", 1)); }},
      {"make a socket", [] { return static_cast<long>(::socket(AF_INET, SOCK_STREAM, 0)); }},
      {"start a process",
       [] {
         const pid_t started = ::fork();
         if (started == 0) ::_exit(0);
         return static_cast<long>(started);
       }},
      {"map memory to run",
       [] {
         void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return static_cast<long>(page != MAP_FAILED);
       }},
      {"lift its CPU limit",
       [] {
         const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
         return static_cast<long>(::setrlimit(RLIMIT_CPU, &unlimited));
       }},
  };
  for (const auto& c : cases) {
    int endSignal = -1;
    const Verdict verdict = board::testing::CheckWorkInChild(
        limits,
        [&c] {
          SetMediaOptions(RulesOnlyMedia());
          return Verdict{Rejection::None, {static_cast<int>(c.attempt()), 0, 0}};
        },
        [&endSignal](pid_t child) { endSignal = EndSignal(child); });
    EXPECT_EQ(verdict.rejection, Rejection::CheckFailed) << c.what;
    EXPECT_EQ(endSignal, SIGSYS) << c.what;
  }
  EXPECT_EQ(ReadBytes("kept.dat").size(), 3u);
}

// The rules read the data files at the start and store the ranking and the
// replays at a game's result: in the child, with the rules only, a read finds
// nothing and a store keeps nothing, and no file is reached.
TEST_F(CheckChild, ItsReadsFindNothingAndItsStoresKeepNothing) {
  std::ofstream("kept.dat") << "old";
  const std::uint8_t fresh[] = {'n', 'e', 'w'};
  const Verdict verdict = board::testing::CheckWorkInChild(
      limits,
      [&fresh] {
        SetMediaOptions(RulesOnlyMedia());
        int outcomes = 0;
        const bool steps[] = {
            !platform::ReadFileBytes("kept.dat").has_value(),
            platform::OpenFile("kept.dat", "rb") == nullptr,
            platform::ReplaceFileBytes("kept.dat", fresh),
            platform::MakeFolder("made"),
            platform::RenameOver("kept.dat", "moved.dat"),
            platform::RemoveFile("kept.dat"),
        };
        for (const bool step : steps) outcomes = outcomes * 2 + (step ? 1 : 0);
        return Verdict{Rejection::None, {outcomes, 0, 0}};
      },
      {});
  EXPECT_EQ(verdict.rejection, Rejection::None);
  EXPECT_EQ(verdict.reached.score, 0b111111);
  EXPECT_EQ(ReadBytes("kept.dat"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  for (const char* never : {"made", "moved.dat", "kept.dat.new"}) EXPECT_FALSE(std::filesystem::exists(never)) << never;
  // Here, as in the game, the files are there.
  EXPECT_TRUE(platform::ReadFileBytes("kept.dat").has_value());
}

// The smallest limit RLIMIT_CPU takes, a second, against a child that would
// spin for ever; the test watches the child's CPU time, and ends it itself
// (a failed check) if it runs on well past its limit.
TEST_F(CheckChild, AChildPastItsCpuLimitIsTooLong) {
  limits.cpuSeconds = 1;
  int endSignal = -1;
  const Verdict verdict = board::testing::CheckWorkInChild(
      limits,
      [] {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
        return Verdict{};
      },
      [&endSignal](pid_t child) {
        while (!Ended(child)) {
          if (CpuSeconds(child) > 5.0) {
            ::kill(child, SIGTERM);
            break;
          }
          std::this_thread::sleep_for(10ms);
        }
        endSignal = EndSignal(child);
      });
  EXPECT_EQ(verdict.rejection, Rejection::TooLong);
  EXPECT_EQ(endSignal, SIGXCPU);
}

// Every stage, every story between them, and the result, inside the walls.
TEST_F(CheckChild, AWholeGameIsPlayedToItsVerdict) {
  auto game = std::make_unique<GameState>();
  board::StartRulesOnly(*game);
  for (long frame = 1; frame <= 200'000 && !game->Replay.finished; ++frame) {
    FollowTheBall(*game, frame);
    if (!RunTurn(*game)) break;
  }
  const std::optional<Replay> replay = game->Replay.finished;
  EndMedia();
  TakeSoundCalls();
  ASSERT_TRUE(replay && replay->end == ReplayEnd::Result);
  ASSERT_EQ(replay->claim.stage, 11);

  const Verdict verdict = board::CheckInChild(*replay, board::CheckLimits{});
  EXPECT_EQ(verdict.rejection, Rejection::None);
  EXPECT_EQ(verdict.reached, replay->claim);
}

}  // namespace
