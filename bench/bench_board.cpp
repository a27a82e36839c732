// The world board under load: submissions taken and board reads answered
// through real HTTP by several clients at once (throughput and the p99 of
// their latency), and the board's reads as it grows (1 k, 100 k and 1 M
// runs), on SQLite and, with TALVERA_TEST_POSTGRES set (scripts/board_bench.sh
// starts one), on PostgreSQL.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "board/api.h"
#include "board/replay_check.h"
#include "board/worker.h"
#include "board/http_server.h"
#include "board/sql_store.h"
#include "board/store.h"
#include "tests/board/board_fixture.h"
#include "platform/inspect.h"
#include "shell/frame_loop.h"
#include "shell/replay_file.h"
#include "state/keys.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

const char* PostgresUrl() { return std::getenv("TALVERA_TEST_POSTGRES"); }

// A store of its own, empty: an SQLite file in a fresh folder, or the
// PostgreSQL database with its tables dropped.
std::unique_ptr<board::Store> FreshStore(bool postgres, std::string& folder) {
  if (postgres) {
    pqxx::connection connection(PostgresUrl());
    pqxx::work work(connection);
    work.exec("DROP TABLE IF EXISTS board_version, refusals, ranked_counts, ranked_bands, ranked_totals, ranked, splits, "
              "totals, best, jobs, runs, names");
    work.commit();
    return board::OpenPostgresStore(PostgresUrl(), 4);
  }
  folder = std::filesystem::temp_directory_path() / ("talvera-board-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return board::OpenSqliteStore(folder + "/board.sqlite");
}

// `count` verified runs under `count` names, each its name's best, written
// straight into the tables.
// The boards the filled store holds, each of every name: the whole game's
// for all time and for today, and the first stage's by points.
const board::WhichBoard FilledBoards[] = {
    board::WhichBoard{},
    board::WhichBoard{board::BoardKind::Game, 0, board::Period::Day, board::NowMilliseconds()},
    board::WhichBoard{board::BoardKind::StagePoints, 1, board::Period::All, 0},
};

void Fill(bool postgres, const std::string& folder, long count) {
  std::string insert =
      "INSERT INTO names (name, key_hash, claimed) SELECT 'n' || i, 'h', 0 FROM series;"
      "INSERT INTO runs (id, game, name, replay, status, reason, score, stage, retries, frames, submitted, verified_at)"
      " SELECT 'r' || i, 'r' || i, 'n' || i, 'x', 1, '', ((i % 100000) * 7919) % 100000, 11, i % 7, 100000, i,"
      " NOW_MS FROM series;";
  // Each board's values: the score, or the first stage's points.
  const char* values[] = {"((i % 100000) * 7919) % 100000", "((i % 100000) * 7919) % 100000", "(i * 31) % 50000"};
  for (size_t b = 0; b < std::size(FilledBoards); ++b) {
    const std::string board = std::to_string(board::BoardNumberOf(FilledBoards[b]));
    const std::string value = values[b];
    insert += "INSERT INTO ranked (board, name, run_id, value, retries, submitted) SELECT " + board +
              ", 'n' || i, 'r' || i, " + value + ", i % 7, i FROM series;"
              "INSERT INTO ranked_totals (board, names) VALUES (" + board + ", " + std::to_string(count) + ");"
              "INSERT INTO ranked_counts (board, value, names) SELECT " + board +
              ", value, COUNT(*) FROM ranked WHERE board = " + board + " GROUP BY value;"
              "INSERT INTO ranked_bands (board, band, names) SELECT " + board +
              ", value >> 8, COUNT(*) FROM ranked WHERE board = " + board + " GROUP BY value >> 8;";
  }
  insert.replace(insert.find("NOW_MS"), 6, std::to_string(board::NowMilliseconds()));
  if (postgres) {
    pqxx::connection connection(PostgresUrl());
    pqxx::work work(connection);
    work.exec("CREATE TEMP TABLE series AS SELECT generate_series(1, " + std::to_string(count) + ") AS i");
    insert.replace(insert.find("'x'"), 3, "'x'::bytea");
    work.exec(insert);
    work.commit();
    // What autovacuum does on a live board: counts read the index alone once
    // its pages are marked all-visible.
    pqxx::nontransaction vacuum(connection);
    vacuum.exec("VACUUM ANALYZE ranked");
    vacuum.exec("ANALYZE runs");
    return;
  }
  sqlite3* db = nullptr;
  sqlite3_open((folder + "/board.sqlite").c_str(), &db);
  const std::string sql = "BEGIN; CREATE TEMP TABLE series AS WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                          "WHERE i < " + std::to_string(count) + ") SELECT i FROM s;" + insert + "COMMIT; ANALYZE;";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Requests from `clients` connections at once, each kept alive, until
// `total` were answered; their latencies, sorted.
template <typename MakeRequest>
std::vector<double> Load(unsigned short port, int clients, int total, MakeRequest make, int expectStatus) {
  std::atomic<int> next{0};
  std::mutex lock;
  std::vector<double> latencies;
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      asio::io_context io;
      beast::tcp_stream stream(io);
      stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
      beast::flat_buffer buffer;
      std::vector<double> mine;
      for (int i; (i = next.fetch_add(1)) < total;) {
        http::request<http::string_body> request = make(i);
        request.set(http::field::host, "127.0.0.1");
        request.keep_alive(true);
        request.prepare_payload();
        const auto started = Clock::now();
        http::write(stream, request);
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        if (static_cast<int>(response.result_int()) != expectStatus) failed = true;
      }
      const std::lock_guard<std::mutex> hold(lock);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (failed) latencies.clear();
  std::sort(latencies.begin(), latencies.end());
  return latencies;
}

struct Served {
  std::string folder;
  std::unique_ptr<board::Store> store;
  std::unique_ptr<board::Api> api;
  std::unique_ptr<board::HttpServer> server;
  std::thread thread;
  explicit Served(bool postgres) {
    store = FreshStore(postgres, folder);
    board::ApiOptions options;
    options.submissionsPerMinute = 1'000'000'000;
    options.mostWaiting = 1'000'000'000;
    options.mostWaitingPerClient = 1'000'000'000;
    api = std::make_unique<board::Api>(*store, options);
    board::ServerOptions serverOptions;
    serverOptions.port = 0;
    serverOptions.threads = 4;
    server = std::make_unique<board::HttpServer>(*api, serverOptions);
    thread = std::thread([this] { server->Run(); });
  }
  ~Served() {
    server->Stop();
    thread.join();
    server.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// False, with the benchmark skipped, when it asks for PostgreSQL (its first
// argument 1) and there is none.
bool StoreThere(benchmark::State& state) {
  if (state.range(0) != 1 || PostgresUrl() != nullptr) return true;
  state.SkipWithError("no PostgreSQL (scripts/board_bench.sh starts one)");
  return false;
}

void Report(benchmark::State& state, const std::vector<double>& latencies, double seconds) {
  if (latencies.empty()) {
    state.SkipWithError("a request was not answered as expected");
    return;
  }
  state.counters["per_s"] = static_cast<double>(latencies.size()) / seconds;
  state.counters["p50_ms"] = latencies[latencies.size() / 2];
  state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}

// Submissions through HTTP from 8 clients: each a replay-sized file of its
// own (refused by its own checks, so that no worker is needed), stored with
// its name and key in one transaction.
void BM_BoardSubmissions(benchmark::State& state) {
  if (!StoreThere(state)) return;
  const bool postgres = state.range(0) == 1;
  Served served(postgres);
  int round = 0;
  for (auto _ : state) {
    const std::string prefix = std::to_string(round++);
    const auto started = Clock::now();
    const auto latencies = Load(served.server->Port(), 8, 2000, [&](int i) {
      http::request<http::string_body> request{http::verb::post, "/api/runs?name=s" + prefix + "x" + std::to_string(i), 11};
      request.body() = "talvera replay 1\n" + prefix + " " + std::to_string(i) + std::string(7000, 'k');
      return request;
    }, 202);
    Report(state, latencies, std::chrono::duration<double>(Clock::now() - started).count());
  }
}
BENCHMARK(BM_BoardSubmissions)->ArgName("postgres")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The board's first hundred through HTTP from 8 clients, with 1,000 runs on it.
void BM_BoardReads(benchmark::State& state) {
  if (!StoreThere(state)) return;
  const bool postgres = state.range(0) == 1;
  Served served(postgres);
  Fill(postgres, served.folder, 1000);
  for (auto _ : state) {
    const auto started = Clock::now();
    const auto latencies = Load(served.server->Port(), 8, 4000, [](int) {
      return http::request<http::string_body>{http::verb::get, "/api/board?offset=0&limit=100", 11};
    }, 200);
    Report(state, latencies, std::chrono::duration<double>(Clock::now() - started).count());
  }
}
BENCHMARK(BM_BoardReads)->ArgName("postgres")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store of N names, each with one verified run (the benchmark's second
// argument), on the store its first argument names; gone with the object.
struct FilledStore {
  std::string folder;
  std::unique_ptr<board::Store> store;
  FilledStore(bool postgres, long names) : store(FreshStore(postgres, folder)) { Fill(postgres, folder, names); }
  ~FilledStore() {
    store.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

// How reads grow with the board: its top hundred, and a name's runs, on a
// board of N runs (one a name), in the store itself.
void BM_BoardTop100(benchmark::State& state) {
  if (!StoreThere(state)) return;
  FilledStore filled(state.range(0) == 1, state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(filled.store->Board(board::WhichBoard{}, 0, 100));
  state.counters["runs"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_BoardTop100)->ArgNames({"postgres", "runs"})->ArgsProduct({{0, 1}, {1000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The first hundred of today's whole-game board and of the first stage's
// board by points, each of N names (as many runs), in the store.
void BM_BoardTodayAndStageTop100(benchmark::State& state) {
  if (!StoreThere(state)) return;
  FilledStore filled(state.range(0) == 1, state.range(1));
  const board::WhichBoard& which = FilledBoards[state.range(2) == 0 ? 1 : 2];
  for (auto _ : state) benchmark::DoNotOptimize(filled.store->Board(which, 0, 100));
}
BENCHMARK(BM_BoardTodayAndStageTop100)->ArgNames({"postgres", "runs", "stage"})
    ->ArgsProduct({{0, 1}, {1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoardNameRuns(benchmark::State& state) {
  if (!StoreThere(state)) return;
  FilledStore filled(state.range(0) == 1, state.range(1));
  long i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filled.store->RunsOfName("n" + std::to_string(++i % state.range(1) + 1)));
  }
}
BENCHMARK(BM_BoardNameRuns)->ArgNames({"postgres", "runs"})->ArgsProduct({{0, 1}, {1000, 1000000}})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

// A name's place on a board of N names, over names from every part of the
// board: counting the names ahead of it grows with how far down it is.
void BM_BoardPlace(benchmark::State& state) {
  if (!StoreThere(state)) return;
  FilledStore filled(state.range(0) == 1, state.range(1));
  long i = 0;
  for (auto _ : state) {
    i = (i + 7919) % state.range(1);
    benchmark::DoNotOptimize(filled.store->PlaceOf("n" + std::to_string(i + 1)));
  }
}
BENCHMARK(BM_BoardPlace)->ArgNames({"postgres", "runs"})->ArgsProduct({{0, 1}, {1000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A page near the bottom of a board of N names, by offset (found through
// the counts by score) and after a row, beside the top: each about what the
// top costs.
void BM_BoardDeepPage(benchmark::State& state) {
  if (!StoreThere(state)) return;
  const long names = state.range(1);
  FilledStore filled(state.range(0) == 1, names);
  const board::BoardKey key = filled.store->Board(board::WhichBoard{}, names - 101, 1).rows.at(0).Key();
  for (auto _ : state) {
    if (state.range(2) == 0) {
      benchmark::DoNotOptimize(filled.store->Board(board::WhichBoard{}, names - 100, 100));
    } else {
      benchmark::DoNotOptimize(filled.store->BoardAfter(board::WhichBoard{}, key, 100));
    }
  }
}
BENCHMARK(BM_BoardDeepPage)->ArgNames({"postgres", "runs", "after"})->ArgsProduct({{0, 1}, {1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The top hundred through HTTP while four other clients read pages at the
// bottom of a million names: reads go side by side, none waits for another.
void BM_BoardTopBesideDeepPages(benchmark::State& state) {
  if (!StoreThere(state)) return;
  const bool postgres = state.range(0) == 1;
  Served served(postgres);
  Fill(postgres, served.folder, 1000000);
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::atomic<long> deep{0};
    std::vector<std::thread> diggers;
    for (int c = 0; c < 4; ++c) {
      diggers.emplace_back([&, c] {
        while (!done) {
          const auto latencies = Load(served.server->Port(), 1, 10, [c](int i) {
            return http::request<http::string_body>{
                http::verb::get, "/api/board?limit=100&offset=" + std::to_string(999'000 - 100 * ((c * 10 + i) % 50)),
                11};
          }, 200);
          deep += static_cast<long>(latencies.size());
        }
      });
    }
    const auto started = Clock::now();
    const auto latencies = Load(served.server->Port(), 1, 400, [](int) {
      return http::request<http::string_body>{http::verb::get, "/api/board?offset=0&limit=100", 11};
    }, 200);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    done = true;
    for (std::thread& digger : diggers) digger.join();
    Report(state, latencies, seconds);
    state.counters["deep_per_s"] = static_cast<double>(deep) / seconds;
  }
}
BENCHMARK(BM_BoardTopBesideDeepPages)->ArgName("postgres")->Arg(0)->Arg(1)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// One player's short game sent while another address has sent 20 games of
// two hours each (430,000 frames, about 0.8 s of a core each to play and
// reject: each claims a score it does not reach), checked by two worker processes: how long the player waits for
// the verdict, and how many of the flood's checks were made before theirs.
// With `same_address` the player sends from the flood's own address: one
// line, as every check stood before turns went round the clients.
void BM_PlayerWaitWhileFlooded(benchmark::State& state) {
  const std::string game = PlayedGame(0);
  const std::string flooding = PlayedGame(board::MostBoardFrames - 4000);
  if (game.empty() || flooding.empty()) {
    state.SkipWithError("the game did not end");
    return;
  }
  for (auto _ : state) {
    std::string folder;
    auto store = FreshStore(false, folder);
    board::Api api(*store, board::ApiOptions{});
    for (int i = 0; i < 20; ++i) {
      std::string flood = flooding;
      flood.insert(flood.find("claim score ") + 12, std::to_string(i + 1));
      api.Handle(board::ApiRequest{"POST", "/api/runs?name=f" + std::to_string(i), flood, "", "", "203.0.113.1"});
    }
    const auto sent = Clock::now();
    const auto answer =
        api.Handle(board::ApiRequest{"POST", "/api/runs?name=player", game, "", "",
                                     state.range(0) == 1 ? "203.0.113.1" : "198.51.100.2"});
    const std::string id = nlohmann::json::parse(answer.body)["id"];
    std::vector<pid_t> workers;
    for (int w = 0; w < 2; ++w) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        auto own = board::OpenSqliteStore(folder + "/board.sqlite");
        const std::atomic<bool> stop{false};
        board::RunWorker(*own, board::WorkerOptions{}, stop, true);
        ::_exit(0);
      }
      workers.push_back(pid);
    }
    while (store->Run(id)->status == board::RunStatus::Queued) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.counters["player_wait_s"] = std::chrono::duration<double>(Clock::now() - sent).count();
    state.counters["flood_checked_first"] = static_cast<double>(20 - store->Waiting());
    for (const pid_t pid : workers) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    store.reset();
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_PlayerWaitWhileFlooded)->ArgName("same_address")->Arg(0)->Arg(1)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
