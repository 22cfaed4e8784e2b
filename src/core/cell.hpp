#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace zuna::core {

struct Missing {
  bool operator==(const Missing&) const = default;
};

// One value of a raw statement table as it was read from the file.
using Cell = std::variant<Missing, std::string, std::int64_t, double, std::chrono::sys_seconds>;

}  // namespace zuna::core
