#pragma once

#include "core/error.hpp"

namespace zuna::prepare {

// A preparation request that would damage stored data, such as a join under a taken name.
class PreparationError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::prepare
