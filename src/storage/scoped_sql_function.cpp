/*
 * Registers a callback under a name and argument count, and removes it again with the same pair;
 * the connection must outlive the object.
 */
#include "storage/scoped_sql_function.hpp"

#include <utility>

namespace zuna::storage {

ScopedSqlFunction::ScopedSqlFunction(Connection& conn, std::string name, int arguments, Body body, void* data)
    : conn_(conn), name_(std::move(name)), arguments_(arguments) {
  conn.check(sqlite3_create_function_v2(conn.handle(), name_.c_str(), arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                        data, body, nullptr, nullptr, nullptr),
             "registering an SQL function");
}

// Null callbacks make SQLite delete the function. The result is ignored, as a destructor must not
// throw.
ScopedSqlFunction::~ScopedSqlFunction() {
  sqlite3_create_function_v2(conn_.handle(), name_.c_str(), arguments_, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

}  // namespace zuna::storage
