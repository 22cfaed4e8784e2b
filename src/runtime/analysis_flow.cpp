#include "runtime/analysis_flow.hpp"

namespace zuna::runtime {

AnalysisFlow::AnalysisFlow(std::string language, const core::DictLanguage& dictionary)
    : preparation_(std::move(language), dictionary),
      roundies_name_(core::text(core::section(dictionary, "Main_Func_vars"), "filtereddicts_condname", 0)) {}

AnalysisFlow::Report AnalysisFlow::run(storage::Connection& conn, const Options& options) const {
  if (!options.joins.empty()) preparation_.check_joins(conn, options.joins);
  Report report;
  preparation_.reassign_maincats(conn);
  if (options.cashbook) report.cashbook = preparation_.cashbook_calculation(conn, options.longterm);
  if (options.holidays) {
    if (auto change = preparation_.bundle_holiday(conn, options.longterm)) report.steps.push_back({"holidays", *change});
  }
  if (options.roundies) {
    if (auto change = preparation_.roundies_calculation(conn, options.longterm)) report.steps.push_back({"roundies", *change});
  }
  if (!options.joins.empty()) {
    for (auto& change : preparation_.concatter(conn, options.joins)) report.steps.push_back({"join", std::move(change)});
  }
  for (auto& change : preparation_.update_longterm(conn)) report.steps.push_back({"longterm", std::move(change)});
  report.export_names = options.export_names;
  if (options.roundies) report.export_names.push_back(roundies_name_);
  return report;
}

}  // namespace zuna::runtime
