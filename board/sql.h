// What the board's store asks of a database: statements with their values
// bound (never spliced into the text), run in a transaction that commits
// whole or not at all. SQLite and PostgreSQL each answer it in a file of
// their own, so that what the board keeps, and how, is written once
// (sql_store.cpp) and holds on both.
//
// Statements are written in the SQL both understand: values as $1, $2, ...,
// booleans as TRUE, FALSE and NOT, upserts with ON CONFLICT, RETURNING.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace board::sql {

// Bytes kept as they are (a replay file), not as text.
struct Blob {
  std::string_view bytes;
};
using Value = std::variant<std::nullptr_t, std::int64_t, bool, std::string_view, Blob>;

// One row of an answer, its columns by position.
class Row {
 public:
  struct Cell {
    bool null = true;
    bool integer = false;  // `number` holds it; otherwise `text` does
    std::int64_t number = 0;
    std::string text;
  };
  explicit Row(std::vector<Cell> cells) : cells_(std::move(cells)) {}
  bool IsNull(std::size_t column) const { return cells_.at(column).null; }
  std::int64_t Integer(std::size_t column) const;
  std::int32_t Int32(std::size_t column) const { return static_cast<std::int32_t>(Integer(column)); }
  bool Bool(std::size_t column) const;
  // Text and bytes alike.
  const std::string& Text(std::size_t column) const { return cells_.at(column).text; }

 private:
  std::vector<Cell> cells_;
};

class Transaction {
 public:
  virtual ~Transaction() = default;
  virtual std::vector<Row> Query(std::string_view sql, std::initializer_list<Value> values = {}) = 0;
  // The rows the statement changed.
  virtual std::int64_t Execute(std::string_view sql, std::initializer_list<Value> values = {}) = 0;
  // Statements without values, one after another (a schema).
  virtual void Script(std::string_view sql) = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  // Runs `work` in a transaction that writes: committed when it returns
  // true, rolled back when it returns false or throws. Writers take turns.
  virtual void Write(const std::function<bool(Transaction&)>& work) = 0;
  // Runs `work` in a transaction that only reads, beside other readers.
  virtual void Read(const std::function<void(Transaction&)>& work) = 0;
  // What a claim adds to its SELECT so that claimers on other connections
  // skip a row one of them holds instead of waiting for it ("" where
  // writers take turns anyway).
  virtual std::string_view SkipLocked() const = 0;
  // The schema's version as the database keeps it (0 for none), and its
  // setting, inside a writing transaction.
  virtual int SchemaVersion(Transaction& transaction) = 0;
  virtual void SetSchemaVersion(Transaction& transaction, int version) = 0;
  // The schema's steps in this database's own types: step 1 makes the
  // tables of the board's first version, step 2 moves them on to the next.
  // Each is run once, in order, by the store (sql_store.cpp).
  virtual std::string_view SchemaStep(int version) const = 0;
};

}  // namespace board::sql
