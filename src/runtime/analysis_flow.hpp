#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "prepare/data_preparation.hpp"
#include "storage/connection.hpp"

namespace zuna::runtime {

// The preparation steps of an analysis, in the order the window runs them, without dialogs:
// main categories, cash book, holidays, roundies, joins, long-term data, then the export list.
class AnalysisFlow {
 public:
  struct Options {
    bool cashbook = false;
    bool longterm = false;  // include the saved long-term data
    bool roundies = false;
    bool holidays = false;
    std::vector<prepare::DataPreparation::Join> joins;
    std::vector<std::string> export_names;  // the datasets checked for export
  };

  struct Step {
    std::string step;  // "holidays", "roundies", "join", "longterm"
    prepare::DataPreparation::DatasetChange change;
  };

  struct Report {
    std::optional<prepare::DataPreparation::CashbookResult> cashbook;
    std::vector<Step> steps;
    std::vector<std::string> export_names;  // what the export is asked for, roundies last
  };

  AnalysisFlow(std::string language, const core::DictLanguage& dictionary);

  // Throws PreparationError for a refused join, or for an export name that is neither stored
  // nor formed by the chosen steps, before anything is changed.
  Report run(storage::Connection& conn, const Options& options) const;

 private:
  void check_export_names(storage::Connection& conn, const Options& options) const;

  prepare::DataPreparation preparation_;
  std::string roundies_name_;
  std::string holiday_name_;
  std::string longterm_prefix_;
  std::string not_assigned_;
};

}  // namespace zuna::runtime
