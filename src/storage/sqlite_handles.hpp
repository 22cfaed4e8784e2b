/*
 * Owning pointers for SQLite's handles; sqlite3_close_v2 accepts statements still open and frees
 * the connection after the last is finalized.
 */
#pragma once

#include <sqlite3.h>

#include <memory>

namespace zuna::storage {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace zuna::storage
