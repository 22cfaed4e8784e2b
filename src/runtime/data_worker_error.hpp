#pragma once

#include "core/error.hpp"

namespace zuna::runtime {

// The data worker could not do what it was asked and said why ("dataworker_error").
class DataWorkerError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::runtime
