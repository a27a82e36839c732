// The board's store over any database the SQL seam (board/sql.h) reaches:
// sqlite_store.cpp and postgres_store.cpp open theirs with it.
#pragma once

#include <cstdint>
#include <memory>

#include "board/sql.h"
#include "board/store.h"

namespace board {

// Moves the database on to this version's tables, then keeps the board in
// it; throws StoreError when it cannot.
std::unique_ptr<Store> OpenSqlStore(std::unique_ptr<sql::Database> database);

// The number a board's rows carry in the store's `ranked` table (for a
// benchmark that fills the tables itself).
std::int64_t BoardNumberOf(const WhichBoard& board);

}  // namespace board
