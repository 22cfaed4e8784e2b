#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/raw_table.hpp"
#include "core/transaction_table.hpp"

namespace zuna::exporter {

// How a dataset is summed, written and drawn, from its process type.
enum class DatasetKind { Account, Holiday, Cashbook, Roundies };

// "roundies" and "cashbook" exactly; any type containing "holiday"; every other type is an account.
DatasetKind dataset_kind(std::string_view process_type);

// Which charts a dataset gets: "complete" for accounts, "basic" for the rest.
enum class ChartScope { Complete, Basic };

// One dataset to export. The basis table is newest first; its acc_name holds the dataset's
// account in every row of an account or holiday dataset, the paying account in the cash book.
struct ExportEntry {
  std::string name;
  core::TransactionTable basis;
  std::optional<core::RawTable> raw;  // only for datasets imported from a statement file
  std::string process_type;
  ChartScope chart_scope = ChartScope::Complete;
};

struct MonthSum {
  std::chrono::sys_days month;
  double val = 0.0;
};
using MonthTable = std::vector<MonthSum>;

// One row of a summary: a group's sum and its average per month. The group is the value of the
// grouping column (category, main category or account); main_cat is set only in the category
// table of account datasets.
struct SummaryRow {
  std::optional<std::string> main_cat;
  std::string group;
  double val = 0.0;
  double val_month = 0.0;
};
// Income groups largest first, then costs largest first, then the balance row last.
using SummaryTable = std::vector<SummaryRow>;

// The main-category table exists for account datasets and (per paying account) for the cash book.
struct CategoryTables {
  SummaryTable categories;
  std::optional<SummaryTable> main_categories;
};

enum class GroupColumn { Cat, MainCat, AccName, AccOrigin };
enum class ValueColumn { Val, Roundies };

}  // namespace zuna::exporter
