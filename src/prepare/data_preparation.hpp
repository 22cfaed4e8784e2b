#pragma once

#include <cstddef>
#include <cstdint>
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

  // Gives every booking and cash-book entry, also one without a main category, the main category of
  // its category's last rule; cash-book balancing rows keep theirs. Returns the number of categories.
  std::size_t reassign_maincats(storage::Connection& conn) const;

  // Adds to each account dataset named in the cash book the cash payments of its period and one
  // balancing row per cash category, which replaces the dataset's earlier ones dated within the
  // span of those payments. Session datasets take part, saved ones with longterm_choice; a saved
  // dataset leaves the periods of its account's reconciled session datasets to them.
  CashbookResult cashbook_calculation(storage::Connection& conn, bool longterm_choice) const;

  // Gathers the holiday bookings into the holiday dataset; nothing when there are none.
  std::optional<DatasetChange> bundle_holiday(storage::Connection& conn, bool longterm_choice) const;

  // Replaces the roundies with the round-up amounts of all payments; nothing (and the roundies
  // kept) when there is no payment. `added` is the number of rows stored.
  std::optional<DatasetChange> roundies_calculation(storage::Connection& conn, bool longterm_choice) const;

  // Throws PreparationError for the first join that has no name, a name that is taken or reserved
  // for a derived dataset, fewer than two datasets, or a dataset that cannot be joined.
  void check_joins(storage::Connection& conn, const std::vector<Join>& joins) const;

  // Stores each join as a new dataset, after check_joins has accepted all of them. A booking in
  // several of the datasets counts as often as the dataset holding it most often holds it.
  std::vector<DatasetChange> concatter(storage::Connection& conn, const std::vector<Join>& joins) const;

  // Carries the bookings of every assigned account into its long-term dataset, leaving the rows it
  // holds as they are: per booking date, text and amount it ends up with as many rows as the
  // dataset holding most of them. A dataset's balancing row of a cash category replaces the
  // long-term dataset's other ones of that category dated within the dataset's period.
  std::vector<DatasetChange> update_longterm(storage::Connection& conn) const;

  // Removes the session datasets with their bookings and raw tables, the cash book, the roundies
  // and every dataset without an account; returns the names removed. Must not run inside an open
  // transaction: the bookings leave with their dataset only by the cascade.
  std::vector<std::string> delete_session_data(storage::Connection& conn) const;

  // Names kept for the datasets the analysis forms itself (holidays, roundies, long-term data).
  bool is_reserved_name(const std::string& name) const;

 private:
  storage::Account_data balancing_row(const std::vector<storage::Account_data>& payments,
                                      const std::string& cash_category) const;
  bool is_balancing_row(const storage::Account_data& row) const;
  std::size_t carry_balancing_rows(storage::Connection& conn, std::int64_t longterm_id,
                                   const std::vector<storage::Account_data>& saved,
                                   const std::vector<std::vector<storage::Account_data>>& sources) const;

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
