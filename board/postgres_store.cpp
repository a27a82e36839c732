// The board on PostgreSQL, through libpqxx: the same store as the SQLite one,
// for a board that outgrows one machine. Workers on many machines claim
// checks with FOR UPDATE SKIP LOCKED, so no two take the same check and none
// waits for another's; every statement has its values bound.
#include <pqxx/pqxx>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "board/store.h"

namespace board {

namespace {

static_assert(static_cast<int>(RunStatus::Rejected) == 2, "the index runs_rejected names the rejected status");

constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS names (
  name TEXT PRIMARY KEY,
  key_hash TEXT NOT NULL,
  claimed BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL REFERENCES names(name),
  replay BYTEA NOT NULL,
  status INTEGER NOT NULL,
  reason TEXT NOT NULL,
  score INTEGER NOT NULL, stage INTEGER NOT NULL, retries INTEGER NOT NULL, frames INTEGER NOT NULL,
  submitted BIGINT NOT NULL,
  hidden BOOLEAN NOT NULL DEFAULT FALSE
);
CREATE INDEX IF NOT EXISTS runs_by_name ON runs(name, status, hidden);
CREATE INDEX IF NOT EXISTS runs_ranked ON runs(status, hidden, score DESC, retries, submitted);
CREATE INDEX IF NOT EXISTS runs_rejected ON runs(submitted) WHERE status = 2;
CREATE TABLE IF NOT EXISTS best (
  name TEXT PRIMARY KEY REFERENCES names(name),
  run_id TEXT NOT NULL REFERENCES runs(id),
  score INTEGER NOT NULL, retries INTEGER NOT NULL, submitted BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS best_ranked ON best(score DESC, retries, submitted, run_id);
CREATE TABLE IF NOT EXISTS totals (
  one INTEGER PRIMARY KEY CHECK (one = 1),
  names BIGINT NOT NULL
);
INSERT INTO totals (one, names) SELECT 1, COUNT(*) FROM best ON CONFLICT (one) DO NOTHING;
CREATE TABLE IF NOT EXISTS jobs (
  seq BIGSERIAL PRIMARY KEY,
  run_id TEXT NOT NULL UNIQUE REFERENCES runs(id),
  lease_until BIGINT NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0
);
)sql";

constexpr const char* RunColumns = "id, name, status, reason, score, stage, retries, frames, submitted, hidden";

RunRecord RunFrom(const pqxx::row& row) {
  RunRecord run;
  run.id = row[0].as<std::string>();
  run.name = row[1].as<std::string>();
  run.status = static_cast<RunStatus>(row[2].as<int>());
  run.reason = row[3].as<std::string>();
  run.score = row[4].as<std::int32_t>();
  run.stage = row[5].as<std::int32_t>();
  run.retries = row[6].as<std::int32_t>();
  run.frames = row[7].as<std::int32_t>();
  run.submitted = row[8].as<std::int64_t>();
  run.hidden = row[9].as<bool>();
  return run;
}

// Connections to one database, opened as they are first needed, each lent to
// one thread at a time. One that broke is dropped and another opened for the
// next caller, so a restarted database costs the requests of the moment only.
class Connections {
 public:
  Connections(std::string url, int most) : url_(std::move(url)), most_(most) {}

  class Lent {
   public:
    Lent(Connections& pool, std::unique_ptr<pqxx::connection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    ~Lent() { pool_.Return(std::move(connection_)); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    pqxx::connection& operator*() { return *connection_; }

   private:
    Connections& pool_;
    std::unique_ptr<pqxx::connection> connection_;
  };

  Lent Borrow() {
    std::unique_lock<std::mutex> hold(lock_);
    returned_.wait(hold, [&] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lent(*this, std::move(connection));
    }
    ++open_;
    hold.unlock();
    try {
      return Lent(*this, std::make_unique<pqxx::connection>(url_));
    } catch (...) {
      Return(nullptr);
      throw;
    }
  }

 private:
  void Return(std::unique_ptr<pqxx::connection> connection) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (connection != nullptr && connection->is_open()) {
        idle_.push_back(std::move(connection));
      } else {
        --open_;
      }
    }
    returned_.notify_one();
  }

  const std::string url_;
  const int most_;
  std::mutex lock_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  int open_ = 0;  // lent and idle
};

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections) : connections_(url, std::max(1, connections)) {
    Guarded([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      // One board at a time makes its tables; others wait for the lock.
      work.exec("SELECT pg_advisory_xact_lock(7061626)");
      work.exec(Schema);
      work.commit();
      return 0;
    }, "cannot open the board's database: ");
  }

  SubmitAnswer Submit(const Submission& submission, std::int64_t mostWaiting) override {
    return Guarded([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      SubmitAnswer answer;
      if (auto known = RunIn(work, submission.id)) {
        answer.result = SubmitResult::Known;
        answer.run = std::move(*known);
        return answer;
      }
      const pqxx::result claimed = work.exec_params(
          "INSERT INTO names (name, key_hash, claimed) VALUES ($1, $2, $3) ON CONFLICT (name) DO NOTHING RETURNING name",
          submission.name, submission.newKeyHash, submission.now);
      answer.claimedName = !claimed.empty();
      if (!answer.claimedName) {
        const pqxx::row owner = work.exec_params1("SELECT key_hash FROM names WHERE name = $1", submission.name);
        if (submission.keyHash.empty() || !SameSecretHash(owner[0].as<std::string>(), submission.keyHash)) {
          answer.result = SubmitResult::WrongKey;
          return answer;  // rolled back
        }
      }
      const bool playable = submission.admission.replay.has_value();
      if (playable && work.exec1("SELECT COUNT(*) FROM jobs")[0].as<std::int64_t>() >= mostWaiting) {
        answer.result = SubmitResult::QueueFull;
        answer.claimedName = false;
        return answer;  // rolled back, the name's claim with it
      }
      answer.run = RunOfSubmission(submission);
      const RunRecord& run = answer.run;
      const pqxx::result inserted = work.exec_params(
          "INSERT INTO runs (id, name, replay, status, reason, score, stage, retries, frames, submitted)"
          " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (id) DO NOTHING RETURNING id",
          run.id, run.name, pqxx::binarystring(submission.replay.data(), submission.replay.size()),
          static_cast<int>(run.status), run.reason, run.score, run.stage, run.retries, run.frames, run.submitted);
      if (inserted.empty()) {
        // The same file came in at the same moment through another server:
        // that one stored it, and this answer is the run as it was sent.
        work.abort();
        answer.result = SubmitResult::Known;
        answer.claimedName = false;
        return answer;
      }
      if (playable) work.exec_params("INSERT INTO jobs (run_id) VALUES ($1)", run.id);
      work.commit();
      return answer;
    });
  }

  std::optional<Job> ClaimJob(std::int64_t now, std::int64_t leaseMilliseconds) override {
    return Guarded([&](pqxx::connection& connection) -> std::optional<Job> {
      pqxx::work work(connection);
      const pqxx::result claimed = work.exec_params(
          "UPDATE jobs SET lease_until = $1, attempts = attempts + 1 WHERE seq = ("
          " SELECT seq FROM jobs WHERE lease_until <= $2 ORDER BY seq LIMIT 1 FOR UPDATE SKIP LOCKED)"
          " RETURNING run_id, attempts - 1",
          now + leaseMilliseconds, now);
      if (claimed.empty()) return std::nullopt;
      Job job;
      job.runId = claimed[0][0].as<std::string>();
      job.attempts = claimed[0][1].as<int>();
      const pqxx::row file = work.exec_params1("SELECT replay FROM runs WHERE id = $1", job.runId);
      job.replay = pqxx::binarystring(file[0]).str();
      work.commit();
      return job;
    });
  }

  void FinishJob(const std::string& runId, const Verdict& verdict, std::int64_t /*now*/) override {
    Guarded([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      const bool verified = verdict.rejection == Rejection::None;
      // Only a queued run changes: a check finished twice keeps the first outcome.
      work.exec_params(
          "UPDATE runs SET status = $1, reason = $2, score = CASE WHEN $3 THEN $4 ELSE score END,"
          " stage = CASE WHEN $3 THEN $5 ELSE stage END, retries = CASE WHEN $3 THEN $6 ELSE retries END"
          " WHERE id = $7 AND status = $8",
          static_cast<int>(verified ? RunStatus::Verified : RunStatus::Rejected),
          std::string(RejectionText(verdict.rejection)), verified, verdict.reached.score, verdict.reached.stage,
          verdict.reached.retries, runId, static_cast<int>(RunStatus::Queued));
      work.exec_params("DELETE FROM jobs WHERE run_id = $1", runId);
      if (verified) KeepBestOf(work, runId);
      work.commit();
      return 0;
    });
  }

  std::optional<RunRecord> Run(const std::string& id) override {
    return Guarded([&](pqxx::connection& connection) {
      pqxx::read_transaction work(connection);
      return RunIn(work, id);
    });
  }

  std::optional<std::string> Replay(const std::string& id) override {
    return Guarded([&](pqxx::connection& connection) -> std::optional<std::string> {
      pqxx::read_transaction work(connection);
      const pqxx::result file = work.exec_params("SELECT replay FROM runs WHERE id = $1", id);
      if (file.empty()) return std::nullopt;
      return pqxx::binarystring(file[0][0]).str();
    });
  }

  std::vector<RunRecord> RunsOfName(const std::string& name) override {
    return Guarded([&](pqxx::connection& connection) {
      pqxx::read_transaction work(connection);
      std::vector<RunRecord> runs;
      for (const pqxx::row& row : work.exec_params(std::string("SELECT ") + RunColumns +
                                                       " FROM runs WHERE name = $1 ORDER BY submitted DESC, id LIMIT 1000",
                                                   name)) {
        runs.push_back(RunFrom(row));
      }
      return runs;
    });
  }

  BoardPage Board(std::int64_t offset, std::int64_t limit) override {
    return Guarded([&](pqxx::connection& connection) {
      pqxx::read_transaction work(connection);
      BoardPage page;
      page.total = work.exec1("SELECT names FROM totals")[0].as<std::int64_t>();
      // Each name's best: the highest score, then the fewest retries, then the earliest.
      for (const pqxx::row& row : work.exec_params(
               "SELECT runs.id, runs.name, runs.status, runs.reason, runs.score, runs.stage, runs.retries,"
               " runs.frames, runs.submitted, runs.hidden FROM best JOIN runs ON runs.id = best.run_id"
               " ORDER BY best.score DESC, best.retries, best.submitted, best.run_id LIMIT $1 OFFSET $2",
               limit, offset)) {
        page.runs.push_back(RunFrom(row));
      }
      return page;
    });
  }

  std::optional<std::int64_t> PlaceOf(const std::string& name) override {
    return Guarded([&](pqxx::connection& connection) -> std::optional<std::int64_t> {
      pqxx::read_transaction work(connection);
      // The names ahead of it: a higher score, or the same score and ahead by
      // retries, then date, then id; each count a range of best_ranked.
      const pqxx::result place = work.exec_params(
          "SELECT 1 + (SELECT COUNT(*) FROM best WHERE score > mine.score)"
          " + (SELECT COUNT(*) FROM best WHERE score = mine.score"
          " AND (retries, submitted, run_id) < (mine.retries, mine.submitted, mine.run_id))"
          " FROM best AS mine WHERE mine.name = $1",
          name);
      if (place.empty()) return std::nullopt;
      return place[0][0].as<std::int64_t>();
    });
  }

  std::int64_t ForgetRejected(std::int64_t before) override {
    std::int64_t forgotten = 0;
    for (;;) {
      // A thousand at a time, so that no sweep holds locks for long.
      const auto gone = Guarded([&](pqxx::connection& connection) {
        pqxx::work work(connection);
        const pqxx::result deleted = work.exec_params(
            "DELETE FROM runs WHERE id IN (SELECT id FROM runs WHERE status = 2 AND submitted < $1 LIMIT 1000)",
            before);
        work.commit();
        return deleted.affected_rows();
      });
      forgotten += gone;
      if (gone < 1000) return forgotten;
    }
  }

  bool Hide(const std::string& id) override {
    return Guarded([&](pqxx::connection& connection) {
      pqxx::work work(connection);
      const pqxx::result hidden = work.exec_params("UPDATE runs SET hidden = TRUE WHERE id = $1 RETURNING id", id);
      if (!hidden.empty()) KeepBestOf(work, id);
      work.commit();
      return !hidden.empty();
    });
  }

  std::int64_t Waiting() override {
    return Guarded([&](pqxx::connection& connection) {
      pqxx::read_transaction work(connection);
      return work.exec1("SELECT COUNT(*) FROM jobs")[0].as<std::int64_t>();
    });
  }

 private:
  // The best run of the name `runId` runs under, after that run changed.
  static void KeepBestOf(pqxx::work& work, const std::string& runId) {
    const pqxx::result owner = work.exec_params("SELECT name FROM runs WHERE id = $1", runId);
    if (owner.empty()) return;
    const std::string name = owner[0][0].as<std::string>();
    const auto left = work.exec_params("DELETE FROM best WHERE name = $1", name).affected_rows();
    const auto came = work.exec_params(
                              "INSERT INTO best (name, run_id, score, retries, submitted)"
                              " SELECT name, id, score, retries, submitted FROM runs WHERE name = $1 AND status = $2"
                              " AND NOT hidden ORDER BY score DESC, retries, submitted, id LIMIT 1",
                              name, static_cast<int>(RunStatus::Verified))
                          .affected_rows();
    if (came != left) {
      work.exec_params("UPDATE totals SET names = names + $1",
                       static_cast<std::int64_t>(came) - static_cast<std::int64_t>(left));
    }
  }

  template <typename Read>
  std::optional<RunRecord> RunIn(Read& work, const std::string& id) {
    const pqxx::result rows =
        work.exec_params(std::string("SELECT ") + RunColumns + " FROM runs WHERE id = $1", id);
    if (rows.empty()) return std::nullopt;
    return RunFrom(rows[0]);
  }

  // A call on a connection of its own; the database's failures as the
  // store's own.
  template <typename Call>
  auto Guarded(Call call, const char* failed = "the board's database failed: ")
      -> decltype(call(std::declval<pqxx::connection&>())) {
    try {
      auto connection = connections_.Borrow();
      return call(*connection);
    } catch (const pqxx::failure& failure) {
      throw StoreError(failed + std::string(failure.what()));
    }
  }

  Connections connections_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections) {
  return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace board
