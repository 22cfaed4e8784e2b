/*
 * Turns dataset names and counts into the first state of two options and into the key of a refusal
 * message, without touching storage or keeping state.
 */
#include "runtime/analysis_choice.hpp"

#include <algorithm>

namespace zuna::runtime {

AnalysisChoice::OptionState AnalysisChoice::cashbook_option(const std::vector<std::string>& session_names,
                                                            const std::string& cashbook_name) {
  const bool present = std::find(session_names.begin(), session_names.end(), cashbook_name) != session_names.end();
  return {false, present};
}

AnalysisChoice::OptionState AnalysisChoice::longterm_option(bool longterm_data_exists,
                                                            const std::vector<std::string>& export_names,
                                                            const std::string& longterm_prefix) {
  if (!longterm_data_exists) return {false, false};
  // The prefix may stand anywhere in the name. With an empty export list nothing matches, so the
  // option starts on and can be changed.
  const bool longterm_exported = std::any_of(export_names.begin(), export_names.end(), [&](const std::string& name) {
    return name.find(longterm_prefix) != std::string::npos;
  });
  return {true, !longterm_exported};
}

// Long-term data lifts both refusals. Without it, 0 sessions are refused, and 1 session only with
// join set; 2 or more pass.
std::optional<std::string> AnalysisChoice::refusal_key(std::size_t session_count) const {
  if (session_count == 0 && !longterm) return "mainwin_analysis_starterr1";
  if (session_count == 1 && !longterm && join) return "mainwin_analysis_starterr2";
  return std::nullopt;
}

}  // namespace zuna::runtime
