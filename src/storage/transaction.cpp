#include "storage/transaction.hpp"

#include <sqlite3.h>

#include "storage/connection.hpp"

namespace zuna::storage {

Transaction::Transaction(Connection& conn, Kind kind) : conn_(conn) {
  conn_.execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  if (open_) sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  conn_.execute("COMMIT");
  open_ = false;
}

}  // namespace zuna::storage
