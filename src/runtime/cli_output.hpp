#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zuna::runtime {

// Line breaks inside names are shown as the two characters users type for them, tabs as spaces,
// so that a value never breaks a tab-separated line.
std::string one_line(const std::string& text);

nlohmann::json optional_json(const std::optional<std::string>& text);

// Indented, with invalid UTF-8 replaced rather than failing the command.
void print_json(const nlohmann::json& value, std::ostream& out);

}  // namespace zuna::runtime
