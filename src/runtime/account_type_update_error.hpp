#pragma once

#include "core/error.hpp"

namespace zuna::runtime {

// Why an account-type update did not happen, in one line that says what to do next. When it is
// thrown, the local recognizer file and list of account types are as they were.
class AccountTypeUpdateError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::runtime
