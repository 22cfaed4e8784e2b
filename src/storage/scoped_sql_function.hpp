#pragma once

#include <sqlite3.h>

#include <string>

#include "storage/connection.hpp"

namespace zuna::storage {

// A function that SQL run on the connection can call while this lives; data reaches the
// function through sqlite3_user_data.
class ScopedSqlFunction {
 public:
  using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

  ScopedSqlFunction(Connection& conn, std::string name, int arguments, Body body, void* data);
  ~ScopedSqlFunction();
  ScopedSqlFunction(const ScopedSqlFunction&) = delete;
  ScopedSqlFunction& operator=(const ScopedSqlFunction&) = delete;

 private:
  Connection& conn_;
  std::string name_;
  int arguments_;
};

}  // namespace zuna::storage
