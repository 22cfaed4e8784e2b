#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "prepare/data_preparation.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The preparation steps of an analysis, in the order the window runs them: main categories, cash
// book, holidays, roundies, joins, long-term data, then the export list. A front end that asks
// the user on the way (the cash-book report, the choice of joins) does so through the callbacks.
class AnalysisFlow {
 public:
  using Join = prepare::DataPreparation::Join;
  using CashbookResult = prepare::DataPreparation::CashbookResult;

  struct Options {
    bool cashbook = false;
    bool longterm = false;  // include the saved long-term data
    bool roundies = false;
    bool holidays = false;
    std::vector<Join> joins;                // known before the run, checked before anything changes
    std::vector<std::string> export_names;  // the datasets checked for export
    // Asked at the joining step with the datasets that may be joined, when there are two or more;
    // the joins it returns are checked then, after the earlier steps have run.
    std::function<std::vector<Join>(const std::vector<std::string>& offered)> choose_joins;
    // Told the cash book's result right after that step, before the next one starts.
    std::function<void(const CashbookResult&)> cashbook_done;
  };

  struct Step {
    std::string step;  // "holidays", "roundies", "join", "longterm"
    prepare::DataPreparation::DatasetChange change;
  };

  struct Report {
    std::optional<CashbookResult> cashbook;
    std::vector<Step> steps;
    std::vector<std::string> export_names;  // what the export is asked for, roundies last
  };

  AnalysisFlow(std::string language, const core::DictLanguage& dictionary);

  // Throws PreparationError for a refused join, or for an export name that is neither stored
  // nor formed by the chosen steps, before anything is changed; a join chosen on the way that is
  // refused throws after the steps before it.
  Report run(storage::Connection& conn, const Options& options) const;

  // Every stored dataset in table order, except the roundies and the cash book.
  static std::vector<std::string> joinable_names(storage::Connection& conn);

 private:
  void check_export_names(storage::Connection& conn, const Options& options) const;
  std::vector<Join> joins_to_make(storage::Connection& conn, const Options& options) const;

  prepare::DataPreparation preparation_;
  std::string roundies_name_;
  std::string holiday_name_;
  std::string longterm_prefix_;
  std::string not_assigned_;
};

}  // namespace zuna::runtime
