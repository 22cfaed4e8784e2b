/*
 * With autocommit off a transaction is already open, so this one becomes a savepoint, whose
 * changes last only if the outer transaction commits.
 */
#include "storage/transaction.hpp"

#include <sqlite3.h>

#include "storage/connection.hpp"

namespace zuna::storage {

Transaction::Transaction(Connection& conn, Kind kind)
    : conn_(conn), nested_(sqlite3_get_autocommit(conn.handle()) == 0) {
  if (nested_) {
    conn_.execute("SAVEPOINT zuna_nested");
  } else {
    conn_.execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
  }
}

Transaction::~Transaction() {
  if (!open_) return;
  // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow.
  const char* undo = nested_ ? "ROLLBACK TO zuna_nested; RELEASE zuna_nested" : "ROLLBACK";
  sqlite3_exec(conn_.handle(), undo, nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  conn_.execute(nested_ ? "RELEASE zuna_nested" : "COMMIT");
  open_ = false;
}

}  // namespace zuna::storage
