#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "core/error.hpp"

namespace zuna::importer {

// A statement file that cannot be read as its format expects. Line and column count from 1;
// 0 means the failure has no particular place (an unreadable file, a missing header).
class ParseError : public Error {
 public:
  ParseError(std::string file, std::size_t line, std::size_t column, const std::string& reason)
      : Error(compose(file, line, column, reason)), file_(std::move(file)), line_(line), column_(column) {}
  ParseError(std::string file, std::size_t line, const std::string& reason)
      : ParseError(std::move(file), line, 0, reason) {}

  const std::string& file() const { return file_; }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }

 private:
  static std::string compose(const std::string& file, std::size_t line, std::size_t column,
                             const std::string& reason) {
    std::string message = file;
    if (line != 0) message += ", line " + std::to_string(line);
    if (column != 0) message += ", column " + std::to_string(column);
    return message + ": " + reason;
  }

  std::string file_;
  std::size_t line_;
  std::size_t column_;
};

}  // namespace zuna::importer
