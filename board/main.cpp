// talvera-board: the world board.
//   talvera-board [--listen ADDRESS:PORT] [--data DIR | --database postgresql://...] [--workers N]
//                 [--rate N] [--queue N] [--queue-share N] [--lease-seconds N] [--admin-token-file FILE]
//                 [--keep-rejected-days N] [--trusted-proxy ADDRESS] [--page DIR]
//       serves the board (http://127.0.0.1:8080/ unless told otherwise) from
//       DIR/board.sqlite or from PostgreSQL, with N verifying worker
//       processes (one a core; 0 for a server that only answers); rejected
//       runs are forgotten after N days (30); behind a reverse proxy at
//       ADDRESS, its X-Forwarded-For is the client the rate limit counts;
//       the game's web page at /play/ from DIR (by default the web build
//       beside this program's build, or the installed page, when there)
//   talvera-board verify [--data DIR | --database postgresql://...]
//       one verifying worker alone, beside boards serving the same data
// The PostgreSQL URL may also come from TALVERA_BOARD_DATABASE (a password
// is better kept in ~/.pgpass than in a URL on a command line).
//   talvera-board check FILE [--name NAME]
//       what the board would make of one replay: exit status 0 when it would
//       rank it, 1 when it would reject it (the reason on the last line)
// The command line is read with CLI11 (tools/command_line.h): --help and
// --version answer at once; a wrong call exits with status 2 and one line.
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/api.h"
#include "board/http_server.h"
#include "board/page_files.h"
#include "board/replay_check.h"
#include "board/run_check.h"
#include "board/store.h"
#include "board/worker.h"
#include "platform/file_bytes.h"
#include "shell/board_settings.h"
#include "tools/command_line.h"

extern char** environ;

namespace {

// Where a worker started by the board finds a PostgreSQL URL (see StoreArguments).
constexpr const char* DatabaseVariable = "TALVERA_BOARD_DATABASE";
// Set for a worker the board started: the board's process id. Such a worker
// ends with the board, even when the board was killed.
constexpr const char* BoardVariable = "TALVERA_BOARD_PARENT";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "talvera-board: %s\n", message.c_str());
  std::exit(2);
}

struct Options {
  std::string address = "127.0.0.1";
  long port = 8080;
  std::string data;
  std::string database;  // a PostgreSQL URL; empty for the SQLite file in `data`
  long workers = -1;  // one a core
  long rate = 60;
  long queue = 10'000;
  long queueShare = 100;  // of the queue, for one client or one name
  long leaseSeconds = 60;  // how long a worker holds a check before another may take it
  std::string adminTokenFile;
  long keepRejectedDays = 30;
  std::string trustedProxy;
  std::string page;  // the web page's folder; empty: the default one, if any
};

// The per-user data folder: $XDG_DATA_HOME/talvera-board, or ~/.local/share/talvera-board.
std::string DefaultData() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/talvera-board";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.local/share/talvera-board";
  }
  Fail("no data folder: give --data DIR (neither XDG_DATA_HOME nor HOME is set)");
}

// The store's options, the board's and a lone worker's: --data or --database.
void AddStoreOptions(CLI::App& app, Options& options) {
  auto* data = app.add_option("--data", options.data,
                              "the folder of the SQLite store board.sqlite (default: "
                              "$XDG_DATA_HOME/talvera-board, or ~/.local/share/talvera-board)");
  data->type_name("DIR");
  auto* database =
      app.add_option("--database", options.database,
                     "the same board on PostgreSQL (a password is better kept in ~/.pgpass; the URL may also "
                     "come from " + std::string(DatabaseVariable) + ")")
          ->type_name("postgresql://...")
          ->check(CLI::Validator(
              [](const std::string& value) -> std::string {
                if (value.starts_with("postgresql://") || value.starts_with("postgres://")) return "";
                // Not echoed: the URL may hold a password.
                return "not a postgresql:// URL";
              },
              ""));
  data->excludes(database);
  app.add_option("--lease-seconds", options.leaseSeconds,
                 "how long a worker holds a check before another may take it (60)")
      ->check(CLI::Range(2, 3600));
}

// The store named by the options, or by the environment, or the default folder.
void ChooseStore(Options& options) {
  if (options.database.empty() && options.data.empty()) {
    if (const char* url = std::getenv(DatabaseVariable); url != nullptr && url[0] != '\0') options.database = url;
  }
  if (options.data.empty() && options.database.empty()) options.data = DefaultData();
}

// --listen's ADDRESS:PORT ([ADDRESS]:PORT for IPv6) into the options.
std::string TakeListen(const std::string& value, Options& options) {
  const size_t colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) return "'" + value + "' is not ADDRESS:PORT";
  std::string address = value.substr(0, colon);
  if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
  }
  const std::string port = value.substr(colon + 1);
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(port.c_str(), &end, 10);
  if (port.empty() || *end != '\0' || errno != 0 || number < 0 || number > 65535) {
    return "the port must be a whole number from 0 to 65535, not '" + port + "'";
  }
  options.address = address;
  options.port = number;
  return "";
}

std::string OpenDataFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) Fail("cannot make the data folder " + folder);
  ::chmod(folder.c_str(), 0700);  // the board's own: its database holds the keys' hashes
  return folder + "/board.sqlite";
}

// The token's hash; the token itself is not kept.
std::string AdminTokenHash(const std::string& file) {
  if (file.empty()) return "";
  const auto bytes = platform::ReadFileBytes(file.c_str(), 4096);
  if (!bytes) Fail("cannot read the admin token file " + file);
  std::string token(bytes->begin(), bytes->end());
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  if (token.size() < 16) Fail("the admin token in " + file + " is shorter than 16 characters");
  return board::SecretHash(token);
}

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

void CatchStop() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// The store the options name: PostgreSQL, or the SQLite file in the data folder.
std::unique_ptr<board::Store> OpenStore(const Options& options, int connections = 1) {
  if (!options.database.empty()) return board::OpenPostgresStore(options.database, connections);
  return board::OpenSqliteStore(OpenDataFolder(options.data), connections);
}

// What a worker is told to open: the same store. A PostgreSQL URL may hold a
// password, so it goes in the worker's environment, not on its command line,
// which every user of the machine can read.
std::vector<std::string> StoreArguments(const Options& options) {
  if (!options.database.empty()) return {};
  return {"--data", options.data};
}

int Verify(const Options& options) {
  if (const char* board = std::getenv(BoardVariable); board != nullptr) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (std::to_string(::getppid()) != board) return 0;  // the board is already gone
  }
  auto store = OpenStore(options);
  CatchStop();
  std::atomic<bool> stop{false};
  std::thread watch([&stop] {
    while (stopRequested == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  board::WorkerOptions workerOptions;
  workerOptions.leaseMilliseconds = options.leaseSeconds * 1000;
  board::RunWorker(*store, workerOptions, stop, false);
  watch.join();
  return 0;
}

// The verifying workers, each a process of this program, started again when
// one ends while the board runs.
class Workers {
 public:
  Workers(std::vector<std::string> storeArguments, const std::string& database, long leaseSeconds, long count)
      : storeArguments_(std::move(storeArguments)) {
    storeArguments_.push_back("--lease-seconds");
    storeArguments_.push_back(std::to_string(leaseSeconds));
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view name = std::string_view(*variable).substr(0, std::string_view(*variable).find('='));
      if (name != DatabaseVariable && name != BoardVariable) environment_.push_back(*variable);
    }
    if (!database.empty()) environment_.push_back(std::string(DatabaseVariable) + "=" + database);
    environment_.push_back(std::string(BoardVariable) + "=" + std::to_string(::getpid()));
    for (long i = 0; i < count; ++i) Spawn();
  }
  void Supervise(const std::atomic<bool>& stopping) {
    while (!stopping) {
      int status = 0;
      const pid_t ended = ::waitpid(-1, &status, WNOHANG);
      if (ended > 0) {
        {
          const std::lock_guard<std::mutex> hold(lock_);
          running_.erase(ended);
        }
        std::fprintf(stderr, "talvera-board: a worker ended (%s %d); another starts\n",
                     WIFSIGNALED(status) ? "signal" : "status", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (!stopping) Spawn();
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  void StopAll() {
    const std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [pid, unused] : running_) ::kill(pid, SIGTERM);
    for (const auto& [pid, unused] : running_) ::waitpid(pid, nullptr, 0);
    running_.clear();
  }

 private:
  void Spawn() {
    std::string self = "/proc/self/exe";
    std::vector<std::string> words = {"talvera-board", "verify"};
    words.insert(words.end(), storeArguments_.begin(), storeArguments_.end());
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    for (std::string& variable : environment_) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = 0;
    // A worker plays strangers' replays: it takes none of the board's
    // descriptors (its listening socket, its clients, its database) along.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      std::fprintf(stderr, "talvera-board: cannot start a worker\n");
      return;
    }
    const std::lock_guard<std::mutex> hold(lock_);
    running_[pid] = true;
  }
  std::vector<std::string> storeArguments_;
  std::vector<std::string> environment_;
  std::mutex lock_;
  std::map<pid_t, bool> running_;
};

// The folders the game's web page is looked for in: the folder given, or by
// default the web build beside this program's build (build/bin/talvera-board
// and build-web/) and the page installed beside it (share/talvera/page).
std::vector<std::filesystem::path> PageFolders(const Options& options) {
  if (!options.page.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(options.page, error)) Fail("--page: no folder " + options.page);
    return {options.page};
  }
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path build = self.parent_path().parent_path();
  std::vector<std::filesystem::path> folders;
  // The web build sits beside a build tree only: an installed board has none.
  if (std::filesystem::is_regular_file(build / "CMakeCache.txt", error)) {
    folders.push_back((build / "../build-web").lexically_normal());
  }
  folders.push_back((self.parent_path() / "../share/talvera/page").lexically_normal());
  return folders;
}

// The page in the first of `folders` that holds one (the folder given, or a
// default one with its list of files); nothing, with `why` saying so, when none does.
std::shared_ptr<const board::PageFiles> FindPage(const std::vector<std::filesystem::path>& folders, bool given,
                                                 std::string& why) {
  for (const auto& folder : folders) {
    std::error_code error;
    if (!given && !std::filesystem::is_regular_file(folder / "files.json", error)) continue;
    try {
      auto page = board::PageFiles::Load(folder.string());
      std::fprintf(stderr, "talvera-board: the game's page at /play/, from %s\n", folder.c_str());
      return page;
    } catch (const std::exception& failure) {
      why = failure.what();
      return nullptr;
    }
  }
  why = "looked in";
  for (size_t i = 0; i < folders.size(); ++i) why += (i == 0 ? " " : " and ") + folders[i].string();
  return nullptr;
}

// The game's page now, and how to look for it again while there is none: a
// page built after the board started (bash scripts/web.sh) is served from
// then on.
void SetUpPage(const Options& options, board::ApiOptions& apiOptions) {
  const std::vector<std::filesystem::path> folders = PageFolders(options);
  const bool given = !options.page.empty();
  std::string why;
  apiOptions.page = FindPage(folders, given, why);
  if (apiOptions.page) return;
  const bool webBuild =
      std::any_of(folders.begin(), folders.end(), [](const auto& folder) { return folder.filename() == "build-web"; });
  std::fprintf(stderr, "talvera-board: no game page yet (%s); /play/ serves it once it is there%s\n", why.c_str(),
               webBuild ? " (bash scripts/web.sh builds it into build-web/)" : "");
  apiOptions.findPage = [folders, given] {
    std::string ignored;
    return FindPage(folders, given, ignored);
  };
}

// Forgets old rejected runs now and every hour while the board serves.
void SweepRejected(board::Store& store, long days, const std::atomic<bool>& stopping) {
  constexpr std::int64_t Hour = 3'600'000;
  std::int64_t next = 0;
  while (!stopping) {
    if (board::NowMilliseconds() >= next) {
      next = board::NowMilliseconds() + Hour;
      try {
        const std::int64_t forgotten = store.ForgetRejected(board::RejectedCutoff(board::NowMilliseconds(), days));
        if (forgotten > 0) std::fprintf(stderr, "talvera-board: forgot %lld old rejected runs\n", static_cast<long long>(forgotten));
      } catch (const board::StoreError& failure) {
        std::fprintf(stderr, "talvera-board: the sweep of old rejected runs failed: %s\n", failure.what());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int Serve(const Options& options) {
  const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  // A connection for each serving thread, and one for the sweep.
  auto store = OpenStore(options, threads + 1);
  const std::string where = options.database.empty() ? options.data + "/board.sqlite" : "PostgreSQL";
  board::ApiOptions apiOptions;
  apiOptions.mostWaiting = options.queue;
  apiOptions.mostWaitingPerClient = options.queueShare;
  apiOptions.submissionsPerMinute = static_cast<int>(options.rate);
  apiOptions.adminTokenHash = AdminTokenHash(options.adminTokenFile);
  SetUpPage(options, apiOptions);
  board::Api api(*store, apiOptions);
  board::ServerOptions serverOptions;
  serverOptions.address = options.address;
  serverOptions.port = static_cast<unsigned short>(options.port);
  serverOptions.threads = threads;
  serverOptions.trustedProxy = options.trustedProxy;
  std::unique_ptr<board::HttpServer> server;
  try {
    server = std::make_unique<board::HttpServer>(api, serverOptions);
  } catch (const std::exception& failure) {
    Fail(failure.what());
  }
  const long count = options.workers >= 0 ? options.workers : std::max(1u, std::thread::hardware_concurrency());
  CatchStop();
  Workers workers(StoreArguments(options), options.database, options.leaseSeconds, count);
  std::printf("talvera-board: serving http://%s:%u/ (data %s, %ld workers, %s)\n", options.address.c_str(),
              server->Port(), where.c_str(), count, apiOptions.page ? "the game's page at /play/" : "no game page");
  std::fflush(stdout);
  std::atomic<bool> stopping{false};
  std::thread supervisor([&] { workers.Supervise(stopping); });
  std::thread sweep([&] { SweepRejected(*store, options.keepRejectedDays, stopping); });
  std::thread watch([&] {
    while (stopRequested == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stopping = true;
    server->Stop();
  });
  server->Run();
  stopping = true;
  watch.join();
  supervisor.join();
  sweep.join();
  workers.StopAll();
  return 0;
}

int Check(const std::string& path, const char* name) {
  if (name != nullptr && !IsBoardName(name)) {
    std::printf("rejected: the name must be 1 to 9 characters of the game's name alphabet\n");
    return 1;
  }
  const auto bytes = platform::ReadFileBytes(path.c_str(), static_cast<long>(board::MostReplayBytes));
  if (!bytes) Fail("cannot read " + path + " (missing, not a regular file, or over " +
                   std::to_string(board::MostReplayBytes) + " bytes)");
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const board::Admission admission = board::Admit(text);
  // The id the board gives it: of the game as the game writes it.
  std::printf("run %s\n",
              board::RunId(admission.replay ? board::CanonicalReplay(*admission.replay) : std::string(text)).c_str());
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
  CLI::App app{"The world board: ranks only what it has seen played. A submitted replay is played again by a "
               "worker of its own and enters the board when the game reaches the score the file claims; the "
               "game's web page is served at /play/.",
               "talvera-board"};
  command_line::Prepare(app);
  app.require_subcommand(0, 1);
  Options options;
  app.add_option("--listen", "where to serve, ADDRESS:PORT (127.0.0.1:8080)")
      ->type_name("ADDRESS:PORT")
      ->each([&options](const std::string& value) {
        if (const std::string wrong = TakeListen(value, options); !wrong.empty()) throw CLI::ValidationError(wrong);
      });
  AddStoreOptions(app, options);
  app.add_option("--workers", options.workers, "verifying worker processes (one a core; 0: a server that only answers)")
      ->check(CLI::Range(0, 256));
  app.add_option("--rate", options.rate, "submissions a minute from one client (60; an IPv6 client by its /64)")
      ->check(CLI::Range(1, 1'000'000));
  app.add_option("--queue", options.queue, "checks that may wait (10,000)")->check(CLI::Range(1, 100'000'000));
  app.add_option("--queue-share", options.queueShare, "of them, from one client or under one name (100)")
      ->check(CLI::Range(1, 100'000'000));
  app.add_option("--admin-token-file", options.adminTokenFile, "the token that hides a run (POST /api/runs/ID/hide)")
      ->type_name("FILE");
  app.add_option("--keep-rejected-days", options.keepRejectedDays,
                 "how long a rejected run and its reason are kept (30)")
      ->check(CLI::Range(1, 3650));
  app.add_option("--trusted-proxy", options.trustedProxy,
                 "a reverse proxy whose X-Forwarded-For names the client the rate counts")
      ->type_name("ADDRESS")
      ->check(CLI::Validator(
          [](const std::string& value) -> std::string {
            return board::IsAddress(value) ? "" : "'" + value + "' is not an IP address";
          },
          ""));
  app.add_option("--page", options.page,
                 "the folder of the game's web page (default: build-web/ beside this program's build, or the "
                 "installed page)")
      ->type_name("DIR")
      ->check(CLI::Validator(
          [](const std::string& value) -> std::string {
            return value.empty() ? "an empty folder name" : "";
          },
          ""));

  CLI::App* verify = app.add_subcommand("verify", "one verifying worker alone, beside boards serving the same data");
  Options verifyOptions;
  AddStoreOptions(*verify, verifyOptions);

  CLI::App* check = app.add_subcommand(
      "check", "what the board would make of one replay: status 0 when it would rank it, 1 when it would reject "
               "it (the reason on the last line)");
  std::string checkFile;
  std::string checkName;
  check->add_option("FILE", checkFile, "the replay")->required();
  auto* name = check->add_option("--name", checkName, "the name it would be sent under");

  if (const auto status = command_line::Parse(app, argc, argv)) return *status;
  try {
    if (check->parsed()) return Check(checkFile, name->count() > 0 ? checkName.c_str() : nullptr);
    if (verify->parsed()) {
      ChooseStore(verifyOptions);
      return Verify(verifyOptions);
    }
    ChooseStore(options);
    return Serve(options);
  } catch (const board::StoreError& failure) {
    Fail(failure.what());
  }
}
