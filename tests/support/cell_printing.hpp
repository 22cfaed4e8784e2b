#pragma once

#include <ostream>

#include "core/cell.hpp"

namespace zuna::core {
// Lets a failing comparison show a missing cell instead of its bytes.
inline void PrintTo(const Missing&, std::ostream* out) { *out << "<missing>"; }
}  // namespace zuna::core
