/*
 * Reads the dataset records of the database and copies the bookings of the listed ones into
 * memory. load() sorts each record into a group, skips the unlisted ones and fetches bookings from
 * the cash book or the ordinary tables. After that, find() and dataset_balance() work on the
 * copies without a connection.
 */
#include "runtime/dataset_catalog.hpp"

#include <algorithm>

#include "storage/database.hpp"

namespace zuna::runtime {
namespace {

core::TransactionTable bookings_of(storage::Connection& conn, const ListedDataset& dataset) {
  core::TransactionTable table;
  if (dataset.is_cashbook()) {
    for (const auto& row : storage::get_cashbook_data(conn)) {
      // The cash book has its own row type; the account to credit becomes the booking's account
      // name.
      auto booking = storage::booking_columns(row);
      booking.id = row.id;
      booking.acc_name = row.account_to_credit;
      booking.cashcat = row.cash_category;
      table.push_back(std::move(booking));
    }
    return table;
  }
  return storage::get_cleaned_bookings(conn, dataset.name);
}

}  // namespace

DatasetGroup group_of(std::string_view process_type) {
  if (process_type.find("longterm") != std::string_view::npos) return DatasetGroup::Saved;
  if (process_type == "roundies") return DatasetGroup::Unlisted;
  return DatasetGroup::Session;
}

DatasetCatalog DatasetCatalog::load(storage::Connection& conn) {
  DatasetCatalog catalog;
  for (const auto& record : storage::get_all_datafiles(conn)) {
    // Null columns become empty texts, and an empty process type ends up in the Session group.
    ListedDataset dataset{record.filename.value_or(""), record.process_type.value_or(""),
                          record.account_name.value_or(""), DatasetGroup::Session};
    dataset.group = group_of(dataset.process_type);
    if (dataset.group == DatasetGroup::Unlisted) continue;
    if (dataset.group == DatasetGroup::Saved) catalog.longterm_data_exists = true;
    else catalog.session_datanames.push_back(dataset.name);
    // The cache is keyed by name, so a repeated name would keep the later bookings.
    catalog.cached_data[dataset.name] = bookings_of(conn, dataset);
    catalog.datasets.push_back(std::move(dataset));
  }
  return catalog;
}

// The pointer leads into datasets and is valid until that vector changes.
const ListedDataset* DatasetCatalog::find(std::string_view name) const {
  const auto found = std::find_if(datasets.begin(), datasets.end(), [&](const auto& d) { return d.name == name; });
  return found == datasets.end() ? nullptr : &*found;
}

double dataset_balance(const core::TransactionTable& table) {
  double sum = 0.0;
  for (const auto& booking : table) sum += booking.val.value_or(0.0);
  return sum;
}

}  // namespace zuna::runtime
