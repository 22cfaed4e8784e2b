#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zuna::runtime {

// What the user chose for an analysis, in the order of the options window, and the rules of that
// window: which options it offers at first, and which choices it refuses.
struct AnalysisChoice {
  bool join = false;
  bool cashbook = false;
  bool longterm = false;  // include the saved long-term data
  bool roundies = false;
  bool holidays = false;

  struct OptionState {
    bool active = false;
    bool sensitive = true;
    bool operator==(const OptionState&) const = default;
  };

  // Offered only when a session dataset bears exactly the cash book's name.
  static OptionState cashbook_option(const std::vector<std::string>& session_names, const std::string& cashbook_name);
  // Off and fixed without long-term data; on and fixed when a long-term dataset (its name holds the
  // prefix) is checked for export; else on.
  static OptionState longterm_option(bool longterm_data_exists, const std::vector<std::string>& export_names,
                                     const std::string& longterm_prefix);

  // The dictionary key of the message that refuses this choice, given the number of session
  // datasets; nothing when the analysis may start.
  std::optional<std::string> refusal_key(std::size_t session_count) const;
};

}  // namespace zuna::runtime
