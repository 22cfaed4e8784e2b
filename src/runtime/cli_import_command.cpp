/*
 * Imports statement or cash-book files from the command line and reports on each one.
 * command_import turns the arguments into import items, sends them to the data worker as one
 * request and waits for the single reply, whose outcomes stand in the same order as the items. It
 * then stores the folder in the preferences and walks items and outcomes together, sending results
 * to the output and errors or left-out rows to the error stream. import_commands registers this
 * command together with the formats command.
 */
#include <ostream>

#include "core/language_dictionary.hpp"
#include "import/import_item.hpp"
#include "runtime/cli_command.hpp"
#include "runtime/cli_formats_command.hpp"
#include "runtime/cli_output.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/data_worker_session.hpp"

namespace zuna::runtime {
namespace {

struct ImportArguments {
  bool json = false;
  // Applies to all files of the call, wherever the flag stands among them, so statements and a
  // cash book need separate calls.
  bool cashbook = false;
  std::vector<std::filesystem::path> files;
};

// Only a leading "--" marks an option: "-x.csv" is taken as a file, and a file named "--x.csv" has
// to be given as "./--x.csv".
ImportArguments parse_import_arguments(const std::vector<std::string>& args) {
  ImportArguments parsed;
  for (const auto& arg : args) {
    if (arg == "--json") parsed.json = true;
    else if (arg == "--cashbook") parsed.cashbook = true;
    else if (arg.starts_with("--")) throw UsageError("unexpected argument " + arg);
    else parsed.files.emplace_back(arg);
  }
  if (parsed.files.empty()) throw UsageError("import needs at least one FILE");
  return parsed;
}

// The next analysis writes its results beside the statements, as after an import in the window.
void remember_import_folder(CliSession& session, const std::filesystem::path& file) {
  // Made absolute first, because a bare "bank.csv" has an empty parent path; called from /home/u
  // it gives /home/u.
  const auto folder = std::filesystem::absolute(file).parent_path();
  session.state.prefs.set_folder("lastusedir", folder.string());
  session.save_preferences();
}

// Rows left out of an imported file are told on standard error, so no file is imported in part
// without a word.
void report_left_out(const std::filesystem::path& file, const nlohmann::json& skipped, std::size_t pending,
                     std::ostream& err) {
  for (const auto& row : skipped) {
    err << "zuna-cli: " << file.string() << ", line " << row.at("line").get<std::size_t>() << ": "
        << row.at("reason").get<std::string>() << "; left out\n";
  }
  if (pending > 0) {
    err << "zuna-cli: " << file.string() << ": " << pending
        << " pending booking(s) left out; they are imported with a later statement, once the bank has booked them\n";
  }
}

// Every file is tried, by the data worker as the window has it done; exit 1 when any failed.
int command_import(const CliInvocation& inv, std::ostream& out) {
  const auto args = parse_import_arguments(inv.command_args);
  auto session = CliSession::start(inv);
  const core::LanguageDictionary dictionary;
  // Session and dictionary are declared before the worker and so are destroyed after it; keep that
  // order, as the worker is built from both.
  DataWorkerSession worker(session.state.paths, session.state.locale_set,
                           dictionary.language(session.state.lang_choice));
  std::vector<importer::ImportItem> items;
  auto request = nlohmann::json::array();
  for (const auto& file : args.files) {
    items.push_back(importer::make_import_item(file, args.cashbook));
    // These braces make a JSON array rather than an object, so the worker gets each file by
    // position: name, path, type.
    request.push_back({items.back().name, items.back().path.string(), items.back().type});
  }
  worker.driver().send("rawimport_start", {request, args.cashbook ? "cashbook" : "raw_data"});
  // The outcomes are the third element of the reply's payload; auto copies them, so they do not
  // depend on the message staying alive.
  const auto outcomes = worker.driver().wait_for("rawimport_end").payload.at(2);
  // Done whatever the outcomes say, and with the last file only: for a/x.csv and b/y.csv the
  // stored folder is b.
  remember_import_folder(session, args.files.back());

  bool any_failed = false;
  auto reports = nlohmann::json::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const auto& outcome = outcomes.at(i);
    // An empty code means success and is shown as "ok"; a failed file still gets its output line
    // and its report.
    const auto code = outcome.at("code").get<std::string>();
    const std::string result = code.empty() ? "ok" : code;
    const auto account = outcome.at("account").get<std::string>();
    const auto added = outcome.at("added").get<std::size_t>();
    if (!code.empty()) {
      any_failed = true;
      *inv.err << "zuna-cli: " << item.path.string() << ": " << code << ": " << outcome.at("reason").get<std::string>()
               << '\n';
    }
    // Both keys may be absent from an outcome; the defaults then make report_left_out print
    // nothing.
    const auto skipped = outcome.value("skipped", nlohmann::json::array());
    const auto pending = outcome.value("pending", std::size_t{0});
    report_left_out(item.path, skipped, pending, *inv.err);
    if (!args.json) out << item.name << '\t' << result << '\t' << account << '\t' << added << '\n';
    reports.push_back({{"name", item.name}, {"path", item.path.string()}, {"type", item.type}, {"result", result},
                       {"account", account}, {"added", added}, {"skipped", skipped}, {"pending", pending}});
  }
  // Printed once after the loop, so the output is one JSON document.
  if (args.json) print_json({{"files", reports}}, out);
  return any_failed ? 1 : 0;
}

}  // namespace

std::vector<CliCommand> import_commands() {
  return {{"import",
           {{"import [--json] [--cashbook] FILE...",
             "import bank statements (CSV, camt.052 XML, ZUNA workbooks) or, with\n--cashbook, the cash book; per file: "
             "dataset name, result (ok or the\nerror code), account, bookings added"}},
           "The type is told by \".xlsx\", \".csv\" or \".xml\" in the path. A booking already stored in the\n"
           "dataset is not stored again, whatever category it has now. --json prints\n"
           "{\"files\": [{\"name\", \"path\", \"type\", \"result\", \"account\", \"added\", \"skipped\",\n"
           "\"pending\"}]}: \"skipped\" lists the rows left out as unreadable ({\"line\", \"reason\"}), \"pending\"\n"
           "counts the bookings left out because the bank has not booked them yet (they come with a\n"
           "later statement). Both are also told on standard error. A failed file gets a line on\n"
           "standard error with its reason; the exit code is then 1. The folder of the files\n"
           "becomes the last-used import folder, where an analysis writes its results by default.\n"
           "Error codes: Err00 not a statement file, Err01 not recognised or not readable, Err02 not\n"
           "normalisable, Err03 no amounts, Err04 categorisation failed, Err99 storage failed. A CSV\n"
           "file over 20 MiB and any other over 100 MiB (twenty years of bookings take far less) is\n"
           "refused with Err01 unread.",
           command_import},
          formats_command()};
}

}  // namespace zuna::runtime
