#pragma once

#include <string>
#include <vector>

#include "core/cell.hpp"
#include "core/transaction_table.hpp"

namespace zuna::importer {

using SheetRows = std::vector<std::vector<core::Cell>>;

// The prepared-data sheet of a ZUNA workbook: its account and its bookings (time1, time2,
// month, act, text, val, cat), sorted by booking date.
struct PreparedSheet {
  std::string account;
  core::TransactionTable table;
};

// `headers` are the sheet's column names in the current layout; the older layout has the month
// after the amount. Throws zuna::Error when the headers match neither layout or no row remains.
PreparedSheet read_prepared_sheet(const SheetRows& rows, const std::vector<std::string>& headers,
                                  const std::string& not_assigned);

// The cash book's dated rows as bookings of `act`: spendings negated, sorted by date, with the
// paying account and the cash category. Throws zuna::Error when a dated row lacks its text or
// amount, or a cell does not hold what its column needs.
core::TransactionTable read_cashbook_sheet(const SheetRows& rows, const std::string& act);

}  // namespace zuna::importer
