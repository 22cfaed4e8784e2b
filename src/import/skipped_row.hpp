#pragma once

#include <cstddef>
#include <string>

namespace zuna::importer {

// A row of a statement that was left out while the rest imported: where it is and why.
struct SkippedRow {
  std::size_t line = 0;  // physical line of the file, from 1
  std::string reason;
  bool operator==(const SkippedRow&) const = default;
};

}  // namespace zuna::importer
