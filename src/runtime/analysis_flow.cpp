/*
 * Runs the preparation steps of an analysis against one connection and gathers what each changed
 * into a report. The constructor takes the dataset names it compares with from the dictionary. A
 * run first checks the joins and export names it was given, so that a refusal comes before the
 * first change, then carries out the steps in a fixed order. Callbacks are called between steps,
 * and the joins chosen there are added to those known before.
 */
#include "runtime/analysis_flow.hpp"

#include <iterator>
#include <set>

#include "prepare/preparation_error.hpp"
#include "storage/database.hpp"

namespace zuna::runtime {

AnalysisFlow::AnalysisFlow(std::string language, const core::DictLanguage& dictionary)
    : preparation_(std::move(language), dictionary),
      roundies_name_(core::text(core::section(dictionary, "Main_Func_vars"), "filtereddicts_condname", 0)),
      holiday_name_(core::text(core::section(dictionary, "DataPreparation_vars"), "holidayvars_name", 0)),
      longterm_prefix_(core::text(core::section(dictionary, "DataPreparation_vars"), "longterm_name", 0)),
      not_assigned_(core::text(core::section(dictionary, "DataPreparation_vars"), "accname_labels", 1)) {}

// What the analysis may form: the joins, the holidays and roundies when chosen, and the
// long-term dataset of every account that has bookings of a session or earlier ones.
void AnalysisFlow::check_export_names(storage::Connection& conn, const Options& options) const {
  // Gathers each name that is stored already or that the chosen steps may form; the export names
  // are then held against this set. Bundled holidays can appear with and without the long-term
  // prefix, so both forms go in.
  std::set<std::string> known;
  for (const auto& join : options.joins) known.insert(join.name);
  if (options.holidays) known.insert({holiday_name_, longterm_prefix_ + holiday_name_});
  if (options.roundies) known.insert(roundies_name_);
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    if (datafile.filename) known.insert(*datafile.filename);
    const auto& type = datafile.process_type.value_or("");
    // A process type counts when it contains either word anywhere. A dataset without an account,
    // or with the not-assigned label as its account, adds no long-term name.
    const bool carried = type.find("session") != std::string::npos || type.find("longterm") != std::string::npos;
    if (carried && datafile.account_name && *datafile.account_name != not_assigned_)
      known.insert(longterm_prefix_ + *datafile.account_name);
  }
  std::string unknown;
  for (const auto& name : options.export_names) {
    // Collects all unknown names for one message, quoted and parted by commas: A and B give "A",
    // "B".
    if (!known.count(name)) unknown += (unknown.empty() ? "\"" : ", \"") + name + "\"";
  }
  if (!unknown.empty())
    throw prepare::PreparationError("no dataset to export named " + unknown +
                                    "; zuna-cli datasets lists the stored ones. Nothing was changed.");
}

std::vector<std::string> AnalysisFlow::joinable_names(storage::Connection& conn) {
  std::vector<std::string> names;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    const auto& type = datafile.process_type.value_or("");
    if (type != "roundies" && type != "cashbook" && datafile.filename) names.push_back(*datafile.filename);
  }
  return names;
}

std::vector<AnalysisFlow::Join> AnalysisFlow::joins_to_make(storage::Connection& conn, const Options& options) const {
  auto joins = options.joins;
  if (!options.choose_joins) return joins;
  // Read at the joining step, so the offer reflects what the earlier steps have stored by then.
  const auto offered = joinable_names(conn);
  if (offered.size() < 2) return joins;
  auto chosen = options.choose_joins(offered);
  if (chosen.empty()) return joins;
  // Only the chosen joins are checked here, since run has checked the given ones. They are
  // appended after those, and the given order stays.
  preparation_.check_joins(conn, chosen);
  joins.insert(joins.end(), std::make_move_iterator(chosen.begin()), std::make_move_iterator(chosen.end()));
  return joins;
}

AnalysisFlow::Report AnalysisFlow::run(storage::Connection& conn, const Options& options) const {
  if (!options.joins.empty()) preparation_.check_joins(conn, options.joins);
  check_export_names(conn, options);
  Report report;
  // Runs on each analysis, whatever the options say, and before the steps that work on the
  // bookings.
  preparation_.reassign_maincats(conn);
  if (options.cashbook) {
    report.cashbook = preparation_.cashbook_calculation(conn, options.longterm);
    if (options.cashbook_done) options.cashbook_done(*report.cashbook);
  }
  if (options.holidays) {
    // A step that returns no change leaves no entry in the report.
    if (auto change = preparation_.bundle_holiday(conn, options.longterm)) report.steps.push_back({"holidays", *change});
  }
  bool roundies_formed = false;
  if (options.roundies) {
    if (auto change = preparation_.roundies_calculation(conn, options.longterm)) {
      report.steps.push_back({"roundies", *change});
      roundies_formed = true;
    }
  }
  if (const auto joins = joins_to_make(conn, options); !joins.empty()) {
    for (auto& change : preparation_.concatter(conn, joins)) report.steps.push_back({"join", std::move(change)});
  }
  // Comes after the joins and does not depend on the long-term option, which is only passed to the
  // cash book, holidays and roundies steps.
  for (auto& change : preparation_.update_longterm(conn)) report.steps.push_back({"longterm", std::move(change)});
  report.export_names = options.export_names;
  // Without a payment there are no roundies, and nothing of them to export.
  if (roundies_formed) report.export_names.push_back(roundies_name_);
  return report;
}

}  // namespace zuna::runtime
