#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/sqlite_handles.hpp"

namespace zuna::storage {

class Connection;

// A prepared statement. Parameters are 1-based, columns 0-based; an empty optional binds NULL
// and a NULL column reads as an empty optional.
class Statement {
 public:
  Statement(Connection& conn, std::string_view sql);

  void bind(int index, std::nullopt_t);
  void bind(int index, std::int64_t value);
  void bind(int index, double value);
  void bind(int index, bool value) { bind(index, std::int64_t{value ? 1 : 0}); }
  void bind(int index, std::string_view value);
  void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
  void bind(int index, const char* value) { bind(index, std::string_view(value)); }
  template <typename T>
  void bind(int index, const std::optional<T>& value) {
    if (value) bind(index, *value);
    else bind(index, std::nullopt);
  }
  // Binds text without the copy bind makes; it must live until the next step and reset. For rows
  // inserted by the hundred thousand.
  void bind_kept(int index, std::string_view value);
  void bind_kept(int index, const std::string& value) { bind_kept(index, std::string_view(value)); }
  void bind_kept(int index, const std::optional<std::string>& value) {
    if (value) bind_kept(index, *value);
    else bind(index, std::nullopt);
  }

  // True while a row is available.
  bool step();
  // Ready to run again with new bindings.
  void reset();

  int column_count() const;
  int column_type(int column) const;
  bool is_null(int column) const;
  std::int64_t column_int(int column) const;
  double column_double(int column) const;
  std::string column_text(int column) const;
  // The text of the current row, valid until the next step or reset: no copy for a row read once.
  std::string_view column_view(int column) const;
  std::optional<std::int64_t> optional_int(int column) const;
  std::optional<double> optional_double(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::string column_name(int column) const;
  std::optional<std::string> column_declared_type(int column) const;

 private:
  void check_bind(int result);
  Connection& conn_;
  StatementPtr stmt_;
};

}  // namespace zuna::storage
