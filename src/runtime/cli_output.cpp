/*
 * Turns text and JSON into command output that stays parseable: tab-separated fields on one line,
 * or an indented JSON document.
 */
#include "runtime/cli_output.hpp"

#include <ostream>

namespace zuna::runtime {

std::string one_line(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += "\\n";
    else if (c == '\t') shown += ' ';
    else shown += c;
  }
  return shown;
}

nlohmann::json optional_json(const std::optional<std::string>& text) {
  // A missing text becomes null, distinct from an empty string.
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

void print_json(const nlohmann::json& value, std::ostream& out) {
  out << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace zuna::runtime
