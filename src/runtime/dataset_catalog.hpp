#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/transaction_table.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// Where the main window lists a dataset: under the session entry, the saved entry, or not at all.
enum class DatasetGroup { Session, Saved, Unlisted };

// "longterm" and "longterm_holiday" are saved, "roundies" unlisted, everything else (the cash book
// included) belongs to the session.
DatasetGroup group_of(std::string_view process_type);

struct ListedDataset {
  std::string name;
  std::string process_type;
  std::string account_name;
  DatasetGroup group = DatasetGroup::Session;

  bool is_cashbook() const { return process_type == "cashbook"; }
  bool is_holiday() const { return process_type.find("holiday") != std::string::npos; }
};

// Every listed dataset of the database with a copy of its bookings, as the main window shows
// them: read once per refresh, so that selecting, sorting and filtering never go back to the
// database. Reading throws StorageError, as the database does.
class DatasetCatalog {
 public:
  static DatasetCatalog load(storage::Connection& conn);

  std::vector<ListedDataset> datasets;  // dataset table order, unlisted ones left out
  std::map<std::string, core::TransactionTable> cached_data;
  std::vector<std::string> session_datanames;
  bool longterm_data_exists = false;

  const ListedDataset* find(std::string_view name) const;
};

// The sum of all amounts of a table; missing amounts count as nothing.
double dataset_balance(const core::TransactionTable& table);

}  // namespace zuna::runtime
