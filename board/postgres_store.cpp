// The board on PostgreSQL, through libpqxx: the same store as the SQLite one,
// for a board that outgrows one machine. Workers on many machines claim
// checks with FOR UPDATE SKIP LOCKED, so no two take the same check and none
// waits for another's.
#include <pqxx/pqxx>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "board/run_check.h"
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

// Version 2, as in sqlite_store.cpp.
constexpr const char* SecondTables = R"sql(
ALTER TABLE runs ADD COLUMN game TEXT;
ALTER TABLE runs ADD COLUMN claim_score INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN claim_stage INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN claim_retries INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN played BOOLEAN NOT NULL DEFAULT FALSE;
ALTER TABLE runs ADD COLUMN verified_at BIGINT;
ALTER TABLE runs ADD COLUMN splits_known BOOLEAN NOT NULL DEFAULT FALSE;
ALTER TABLE jobs ADD COLUMN client TEXT NOT NULL DEFAULT '';
ALTER TABLE jobs ADD COLUMN name TEXT NOT NULL DEFAULT '';
ALTER TABLE jobs ADD COLUMN turn BIGINT NOT NULL DEFAULT 0;
ALTER TABLE jobs ADD COLUMN cost BIGINT NOT NULL DEFAULT 0;
ALTER TABLE jobs ADD COLUMN refill BOOLEAN NOT NULL DEFAULT FALSE;
CREATE INDEX jobs_by_turn ON jobs(refill, turn, seq);
CREATE INDEX jobs_by_client ON jobs(client, turn);
CREATE INDEX jobs_by_name ON jobs(name);
CREATE TABLE refusals (
  id TEXT PRIMARY KEY,
  reason TEXT NOT NULL,
  submitted BIGINT NOT NULL
);
CREATE INDEX refusals_by_age ON refusals(submitted);
CREATE TABLE splits (
  run_id TEXT NOT NULL REFERENCES runs(id),
  stage INTEGER NOT NULL, points INTEGER NOT NULL, frames INTEGER NOT NULL, retries INTEGER NOT NULL,
  cleared BOOLEAN NOT NULL DEFAULT FALSE,
  PRIMARY KEY (run_id, stage)
);
CREATE TABLE ranked (
  board BIGINT NOT NULL,
  name TEXT NOT NULL REFERENCES names(name),
  run_id TEXT NOT NULL REFERENCES runs(id),
  value BIGINT NOT NULL, retries INTEGER NOT NULL, submitted BIGINT NOT NULL,
  PRIMARY KEY (board, name)
);
CREATE INDEX ranked_order ON ranked(board, value DESC, retries, submitted, run_id);
CREATE TABLE ranked_counts (board BIGINT NOT NULL, value BIGINT NOT NULL, names BIGINT NOT NULL, PRIMARY KEY (board, value));
CREATE TABLE ranked_bands (board BIGINT NOT NULL, band BIGINT NOT NULL, names BIGINT NOT NULL, PRIMARY KEY (board, band));
CREATE TABLE ranked_totals (board BIGINT PRIMARY KEY, names BIGINT NOT NULL);
)sql";

// The types whose values come as numbers, and bytea, which comes escaped.
constexpr pqxx::oid Int8 = 20, Int2 = 21, Int4 = 23, Bool = 16, Bytea = 17;

// Adapts one libpqxx transaction to the store's sql::Transaction. Values go to the server as text
// parameters, and result cells come back with integer, boolean and bytea columns turned into
// numbers or raw bytes. It holds only a reference, so it must not outlive the transaction it was
// given.
class PostgresTransaction final : public sql::Transaction {
 public:
  explicit PostgresTransaction(pqxx::transaction_base& work) : work_(work) {}

  // Query and Execute both go through Run. Query converts the whole result into rows, while
  // Execute returns only the number of rows the statement changed.
  std::vector<sql::Row> Query(std::string_view sql, std::initializer_list<sql::Value> values) override {
    return Rows(Run(sql, values));
  }
  std::int64_t Execute(std::string_view sql, std::initializer_list<sql::Value> values) override {
    return static_cast<std::int64_t>(Run(sql, values).affected_rows());
  }
  // Sent without parameters, so the text may hold several statements at once, as the table scripts
  // do.
  void Script(std::string_view sql) override { work_.exec(std::string(sql)); }

 private:
  // texts and nulls are filled in step, one entry per value, so index i in each refers to the same
  // parameter.
  pqxx::result Run(std::string_view sql, std::initializer_list<sql::Value> values) {
    // Every value goes as text; bytes as bytea's hex form.
    std::vector<std::string> texts;
    texts.reserve(values.size());
    std::vector<bool> nulls;
    for (const sql::Value& value : values) {
      nulls.push_back(std::holds_alternative<std::nullptr_t>(value));
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        texts.push_back(std::to_string(*number));
      } else if (const auto* flag = std::get_if<bool>(&value)) {
        texts.push_back(*flag ? "true" : "false");
      } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        texts.emplace_back(*text);
      } else if (const auto* blob = std::get_if<sql::Blob>(&value)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(blob->bytes.data());
        // The bytes are prefixed with \x, the hex form that bytea accepts as text input.
        texts.push_back("\\x" + LowerHex(bytes, blob->bytes.size()));
      } else {
        // Only a null reaches this branch. It gets an empty placeholder so the indices stay
        // aligned, and its pointer becomes nullptr below.
        texts.emplace_back();
      }
    }
    std::vector<const char*> pointers;
    // The pointers are taken only after texts has stopped growing, since a reallocation could move
    // the strings' characters. A nullptr tells the server the parameter is NULL.
    for (size_t i = 0; i < texts.size(); ++i) pointers.push_back(nulls[i] ? nullptr : texts[i].c_str());
    return work_.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(pointers));
  }

  // Each column's kind is chosen by its type oid. The three integer types become integers, and a
  // boolean becomes the integer 1 or 0, so a BOOLEAN column such as hidden reads false as 0. A
  // bytea value is unescaped into raw bytes, and any other type keeps its text form.
  static std::vector<sql::Row> Rows(const pqxx::result& result) {
    std::vector<sql::Row> rows;
    rows.reserve(result.size());
    for (const pqxx::row& row : result) {
      std::vector<sql::Row::Cell> cells(row.size());
      for (pqxx::row::size_type column = 0; column < row.size(); ++column) {
        const pqxx::field field = row[column];
        sql::Row::Cell& cell = cells[column];
        cell.null = field.is_null();
        // A null cell keeps the Cell's defaults for its other fields.
        if (cell.null) continue;
        const pqxx::oid type = field.type();
        if (type == Int8 || type == Int2 || type == Int4) {
          cell.integer = true;
          cell.number = field.as<std::int64_t>();
        } else if (type == Bool) {
          cell.integer = true;
          cell.number = field.as<bool>() ? 1 : 0;
        } else if (type == Bytea) {
          cell.text = pqxx::binarystring(field).str();
        } else {
          cell.text = field.as<std::string>();
        }
      }
      rows.emplace_back(std::move(cells));
    }
    return rows;
  }

  pqxx::transaction_base& work_;
};

// Connections to one database, opened as they are first needed, each lent to
// one thread at a time. One that broke is dropped and another opened for the
// next caller, so a restarted database costs the requests of the moment only.
class PostgresDatabase final : public sql::Database {
 public:
  // most is raised to at least 1, so a limit of 0 or less becomes 1. Otherwise Borrow would wait
  // forever, since open_ < most_ could never hold.
  PostgresDatabase(std::string url, int most) : url_(std::move(url)), most_(std::max(1, most)) {}

  // Guarded turns any exception from work into a StoreError, and the connection goes back to the
  // pool either way. A transaction that is not committed is never applied.
  void Write(const std::function<bool(sql::Transaction&)>& work) override {
    Guarded([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      PostgresTransaction t(transaction);
      if (work(t)) transaction.commit();  // otherwise rolled back as it goes
    });
  }
  void Read(const std::function<void(sql::Transaction&)>& work) override {
    Guarded([&](pqxx::connection& connection) {
      // A read_transaction is never committed here, and the server refuses writes made inside it.
      pqxx::read_transaction transaction(connection);
      PostgresTransaction t(transaction);
      work(t);
    });
  }
  // The clause carries its own leading space, so it can be joined straight onto the end of a
  // query's text.
  std::string_view SkipLocked() const override { return " FOR UPDATE SKIP LOCKED"; }
  // An advisory lock taken with _xact_ lasts until the transaction ends, so a commit or a rollback
  // frees it with no explicit unlock. An empty board_version table means a new database, which
  // reports version 0.
  int SchemaVersion(sql::Transaction& t) override {
    // One board at a time moves the tables on; others wait for the lock.
    t.Query("SELECT pg_advisory_xact_lock(7061626)");
    t.Script("CREATE TABLE IF NOT EXISTS board_version (one INTEGER PRIMARY KEY CHECK (one = 1),"
             " version INTEGER NOT NULL)");
    const auto rows = t.Query("SELECT version FROM board_version");
    return rows.empty() ? 0 : static_cast<int>(rows[0].Integer(0));
  }
  // The CHECK on one keeps a single row, and the upsert replaces its version instead of adding a
  // second row.
  void SetSchemaVersion(sql::Transaction& t, int version) override {
    t.Execute("INSERT INTO board_version (one, version) VALUES (1, $1)"
              " ON CONFLICT (one) DO UPDATE SET version = excluded.version",
              {std::int64_t{version}});
  }
  // Version 1 gets FirstTables and any other number gets SecondTables. SecondTables has no IF NOT
  // EXISTS on its statements, so it depends on running only once, as recorded by the version row.
  std::string_view SchemaStep(int version) const override { return version == 1 ? FirstTables : SecondTables; }

 private:
  // A call on a connection of its own; the database's failures as the
  // store's own.
  template <typename Call>
  void Guarded(Call call) {
    // Lent is built inside the try, so a failed connect is also reported as a StoreError. A
    // StoreError is rethrown unchanged so it is not wrapped twice.
    try {
      Lent connection(*this);
      call(*connection.connection);
    } catch (const StoreError&) {
      throw;
    } catch (const std::exception& failure) {
      throw StoreError(std::string("the board's database failed: ") + failure.what());
    }
  }

  // Borrows in its constructor and returns in its destructor, so the connection goes back even
  // when the call throws.
  struct Lent {
    explicit Lent(PostgresDatabase& from) : pool(from), connection(from.Borrow()) {}
    ~Lent() { pool.Return(std::move(connection)); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    PostgresDatabase& pool;
    std::unique_ptr<pqxx::connection> connection;
  };

  std::unique_ptr<pqxx::connection> Borrow() {
    std::unique_lock<std::mutex> hold(lock_);
    // Waits until an idle connection exists or fewer than most_ are open. For example, with most_
    // 4 and all 4 lent, the caller waits for a Return.
    returned_.wait(hold, [&] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // The slot is counted before the lock is released, so other threads see it taken while this
    // thread connects outside the lock. A slow connect therefore does not hold up callers that can
    // use idle connections.
    ++open_;
    hold.unlock();
    try {
      return std::make_unique<pqxx::connection>(url_);
    } catch (...) {
      // A failed connect gives its reserved slot back, which lowers open_ and wakes a waiting
      // caller, before the failure propagates.
      Return(nullptr);
      throw;
    }
  }
  void Return(std::unique_ptr<pqxx::connection> connection) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      // A closed connection is dropped rather than pooled, and open_ falls by one so the next
      // Borrow may open a fresh connection.
      if (connection != nullptr && connection->is_open()) {
        idle_.push_back(std::move(connection));
      } else {
        --open_;
      }
    }
    // Called after the lock is released, so the woken thread can take the lock at once.
    returned_.notify_one();
  }

  const std::string url_;
  const int most_;
  std::mutex lock_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  int open_ = 0;  // lent and idle
};

}  // namespace

// Failures while opening, including the schema steps run by OpenSqlStore, are reported with a
// prefix saying the database could not be opened.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections) {
  try {
    return OpenSqlStore(std::make_unique<PostgresDatabase>(url, connections));
  } catch (const StoreError& failure) {
    throw StoreError(std::string("cannot open the board's database: ") + failure.what());
  }
}

}  // namespace board
