// The board in one SQLite file: written ahead (WAL) and synced at every
// commit, so an answered submission survives a killed server. Each serving
// thread borrows a connection of its own: readers read side by side while
// a writer writes, and the writers of this process take turns among
// themselves (those of other processes, the workers, wait on the file's lock).
#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/sql.h"
#include "board/sql_store.h"
#include "board/store.h"

namespace board {

namespace {

// The tables of the board's first version, as it made them.
constexpr const char* FirstTables = R"sql(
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
-- Each name's best verified, visible run: what the board lists.
CREATE TABLE IF NOT EXISTS best (
  name TEXT PRIMARY KEY REFERENCES names(name),
  run_id TEXT NOT NULL REFERENCES runs(id),
  score INTEGER NOT NULL, retries INTEGER NOT NULL, submitted INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS best_ranked ON best(score DESC, retries, submitted, run_id);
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

// Version 2: a run's game, its claim apart from what was reached, when it
// was verified and what it made of each stage; the checks' turns and whose
// they are; refused files as records; and every board (the whole game's and
// each stage's, for all time, a day and a week) with its counts by value.
constexpr const char* SecondTables = R"sql(
ALTER TABLE runs ADD COLUMN game TEXT;
ALTER TABLE runs ADD COLUMN claim_score INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN claim_stage INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN claim_retries INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN played INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN verified_at INTEGER;
ALTER TABLE runs ADD COLUMN splits_known INTEGER NOT NULL DEFAULT 0;
ALTER TABLE jobs ADD COLUMN client TEXT NOT NULL DEFAULT '';
ALTER TABLE jobs ADD COLUMN name TEXT NOT NULL DEFAULT '';
ALTER TABLE jobs ADD COLUMN turn INTEGER NOT NULL DEFAULT 0;
ALTER TABLE jobs ADD COLUMN cost INTEGER NOT NULL DEFAULT 0;
ALTER TABLE jobs ADD COLUMN refill INTEGER NOT NULL DEFAULT 0;
CREATE INDEX jobs_by_turn ON jobs(refill, turn, seq);
CREATE INDEX jobs_by_client ON jobs(client, turn);
CREATE INDEX jobs_by_name ON jobs(name);
CREATE TABLE refusals (
  id TEXT PRIMARY KEY,
  reason TEXT NOT NULL,
  submitted INTEGER NOT NULL
);
CREATE INDEX refusals_by_age ON refusals(submitted);
CREATE TABLE splits (
  run_id TEXT NOT NULL REFERENCES runs(id),
  stage INTEGER NOT NULL, points INTEGER NOT NULL, frames INTEGER NOT NULL, retries INTEGER NOT NULL,
  cleared INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (run_id, stage)
);
CREATE TABLE ranked (
  board INTEGER NOT NULL,
  name TEXT NOT NULL REFERENCES names(name),
  run_id TEXT NOT NULL REFERENCES runs(id),
  value INTEGER NOT NULL, retries INTEGER NOT NULL, submitted INTEGER NOT NULL,
  PRIMARY KEY (board, name)
);
CREATE INDEX ranked_order ON ranked(board, value DESC, retries, submitted, run_id);
CREATE TABLE ranked_counts (board INTEGER NOT NULL, value INTEGER NOT NULL, names INTEGER NOT NULL, PRIMARY KEY (board, value));
CREATE TABLE ranked_bands (board INTEGER NOT NULL, band INTEGER NOT NULL, names INTEGER NOT NULL, PRIMARY KEY (board, band));
CREATE TABLE ranked_totals (board INTEGER PRIMARY KEY, names INTEGER NOT NULL);
)sql";

// Throws the connection's latest error text as a StoreError, so it must be called right after the
// failing call, before another call on the same handle changes that text.
[[noreturn]] void Failed(sqlite3* db) {
  throw StoreError(std::string("the board's database failed: ") + sqlite3_errmsg(db));
}

// Runs one or more statements with no rows wanted; the error text is allocated by SQLite, so it is
// copied into a string before sqlite3_free and only then thrown.
void Script(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : "unknown";
    sqlite3_free(message);
    throw StoreError("the board's database failed: " + text);
  }
}

// One connection and the statements it prepared, each kept for its next use.
class Connection {
 public:
  // NOMUTEX leaves locking to the pool, which lends each connection to one thread at a time.
  explicit Connection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
      // closed; a null handle means SQLite could not allocate one.
      const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open the board's database " + path + ": " + message);
    }
    // A writer of another process waits its turn instead of failing.
    sqlite3_busy_timeout(db_, 10000);
    // Journal mode, sync level and foreign keys are set on every connection, because foreign-key
    // enforcement is per connection and a connection that skipped it would write unchecked rows.
    try {
      Script(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    } catch (...) {
      // A constructor that throws runs no destructor, so the handle is closed here.
      sqlite3_close(db_);
      throw;
    }
  }
  ~Connection() {
    // Every cached statement is finalized before the close, since SQLite will not fully close a
    // connection that still has statements open.
    for (auto& [text, prepared] : statements_) sqlite3_finalize(prepared.statement);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Handle() const { return db_; }

  // A statement prepared once and reused; slots maps the caller's values, by position, to SQLite's
  // parameter indexes.
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    std::vector<int> slots;  // where $1, $2, ... go (0: not used)
  };
  // Looks the statement up by its exact text, so the same SQL with different spacing is prepared
  // and cached twice; the reference stays valid because unordered_map never moves its elements.
  Prepared& Statement(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found != statements_.end()) return found->second;
    Prepared prepared;
    // When preparing fails nothing is cached, so the next call with the same text tries again.
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &prepared.statement, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("the board's database refused a statement: ") + sqlite3_errmsg(db_));
    }
    // For each position i asks where "$i" sits; a statement whose parameters are not named $1, $2,
    // ... gets 0 there, and values at such positions are dropped when binding.
    for (int i = 1; i <= sqlite3_bind_parameter_count(prepared.statement); ++i) {
      prepared.slots.push_back(sqlite3_bind_parameter_index(prepared.statement, ("$" + std::to_string(i)).c_str()));
    }
    return statements_.emplace(std::string(sql), prepared).first->second;
  }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, Prepared> statements_;
};

class SqliteTransaction final : public sql::Transaction {
 public:
  // Holds only a reference; it lives inside InTransaction while the connection is borrowed and
  // must not outlive that call.
  explicit SqliteTransaction(Connection& connection) : connection_(connection) {}

  std::vector<sql::Row> Query(std::string_view sql, std::initializer_list<sql::Value> values) override {
    std::vector<sql::Row> rows;
    Run(sql, values, &rows);
    return rows;
  }
  // Returns the rows changed by the last write on this connection.
  std::int64_t Execute(std::string_view sql, std::initializer_list<sql::Value> values) override {
    Run(sql, values, nullptr);
    return sqlite3_changes(connection_.Handle());
  }
  // Copied into a std::string because sqlite3_exec needs a terminated string, which a string_view
  // need not be.
  void Script(std::string_view sql) override { board::Script(connection_.Handle(), std::string(sql).c_str()); }

 private:
  // Binds values, steps to the end and, when rows is given, collects every row; with rows null,
  // result rows are stepped past and thrown away.
  void Run(std::string_view sql, std::initializer_list<sql::Value> values, std::vector<sql::Row>* rows) {
    sqlite3* db = connection_.Handle();
    Connection::Prepared& prepared = connection_.Statement(sql);
    sqlite3_stmt* statement = prepared.statement;
    // Unbound and ready again however this ends.
    struct Reset {
      sqlite3_stmt* statement;
      // SQLITE_STATIC makes SQLite borrow the caller's bytes, so clearing the bindings on every
      // exit keeps the cached statement from pointing at memory that is gone once this call
      // returns.
      ~Reset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      }
    } reset{statement};
    int at = 0;
    for (const sql::Value& value : values) {
      // A value past the known slots, or whose slot is 0, is skipped: three values for a
      // two-parameter statement bind the first two and ignore the third.
      const int slot = at < static_cast<int>(prepared.slots.size()) ? prepared.slots[static_cast<size_t>(at)] : 0;
      ++at;
      if (slot == 0) continue;
      int result = SQLITE_OK;
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        result = sqlite3_bind_int64(statement, slot, *number);
      } else if (const auto* flag = std::get_if<bool>(&value)) {
        // SQLite has no boolean type, so true binds as 1 and false as 0.
        result = sqlite3_bind_int64(statement, slot, *flag ? 1 : 0);
      } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        result = sqlite3_bind_text(statement, slot, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
      } else if (const auto* blob = std::get_if<sql::Blob>(&value)) {
        result = sqlite3_bind_blob(statement, slot, blob->bytes.data(), static_cast<int>(blob->bytes.size()),
                                   SQLITE_STATIC);
      } else {
        // Whatever else the value holds is bound as NULL.
        result = sqlite3_bind_null(statement, slot);
      }
      if (result != SQLITE_OK) Failed(db);
    }
    for (;;) {
      const int step = sqlite3_step(statement);
      // SQLITE_DONE ends the loop normally; any code other than a row, such as a constraint
      // failure or a busy timeout, throws.
      if (step == SQLITE_DONE) return;
      if (step != SQLITE_ROW) Failed(db);
      if (rows == nullptr) continue;
      std::vector<sql::Row::Cell> cells(static_cast<size_t>(sqlite3_column_count(statement)));
      for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
        sql::Row::Cell& cell = cells[static_cast<size_t>(column)];
        const int type = sqlite3_column_type(statement, column);
        cell.null = type == SQLITE_NULL;
        // Integers keep their number; every other non-null column is read as raw bytes into text.
        if (type == SQLITE_INTEGER) {
          cell.integer = true;
          cell.number = sqlite3_column_int64(statement, column);
        } else if (!cell.null) {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
          // A zero-length blob comes back as a null pointer, which leaves the text empty.
          if (bytes != nullptr) cell.text.assign(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
        }
      }
      rows->emplace_back(std::move(cells));
    }
  }

  Connection& connection_;
};

class SqliteDatabase final : public sql::Database {
 public:
  // ":memory:" is held to one connection because each in-memory connection would open a separate
  // empty database; any other limit below 1 becomes 1.
  SqliteDatabase(std::string path, int most) : path_(std::move(path)), most_(path_ == ":memory:" ? 1 : std::max(1, most)) {
    // The first connection opens at once, so that a file that cannot be
    // opened is said when the board starts.
    Return(Open());
  }

  // The mutex lets only one of this process's writers proceed at a time, and BEGIN IMMEDIATE takes
  // the file's write lock at the start, so another process's writer makes this one wait under the
  // busy timeout instead of failing partway through.
  void Write(const std::function<bool(sql::Transaction&)>& work) override {
    const std::lock_guard<std::mutex> turn(writing_);
    InTransaction("BEGIN IMMEDIATE", work);
  }
  // A deferred BEGIN takes no write lock, so reads run beside the writer; the work always counts
  // as success and the transaction is committed.
  void Read(const std::function<void(sql::Transaction&)>& work) override {
    InTransaction("BEGIN", [&](sql::Transaction& t) {
      work(t);
      return true;
    });
  }
  // No row-locking clause is offered for SQLite.
  std::string_view SkipLocked() const override { return ""; }
  // The schema version lives in the file's user_version, which is 0 in a new file.
  int SchemaVersion(sql::Transaction& t) override { return static_cast<int>(t.Query("PRAGMA user_version")[0].Integer(0)); }
  void SetSchemaVersion(sql::Transaction& t, int version) override {
    t.Script("PRAGMA user_version = " + std::to_string(version));
  }
  // Version 1 gets the first tables; any other number gets the second step's changes.
  std::string_view SchemaStep(int version) const override { return version == 1 ? FirstTables : SecondTables; }

 private:
  std::unique_ptr<Connection> Open() { return std::make_unique<Connection>(path_); }

  // The Back guard returns the connection to the pool on every path, including throws from BEGIN,
  // the work or COMMIT.
  void InTransaction(const char* begin, const std::function<bool(sql::Transaction&)>& work) {
    std::unique_ptr<Connection> connection = Borrow();
    struct Back {
      SqliteDatabase& pool;
      std::unique_ptr<Connection>& connection;
      ~Back() { pool.Return(std::move(connection)); }
    } back{*this, connection};
    Script(connection->Handle(), begin);
    bool commit = false;
    try {
      SqliteTransaction transaction(*connection);
      commit = work(transaction);
    } catch (...) {
      // The result of this rollback is ignored so that the work's own exception is the one that
      // reaches the caller.
      sqlite3_exec(connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // The work returned false, so its changes are rolled back and nothing is reported as an error.
    if (!commit) {
      Script(connection->Handle(), "ROLLBACK");
      return;
    }
    if (sqlite3_exec(connection->Handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      // The message is copied before ROLLBACK, which would replace it with its own.
      const std::string message = sqlite3_errmsg(connection->Handle());
      sqlite3_exec(connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw StoreError("the board's database failed: " + message);
    }
  }

  // Waits until a connection is idle or fewer than most_ are open, preferring the most recently
  // returned idle one.
  std::unique_ptr<Connection> Borrow() {
    std::unique_lock<std::mutex> hold(lock_);
    returned_.wait(hold, [&] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // The count goes up before the lock is released, so borrowers opening at the same time cannot
    // pass most_; if opening fails, Return(nullptr) gives the count back and wakes a waiter.
    ++open_;
    hold.unlock();
    try {
      return Open();
    } catch (...) {
      Return(nullptr);
      throw;
    }
  }
  // A null connection stands for one that no longer exists and lowers the count; a real one joins
  // the idle list. In both cases one waiter is woken after the lock is released.
  void Return(std::unique_ptr<Connection> connection) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (connection != nullptr) {
        idle_.push_back(std::move(connection));
      } else {
        --open_;
      }
    }
    returned_.notify_one();
  }

  const std::string path_;
  const int most_;
  // Serializes this process's writers; it is held for the whole write transaction.
  std::mutex writing_;
  // Guards idle_ and open_; returned_ is signalled whenever either changes in a way that could let
  // a waiting borrower go on.
  std::mutex lock_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 1;  // lent and idle; the first is opened by the constructor
};

}  // namespace

// connections is the most the pool will keep open at once; OpenSqlStore then brings the file's
// tables up to date and may throw StoreError.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, int connections) {
  return OpenSqlStore(std::make_unique<SqliteDatabase>(path, connections));
}

}  // namespace board
