/*
 * Writes a changed category or account to the database and then brings the cached bookings into
 * line, so that the view can go on using its table. The dataset decides which records an edit
 * reaches: single rows, the dataset's own record, or none. Row ids link the stored rows to the
 * cached ones.
 */
#include "runtime/booking_edits.hpp"

#include <algorithm>

#include "storage/database.hpp"
#include "storage/transaction.hpp"

namespace zuna::runtime {
namespace {

// The pointer leads into the cache and holds only until the table grows or shrinks. Null means
// that the row is not cached, and callers then skip it.
core::Booking* cached_row(core::TransactionTable& cache, std::int64_t row_id) {
  const auto found = std::find_if(cache.begin(), cache.end(), [&](const core::Booking& b) { return b.id == row_id; });
  return found == cache.end() ? nullptr : &*found;
}

}  // namespace

void change_booking_category(storage::Connection& conn, const ListedDataset& dataset, core::TransactionTable& cache,
                             const std::vector<std::int64_t>& row_ids, const std::string& category,
                             const std::optional<std::string>& main_category) {
  // One commit for all rows: each commit of the encrypted file costs more than the changes.
  storage::Transaction tx(conn);
  for (const auto id : row_ids) storage::change_cats_data(conn, dataset.process_type, category, main_category, id);
  tx.commit();
  // Touched only after the commit, so that an exception from a write or the commit leaves the
  // cached rows unchanged.
  for (const auto id : row_ids) {
    if (auto* row = cached_row(cache, id)) {
      row->cat = category;
      row->main_cat = main_category;
    }
  }
}

AccountChange account_change_for(const ListedDataset& dataset) {
  if (dataset.is_cashbook()) return AccountChange::Rows;
  if (dataset.is_holiday()) return AccountChange::Nothing;
  return AccountChange::WholeDataset;
}

AccountChange change_booking_account(storage::Connection& conn, const ListedDataset& dataset,
                                     core::TransactionTable& cache, const std::vector<std::int64_t>& row_ids,
                                     const std::string& account) {
  const auto change = account_change_for(dataset);
  switch (change) {
    case AccountChange::Rows:
      for (const auto id : row_ids) {
        storage::change_acctocredit_cashbook(conn, account, id);
        if (auto* row = cached_row(cache, id)) row->acc_name = account;
      }
      break;
    case AccountChange::WholeDataset:
      // Addresses the dataset by its name and leaves row_ids and the cached rows unused, because
      // the account here belongs to the dataset and not to its bookings.
      storage::change_account_names(conn, "single_file", account, dataset.name);
      break;
    case AccountChange::Nothing:
      break;
  }
  return change;
}

}  // namespace zuna::runtime
