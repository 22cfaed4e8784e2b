#pragma once

#include <stdexcept>
#include <string>

namespace zuna {

// Base of every failure the core reports; subsystems derive their own kinds from it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zuna
