/*
 * Provides the formats command, which either lists the account types that can be imported or
 * fetches a newer recognizer file. formats_command hands out the usage text together with
 * command_formats; that handler looks at the first argument and passes "update" on to
 * command_formats_update, treating everything else as the listing. Both paths check their
 * arguments first, then start a session for its paths, and print either JSON or plain lines at the
 * end.
 */
#include "runtime/cli_formats_command.hpp"

#include <ostream>

#include "import/format_catalog.hpp"
#include "runtime/account_type_update.hpp"
#include "runtime/cli_output.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/version_history.hpp"

namespace zuna::runtime {
namespace {

// The separator depends on the text so far, so it stands only between entries: layouts A/x and B/y
// give "A (x), B (y)", and no layouts give an empty string.
std::string layout_list(const std::vector<importer::LayoutName>& layouts) {
  std::string text;
  for (const auto& layout : layouts) text += (text.empty() ? "" : ", ") + layout.recognizer + " (" + layout.variant + ")";
  return text;
}

// The window's account-type update without its dialogs.
int command_formats_update(const CliInvocation& inv, std::ostream& out) {
  // Skips the leading "update". The caller has checked that the first argument exists; with an
  // empty list begin() + 1 would be undefined.
  const std::vector<std::string> flags(inv.command_args.begin() + 1, inv.command_args.end());
  const bool json = parse_flags(flags, {"--json"}).count("--json") > 0;
  const auto session = CliSession::start(inv);
  // The version string the main window shows: the server sees the same program either way.
  const AccountTypeUpdate update(session.state.paths, app_version());
  const auto result = update.run();
  if (json) {
    print_json({{"updated", result.updated}, {"new_types", result.new_types}, {"server_types", result.server_types}},
               out);
  } else if (!result.updated) {
    out << "no new account types: the update server lists the installed ones\n";
  } else {
    out << "updated the recognizer file; new account types: " << result.new_types.size() << '\n';
    // one_line keeps a type name with a line break on a single line, so the number of lines
    // matches the count printed above.
    for (const auto& type : result.new_types) out << one_line(type) << '\n';
  }
  return 0;
}

// The formats this installation imports, from the recognizer file the data worker would load.
int command_formats(const CliInvocation& inv, std::ostream& out) {
  // Tested before the flag loop, which would refuse "update" as an unexpected argument. The word
  // counts only in first place: "formats --json update" is a usage error.
  if (!inv.command_args.empty() && inv.command_args.front() == "update") return command_formats_update(inv, out);
  bool json = false;
  for (const auto& arg : inv.command_args) {
    if (arg != "--json") throw UsageError("unexpected argument " + arg);
    json = true;
  }
  const auto session = CliSession::start(inv);
  std::optional<std::string> refused;
  // A refused file does not end the command: the reason goes to the error stream and the listing
  // continues with the set that load returned, so the output stream carries only the list.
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
  // Starting from an explicit array makes an installation without supported types print [] instead
  // of null.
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
                                 "the layouts it comes from"},
            {"formats update [--json]", "fetch the list of account types and, when it differs,\nthe signed "
                                        "recognizer file from the update server"}},
           "The list comes from the recognizer file in the user-data folder (the built-in formats when\n"
           "it is missing or cannot be read; then a line on standard error says why). --json prints\n"
           "{\"recognizer_file_version\", \"account_types\": [{\"account_type\", \"full_name\",\n"
           "\"layouts\": [{\"recognizer\", \"variant\"}]}]}.\n\n"
           "formats update replaces accountident.zuna and supported_acctypes.txt in the user-data folder\n"
           "only when the server's list differs and its recognizer file carries a signature of a key in\n"
           "suppldata/update_keys; the server is the installation's setting in\n"
           "suppldata/account_update.json. It prints a line saying whether anything changed, then the\n"
           "new account types one per line; --json prints {\"updated\", \"new_types\", \"server_types\"}.\n"
           "A failure prints one line on standard error, exits 1 and changes nothing.",
           command_formats};
}

}  // namespace zuna::runtime
