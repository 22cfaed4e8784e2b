#pragma once

#include <string>

#include "core/error.hpp"

namespace zuna::storage {

// A database failure with SQLite's result code (26 for a wrong key or a file that is no database).
class StorageError : public Error {
 public:
  StorageError(int result_code, const std::string& message)
      : Error(message), result_code_(result_code) {}
  int result_code() const { return result_code_; }

 private:
  int result_code_;
};

}  // namespace zuna::storage
