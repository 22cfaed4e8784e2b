#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "storage/connection.hpp"
#include "storage/records.hpp"

namespace zuna::prepare {

// The analysis steps that run before the export, and the life cycle of datasets across sessions.
// Each step is one transaction on the given connection: a failure (StorageError, or
// PreparationError for a refused join) leaves the database as it was. The clean-up is the
// exception: it removes dataset by dataset.
class DataPreparation {
 public:
  // What a step did to one dataset.
  struct DatasetChange {
    std::string name;
    bool created = false;
    std::size_t added = 0;  // rows stored that the dataset did not hold yet
  };

  // Datasets reconciled with the cash book, and those that could not be: "name (Err05)".
  struct CashbookResult {
    std::vector<std::string> errors;
    std::vector<std::string> successes;
    // Datasets whose cash categories matched, without a cash-book payment in their period.
    std::vector<std::string> nothing;
  };

  // A new dataset and the names of the stored datasets whose bookings it gathers.
  struct Join {
    std::string name;
    std::vector<std::string> datasets;
  };

  // The texts come from the dictionary's "DataPreparation_vars"; the language selects the
  // category rules.
  DataPreparation(std::string language, const core::DictLanguage& dictionary);

  // Gives every booking and cash-book entry the main category of its category's first rule, as
  // the categoriser does; cash-book balancing rows keep theirs. Returns the number of categories.
  std::size_t reassign_maincats(storage::Connection& conn) const;

  // Adds to each account dataset named in the cash book the cash payments of its period and one
  // balancing row per cash category. Session datasets take part, saved ones with longterm_choice.
  CashbookResult cashbook_calculation(storage::Connection& conn, bool longterm_choice) const;

  // Gathers the holiday bookings into the holiday dataset; nothing when there are none.
  std::optional<DatasetChange> bundle_holiday(storage::Connection& conn, bool longterm_choice) const;

  // Replaces the roundies with the round-up amounts of all payments; nothing (and the roundies
  // kept) when there is no payment. `added` is the number of rows stored.
  std::optional<DatasetChange> roundies_calculation(storage::Connection& conn, bool longterm_choice) const;

  // Throws PreparationError for the first join that has no name, a name that is taken or reserved
  // for a derived dataset, fewer than two datasets, or a dataset that cannot be joined.
  void check_joins(storage::Connection& conn, const std::vector<Join>& joins) const;

  // Stores each join as a new dataset, after check_joins has accepted all of them.
  std::vector<DatasetChange> concatter(storage::Connection& conn, const std::vector<Join>& joins) const;

  // Carries the bookings of every assigned account into its long-term dataset.
  std::vector<DatasetChange> update_longterm(storage::Connection& conn) const;

  // Removes the session datasets with their bookings and raw tables, the cash book, the roundies
  // and every dataset without an account; returns the names removed. Must not run inside an open
  // transaction: the bookings leave with their dataset only by the cascade.
  std::vector<std::string> delete_session_data(storage::Connection& conn) const;

 private:
  void reconcile_dataset(storage::Connection& conn, const storage::Datafile& datafile,
                         const std::vector<storage::Cashbook_data>& cashbook, CashbookResult& result) const;
  storage::Account_data balancing_row(const std::vector<storage::Account_data>& payments,
                                      const std::string& cash_category) const;
  bool is_reserved_name(const std::string& name) const;

  std::string language_;
  std::string not_assigned_;
  std::string longterm_prefix_;
  std::string cash_payment_;  // kind and main category of the balancing rows
  std::string balancing_text_;
  std::string holiday_name_;
  std::string holiday_maincat_;
  std::string roundies_name_;
};

}  // namespace zuna::prepare
