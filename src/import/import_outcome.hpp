#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/skipped_row.hpp"

namespace zuna::importer {

// What became of one imported file, for the caller to report per file: two files of the same
// name in one import are told apart by their outcomes, not by the dataset they share.
struct ImportOutcome {
  std::string code;     // "" when the file was imported, else "Err00".."Err99"
  std::string reason;   // why it failed, a plain sentence for users; "" on success
  std::string account;  // the dataset's account after the import ("" on failure)
  std::size_t added = 0;  // bookings (or cash-book rows) this file added
  std::vector<SkippedRow> skipped;  // rows left out because they could not be read
  std::size_t pending = 0;          // bookings left out because the bank has not booked them yet
};

}  // namespace zuna::importer
