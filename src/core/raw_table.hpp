#pragma once

#include <string>
#include <vector>

#include "core/cell.hpp"

namespace zuna::core {

// A statement file's rows as read: named columns, every row as long as the header.
struct RawTable {
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
};

}  // namespace zuna::core
