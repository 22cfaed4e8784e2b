#pragma once

#include <string>

#include "core/error.hpp"

namespace zuna::importer {

// A file that failed to import, with the code the user is shown ("Err01" ... "Err99").
class ImportError : public Error {
 public:
  ImportError(std::string code, const std::string& message) : Error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace zuna::importer
