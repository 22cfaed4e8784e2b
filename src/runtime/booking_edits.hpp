#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/transaction_table.hpp"
#include "runtime/dataset_catalog.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The main window's in-place changes: each writes single rows by row id, or one dataset record,
// and mends the cached table the same way, so that no refresh is needed. A failed write throws
// StorageError and leaves the cache as it was.

// New category and main category for the rows; the dataset's process type chooses the table.
void change_booking_category(storage::Connection& conn, const ListedDataset& dataset, core::TransactionTable& cache,
                             const std::vector<std::int64_t>& row_ids, const std::string& category,
                             const std::optional<std::string>& main_category);

// What an account choice in the bookings view changes.
enum class AccountChange { Rows, WholeDataset, Nothing };
AccountChange account_change_for(const ListedDataset& dataset);

// A cash book changes the account to credit of the rows; a holiday dataset nothing; any other
// dataset its own account. Returns what it changed.
AccountChange change_booking_account(storage::Connection& conn, const ListedDataset& dataset,
                                     core::TransactionTable& cache, const std::vector<std::int64_t>& row_ids,
                                     const std::string& account);

}  // namespace zuna::runtime
