#include "runtime/cli_formats_command.hpp"

#include <ostream>

#include "import/format_catalog.hpp"
#include "runtime/cli_output.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"

namespace zuna::runtime {
namespace {

std::string layout_list(const std::vector<importer::LayoutName>& layouts) {
  std::string text;
  for (const auto& layout : layouts) text += (text.empty() ? "" : ", ") + layout.recognizer + " (" + layout.variant + ")";
  return text;
}

// The formats this installation imports, from the recognizer file the data worker would load.
int command_formats(const CliInvocation& inv, std::ostream& out) {
  bool json = false;
  for (const auto& arg : inv.command_args) {
    if (arg != "--json") throw UsageError("unexpected argument " + arg);
    json = true;
  }
  const auto session = CliSession::start(inv);
  std::optional<std::string> refused;
  const auto set = importer::RecognizerSet::load(session.state.paths.userdata, refused);
  if (refused) {
    *inv.err << "zuna-cli: " << *refused << "; the built-in formats are used instead; update the account types\n";
  }
  const auto supported = importer::supported_account_types(set);
  if (!json) {
    for (const auto& type : supported)
      out << type.account_type << '\t' << type.full_name << '\t' << layout_list(type.layouts) << '\n';
    return 0;
  }
  auto types = nlohmann::json::array();
  for (const auto& type : supported) {
    auto layouts = nlohmann::json::array();
    for (const auto& layout : type.layouts) layouts.push_back({{"recognizer", layout.recognizer}, {"variant", layout.variant}});
    types.push_back({{"account_type", type.account_type}, {"full_name", type.full_name}, {"layouts", layouts}});
  }
  print_json({{"recognizer_file_version", set.file_version()}, {"account_types", types}}, out);
  return 0;
}

}  // namespace

CliCommand formats_command() {
  return {"formats",
           {{"formats [--json]", "list the account types whose bank statements can be\nimported: type, full name, "
                                 "the layouts it comes from"}},
           "The list comes from the recognizer file in the user-data folder (the built-in formats when\n"
           "it is missing or cannot be read; then a line on standard error says why). --json prints\n"
           "{\"recognizer_file_version\", \"account_types\": [{\"account_type\", \"full_name\",\n"
           "\"layouts\": [{\"recognizer\", \"variant\"}]}]}.",
           command_formats};
}

}  // namespace zuna::runtime
