// The board in one SQLite file: written ahead (WAL) and synced at every
// commit, so an answered submission survives a killed server; every
// statement prepared with its values bound, never spliced into its text.
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <utility>

#include "board/replay_check.h"
#include "board/store.h"

namespace board {

namespace {

static_assert(static_cast<int>(RunStatus::Rejected) == 2, "the index runs_rejected names the rejected status");

constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS names (
  name TEXT PRIMARY KEY,
  key_hash TEXT NOT NULL,
  claimed INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS runs (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL REFERENCES names(name),
  replay BLOB NOT NULL,
  status INTEGER NOT NULL,
  reason TEXT NOT NULL,
  score INTEGER NOT NULL, stage INTEGER NOT NULL, retries INTEGER NOT NULL, frames INTEGER NOT NULL,
  submitted INTEGER NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS runs_by_name ON runs(name, status, hidden);
CREATE INDEX IF NOT EXISTS runs_ranked ON runs(status, hidden, score DESC, retries, submitted);
-- The rejected runs by age (status 2), for the sweep that forgets old ones.
CREATE INDEX IF NOT EXISTS runs_rejected ON runs(submitted) WHERE status = 2;
-- Each name's best verified, visible run: what the board lists, kept as runs
-- are verified and hidden so that reading the board's top is an index scan.
CREATE TABLE IF NOT EXISTS best (
  name TEXT PRIMARY KEY REFERENCES names(name),
  run_id TEXT NOT NULL REFERENCES runs(id),
  score INTEGER NOT NULL, retries INTEGER NOT NULL, submitted INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS best_ranked ON best(score DESC, retries, submitted, run_id);
-- How many names the board lists, kept with `best`, so that every page of
-- the board reads its size instead of counting it.
CREATE TABLE IF NOT EXISTS totals (
  one INTEGER PRIMARY KEY CHECK (one = 1),
  names INTEGER NOT NULL
);
INSERT OR IGNORE INTO totals (one, names) SELECT 1, COUNT(*) FROM best;
CREATE TABLE IF NOT EXISTS jobs (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  run_id TEXT NOT NULL UNIQUE REFERENCES runs(id),
  lease_until INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0
);
)sql";

// One prepared statement, its values bound by position from 1.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("the board's database refused a statement: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int at, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, at, value));
    return *this;
  }
  Statement& Bind(int at, const std::string& text) {
    Check(sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int at, const std::string& bytes) {
    Check(sqlite3_bind_blob(statement_, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw StoreError(std::string("the board's database failed: ") + sqlite3_errmsg(db_));
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes == nullptr ? std::string() : std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  void Check(int result) {
    if (result != SQLITE_OK) throw StoreError(std::string("the board's database failed: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

void Execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : "unknown";
    sqlite3_free(message);
    throw StoreError("the board's database failed: " + text);
  }
}

// BEGIN IMMEDIATE takes the write lock at once, so two writers never both
// read and then race to write; rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Execute(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Execute(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

constexpr const char* RunColumns = "id, name, status, reason, score, stage, retries, frames, submitted, hidden";
std::string RunColumnsOf(const std::string& table) {
  return table + ".id, " + table + ".name, " + table + ".status, " + table + ".reason, " + table + ".score, " +
         table + ".stage, " + table + ".retries, " + table + ".frames, " + table + ".submitted, " + table + ".hidden";
}

RunRecord RunFrom(const Statement& row) {
  RunRecord run;
  run.id = row.Text(0);
  run.name = row.Text(1);
  run.status = static_cast<RunStatus>(row.Integer(2));
  run.reason = row.Text(3);
  run.score = static_cast<std::int32_t>(row.Integer(4));
  run.stage = static_cast<std::int32_t>(row.Integer(5));
  run.retries = static_cast<std::int32_t>(row.Integer(6));
  run.frames = static_cast<std::int32_t>(row.Integer(7));
  run.submitted = row.Integer(8);
  run.hidden = row.Integer(9) != 0;
  return run;
}

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open the board's database " + path + ": " + message);
    }
    // Another connection writing waits its turn instead of failing.
    sqlite3_busy_timeout(db_, 10000);
    try {
      Execute(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
      Execute(db_, Schema);
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  SubmitAnswer Submit(const Submission& submission, std::int64_t mostWaiting) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Transaction transaction(db_);
    SubmitAnswer answer;
    if (auto known = RunLocked(submission.id)) {
      answer.result = SubmitResult::Known;
      answer.run = std::move(*known);
      return answer;
    }
    Statement owner(db_, "SELECT key_hash FROM names WHERE name = ?");
    owner.Bind(1, submission.name);
    if (owner.Step()) {
      if (submission.keyHash.empty() || !SameSecretHash(owner.Text(0), submission.keyHash)) {
        answer.result = SubmitResult::WrongKey;
        return answer;
      }
    } else {
      Statement claim(db_, "INSERT INTO names (name, key_hash, claimed) VALUES (?, ?, ?)");
      claim.Bind(1, submission.name).Bind(2, submission.newKeyHash).Bind(3, submission.now).Step();
      answer.claimedName = true;
    }
    const bool playable = submission.admission.replay.has_value();
    if (playable && WaitingLocked() >= mostWaiting) {
      // Nothing is kept, the name's claim included.
      answer.result = SubmitResult::QueueFull;
      answer.claimedName = false;
      return answer;
    }
    answer.run = RunOfSubmission(submission);
    const RunRecord& run = answer.run;
    Statement insert(db_,
                     "INSERT INTO runs (id, name, replay, status, reason, score, stage, retries, frames, submitted)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, run.id).Bind(2, run.name).BindBlob(3, submission.replay);
    insert.Bind(4, static_cast<std::int64_t>(run.status)).Bind(5, run.reason).Bind(6, run.score);
    insert.Bind(7, run.stage).Bind(8, run.retries).Bind(9, run.frames).Bind(10, run.submitted).Step();
    if (playable) Statement(db_, "INSERT INTO jobs (run_id) VALUES (?)").Bind(1, run.id).Step();
    transaction.Commit();
    return answer;
  }

  std::optional<Job> ClaimJob(std::int64_t now, std::int64_t leaseMilliseconds) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Transaction transaction(db_);
    Statement next(db_,
                   "SELECT jobs.run_id, jobs.attempts, runs.replay FROM jobs JOIN runs ON runs.id = jobs.run_id"
                   " WHERE jobs.lease_until <= ? ORDER BY jobs.seq LIMIT 1");
    next.Bind(1, now);
    if (!next.Step()) return std::nullopt;
    Job job{next.Text(0), next.Text(2), static_cast<int>(next.Integer(1))};
    Statement lease(db_, "UPDATE jobs SET lease_until = ?, attempts = attempts + 1 WHERE run_id = ?");
    lease.Bind(1, now + leaseMilliseconds).Bind(2, job.runId).Step();
    transaction.Commit();
    return job;
  }

  void FinishJob(const std::string& runId, const Verdict& verdict, std::int64_t /*now*/) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Transaction transaction(db_);
    const bool verified = verdict.rejection == Rejection::None;
    // Only a queued run changes: a check finished twice, or late after
    // another worker took it over, leaves the first outcome.
    Statement finish(db_,
                     "UPDATE runs SET status = ?, reason = ?, score = CASE WHEN ? THEN ? ELSE score END,"
                     " stage = CASE WHEN ? THEN ? ELSE stage END, retries = CASE WHEN ? THEN ? ELSE retries END"
                     " WHERE id = ? AND status = ?");
    finish.Bind(1, static_cast<std::int64_t>(verified ? RunStatus::Verified : RunStatus::Rejected));
    finish.Bind(2, std::string(RejectionText(verdict.rejection)));
    finish.Bind(3, verified ? 1 : 0).Bind(4, verdict.reached.score);
    finish.Bind(5, verified ? 1 : 0).Bind(6, verdict.reached.stage);
    finish.Bind(7, verified ? 1 : 0).Bind(8, verdict.reached.retries);
    finish.Bind(9, runId).Bind(10, static_cast<std::int64_t>(RunStatus::Queued)).Step();
    Statement(db_, "DELETE FROM jobs WHERE run_id = ?").Bind(1, runId).Step();
    if (verified) KeepBestOf(runId);
    transaction.Commit();
  }

  std::optional<RunRecord> Run(const std::string& id) override {
    const std::lock_guard<std::mutex> hold(lock_);
    return RunLocked(id);
  }

  std::optional<std::string> Replay(const std::string& id) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement select(db_, "SELECT replay FROM runs WHERE id = ?");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return select.Text(0);
  }

  std::vector<RunRecord> RunsOfName(const std::string& name) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement select(db_, (std::string("SELECT ") + RunColumns +
                           " FROM runs WHERE name = ? ORDER BY submitted DESC, id LIMIT 1000")
                              .c_str());
    select.Bind(1, name);
    std::vector<RunRecord> runs;
    while (select.Step()) runs.push_back(RunFrom(select));
    return runs;
  }

  BoardPage Board(std::int64_t offset, std::int64_t limit) override {
    const std::lock_guard<std::mutex> hold(lock_);
    BoardPage page;
    Statement total(db_, "SELECT names FROM totals");
    if (total.Step()) page.total = total.Integer(0);
    // Each name's best: the highest score, then the fewest retries, then the earliest.
    Statement best(db_, (std::string("SELECT ") + RunColumnsOf("runs") +
                         " FROM best JOIN runs ON runs.id = best.run_id"
                         " ORDER BY best.score DESC, best.retries, best.submitted, best.run_id LIMIT ? OFFSET ?")
                            .c_str());
    best.Bind(1, limit).Bind(2, offset);
    while (best.Step()) page.runs.push_back(RunFrom(best));
    return page;
  }

  std::optional<std::int64_t> PlaceOf(const std::string& name) override {
    const std::lock_guard<std::mutex> hold(lock_);
    // The names ahead of it: a higher score, or the same score and ahead by
    // retries, then date, then id; each count a range of best_ranked.
    Statement place(db_,
                    "SELECT 1 + (SELECT COUNT(*) FROM best WHERE score > mine.score)"
                    " + (SELECT COUNT(*) FROM best WHERE score = mine.score"
                    " AND (retries, submitted, run_id) < (mine.retries, mine.submitted, mine.run_id))"
                    " FROM best AS mine WHERE mine.name = ?");
    place.Bind(1, name);
    if (!place.Step()) return std::nullopt;
    return place.Integer(0);
  }

  std::int64_t ForgetRejected(std::int64_t before) override {
    std::int64_t forgotten = 0;
    for (;;) {
      // A thousand at a time, so that submissions wait for no long sweep.
      const std::lock_guard<std::mutex> hold(lock_);
      Transaction transaction(db_);
      Statement forget(db_,
                       "DELETE FROM runs WHERE id IN (SELECT id FROM runs WHERE status = 2 AND submitted < ? LIMIT 1000)");
      forget.Bind(1, before).Step();
      const int gone = sqlite3_changes(db_);
      transaction.Commit();
      forgotten += gone;
      if (gone < 1000) return forgotten;
    }
  }

  bool Hide(const std::string& id) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Transaction transaction(db_);
    Statement hide(db_, "UPDATE runs SET hidden = 1 WHERE id = ?");
    hide.Bind(1, id).Step();
    const bool found = sqlite3_changes(db_) > 0;
    if (found) KeepBestOf(id);
    transaction.Commit();
    return found;
  }

  std::int64_t Waiting() override {
    const std::lock_guard<std::mutex> hold(lock_);
    return WaitingLocked();
  }

 private:
  // The best run of the name `runId` runs under, after that run changed.
  void KeepBestOf(const std::string& runId) {
    Statement owner(db_, "SELECT name FROM runs WHERE id = ?");
    owner.Bind(1, runId);
    if (!owner.Step()) return;
    const std::string name = owner.Text(0);
    Statement(db_, "DELETE FROM best WHERE name = ?").Bind(1, name).Step();
    const int left = sqlite3_changes(db_);
    Statement best(db_,
                   "INSERT INTO best (name, run_id, score, retries, submitted)"
                   " SELECT name, id, score, retries, submitted FROM runs WHERE name = ? AND status = ? AND hidden = 0"
                   " ORDER BY score DESC, retries, submitted, id LIMIT 1");
    best.Bind(1, name).Bind(2, static_cast<std::int64_t>(RunStatus::Verified)).Step();
    const int came = sqlite3_changes(db_);
    if (came != left) Statement(db_, "UPDATE totals SET names = names + ?").Bind(1, came - left).Step();
  }

  std::int64_t WaitingLocked() {
    Statement count(db_, "SELECT COUNT(*) FROM jobs");
    return count.Step() ? count.Integer(0) : 0;
  }

  std::optional<RunRecord> RunLocked(const std::string& id) {
    Statement select(db_, (std::string("SELECT ") + RunColumns + " FROM runs WHERE id = ?").c_str());
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return RunFrom(select);
  }

  std::mutex lock_;  // one statement or transaction at a time on the connection
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace board
