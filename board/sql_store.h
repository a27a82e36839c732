// The board's store over any database the SQL seam (board/sql.h) reaches:
// sqlite_store.cpp and postgres_store.cpp open theirs with it.
#pragma once

#include <memory>

#include "board/sql.h"
#include "board/store.h"

namespace board {

// Moves the database on to this version's tables, then keeps the board in
// it; throws StoreError when it cannot.
std::unique_ptr<Store> OpenSqlStore(std::unique_ptr<sql::Database> database);

}  // namespace board
