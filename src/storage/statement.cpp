/*
 * Wraps one prepared statement: bind values, step through the rows while reading columns, then
 * reset before binding again. Result codes from preparing, binding and stepping go to the
 * connection's check, so the connection must outlive the statement. Column reads are meaningful
 * only while step has just returned true.
 */
#include "storage/statement.hpp"

#include "storage/connection.hpp"

namespace zuna::storage {

Statement::Statement(Connection& conn, std::string_view sql) : conn_(conn) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(conn.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  // Owned before the check, so the handle is finalized even if the check throws.
  stmt_.reset(raw);
  conn_.check(rc, "preparing a statement");
}

void Statement::check_bind(int result) { conn_.check(result, "binding a value"); }

void Statement::bind(int index, std::nullopt_t) { check_bind(sqlite3_bind_null(stmt_.get(), index)); }

void Statement::bind(int index, std::int64_t value) {
  check_bind(sqlite3_bind_int64(stmt_.get(), index, value));
}

void Statement::bind(int index, double value) { check_bind(sqlite3_bind_double(stmt_.get(), index, value)); }

void Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away after
  // this call.
  check_bind(sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()),
                               SQLITE_TRANSIENT));
}

void Statement::bind_kept(int index, std::string_view value) {
  check_bind(sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  conn_.check(rc, "running a statement");
  return rc == SQLITE_ROW;
}

// sqlite3_reset repeats the error of the last step, which step has already checked, so its result
// is ignored. Resetting alone keeps the old bindings; clearing them turns every parameter to NULL.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

int Statement::column_count() const { return sqlite3_column_count(stmt_.get()); }

int Statement::column_type(int column) const { return sqlite3_column_type(stmt_.get(), column); }

bool Statement::is_null(int column) const { return column_type(column) == SQLITE_NULL; }

std::int64_t Statement::column_int(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

double Statement::column_double(int column) const { return sqlite3_column_double(stmt_.get(), column); }

std::string Statement::column_text(int column) const {
  // The text is fetched before its size because the fetch may convert the value to UTF-8 and
  // change the byte count.
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

std::string_view Statement::column_view(int column) const {
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  if (!text) return {};
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<std::int64_t> Statement::optional_int(int column) const {
  // SQLite reads NULL as 0, so only the type tells the two apart.
  if (is_null(column)) return std::nullopt;
  return column_int(column);
}

std::optional<double> Statement::optional_double(int column) const {
  if (is_null(column)) return std::nullopt;
  return column_double(column);
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return column_text(column);
}

std::string Statement::column_name(int column) const { return sqlite3_column_name(stmt_.get(), column); }

std::optional<std::string> Statement::column_declared_type(int column) const {
  // Null for a result column that is an expression and not a plain table column.
  const char* type = sqlite3_column_decltype(stmt_.get(), column);
  if (!type) return std::nullopt;
  return std::string(type);
}

}  // namespace zuna::storage
