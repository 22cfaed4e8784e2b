#include "storage/scoped_sql_function.hpp"

namespace zuna::storage {

ScopedSqlFunction::ScopedSqlFunction(Connection& conn, const char* name, int arguments, Body body, void* data)
    : conn_(conn), name_(name), arguments_(arguments) {
  conn.check(sqlite3_create_function_v2(conn.handle(), name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, data, body,
                                        nullptr, nullptr, nullptr),
             "registering an SQL function");
}

ScopedSqlFunction::~ScopedSqlFunction() {
  sqlite3_create_function_v2(conn_.handle(), name_, arguments_, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

}  // namespace zuna::storage
