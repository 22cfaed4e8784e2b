#pragma once

#include "core/error.hpp"

namespace zuna::runtime {

// A command line that cannot be run as given: one line on standard error, exit code 2.
class UsageError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::runtime
