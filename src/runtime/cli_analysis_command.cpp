/*
 * Runs one analysis from the command line and, where the report names datasets to export, the
 * export after it. The arguments become AnalysisFlow options, the flow works on a database
 * connection of its own and returns a report, and that report is printed as tab-separated lines
 * before any export begins. The export runs in a data worker that is driven by messages and
 * answers with replies, each turned into a line of output. The worker must have finished its
 * training before the export request is sent.
 */
#include <memory>
#include <ostream>

#include "core/language_dictionary.hpp"
#include "runtime/analysis_flow.hpp"
#include "runtime/cli_command.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "runtime/data_worker_session.hpp"

namespace zuna::runtime {
namespace {

// "NEW=A,B,C": the new dataset's name and the datasets it joins.
prepare::DataPreparation::Join parse_join(const std::string& value) {
  // The first equals sign splits the value, so dataset names may contain further ones. "Both=A,B"
  // gives the name "Both" and the datasets "A" and "B"; "Both=" gives one empty dataset name. A
  // missing equals sign is all that is refused here.
  const auto equals = value.find('=');
  if (equals == std::string::npos) throw UsageError("--join needs NEW=A,B[,C...]");
  prepare::DataPreparation::Join join{value.substr(0, equals), {}};
  std::string rest = value.substr(equals + 1);
  for (std::size_t start = 0;;) {
    const auto comma = rest.find(',', start);
    // For the last name comma is npos, and substr cuts the oversized length down to the end of the
    // text.
    join.datasets.push_back(rest.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return join;
}

struct AnalyseArguments {
  // What the flow needs stands in options; the two fields below it matter to the export alone. An
  // empty out or charts means that the saved setting applies.
  AnalysisFlow::Options options;
  std::optional<std::filesystem::path> out;
  std::string charts;
};

// The loop relies on take_value moving i on to the value it returns; otherwise the value would
// come round as an argument of its own and be refused. --join and --export add up when repeated,
// while for --out and --charts the last one counts. A relative --out is resolved against the
// working directory at this point, before the session starts.
AnalyseArguments parse_analyse_arguments(const std::vector<std::string>& args) {
  AnalyseArguments parsed;
  auto& options = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& arg = args[i];
    if (arg == "--cashbook") options.cashbook = true;
    else if (arg == "--longterm") options.longterm = true;
    else if (arg == "--roundies") options.roundies = true;
    else if (arg == "--holidays") options.holidays = true;
    else if (arg == "--join") options.joins.push_back(parse_join(take_value(args, i)));
    else if (arg == "--export") options.export_names.push_back(take_value(args, i));
    else if (arg == "--out") parsed.out = std::filesystem::absolute(take_value(args, i));
    else if (arg == "--charts") parsed.charts = take_value(args, i);
    else throw UsageError("unexpected argument " + arg);
  }
  if (!parsed.charts.empty() && parsed.charts != "all_plots" && parsed.charts != "no_cat_vio")
    throw UsageError("--charts takes all_plots or no_cat_vio");
  return parsed;
}

void print_analysis_report(const AnalysisFlow::Report& report, std::ostream& out) {
  // Without a cash-book result there is no cashbook line at all; "no data" means that there is a
  // result but its three lists are empty.
  if (report.cashbook) {
    for (const auto& name : report.cashbook->successes) out << "cashbook\tok\t" << name << '\n';
    for (const auto& name : report.cashbook->nothing) out << "cashbook\tnothing\t" << name << '\n';
    for (const auto& item : report.cashbook->errors) out << "cashbook\terror\t" << item << '\n';
    if (report.cashbook->successes.empty() && report.cashbook->nothing.empty() && report.cashbook->errors.empty())
      out << "cashbook\tno data\n";
  }
  for (const auto& [step, change] : report.steps)
    out << step << '\t' << (change.created ? "created" : "extended") << '\t' << change.name << '\t' << change.added
        << '\n';
}

// The export as the data worker runs it; one line per reply: "export" with "workbooks", "ok" and
// the evaluation folder, "nothing to export", or "error", the reply's key and its text.
int run_export(DataWorkerSession& worker, const core::DictLanguage& language, const std::filesystem::path& result_dir,
               const std::vector<std::string>& names, const std::string& plot_selection, std::ostream& out) {
  const auto& window_texts = core::section(language, "GUI_Windows_vars");
  // The folder, the dataset names and the chart selection go out in one request, and the loop
  // below then reads replies until one of them ends the export.
  worker.driver().send("start_export", {result_dir.string(), names, plot_selection});
  for (;;) {
    const auto reply = worker.driver().wait_for("export");
    // The payload of each reply begins with a text key, which for the start and error replies also
    // selects the message in the window texts.
    const auto key = reply.payload.at(0).get<std::string>();
    if (reply.key == "export_start") {
      out << "export\tworkbooks\t" << core::text(window_texts, key, 1) << '\n';
      // The start reply is not the end of the export: it is acknowledged and the loop goes on to
      // wait for the next reply.
      worker.driver().acknowledge();
    } else if (reply.key == "export_succ") {
      std::string folder = reply.payload.at(1).get<std::string>();
      // The length drops three characters and the start skips two of them: "/tmp/out" arrives as
      // 11 characters and characters 2 to 9 are kept. This depends on the exact form of the
      // reply's text.
      folder = folder.substr(2, folder.size() - 3);  // between the two line breaks and the "!"
      out << "export\tok\t" << folder << '\n';
      return 0;
    } else if (reply.key == "evalnoexport_succ") {
      out << "export\tnothing to export\n";
      return 0;
    } else {
      // Any other key counts as a failed export and gives exit code 1.
      out << "export\terror\t" << key << '\t' << core::text(window_texts, key, 1) << '\n';
      return 1;
    }
  }
}

// The result folder: --out, else the saved one, else the last-used import folder.
std::filesystem::path result_folder(const AnalyseArguments& args, const StartupState& state) {
  if (args.out) return *args.out;
  if (!state.dir_result.empty()) return state.dir_result;
  return state.dir_lastuse;
}

int command_analyse(const CliInvocation& inv, std::ostream& out) {
  // The arguments are parsed before the session starts, so a usage error ends the command before
  // the start-up set-up runs.
  const auto args = parse_analyse_arguments(inv.command_args);
  const auto session = CliSession::start(inv);
  const core::LanguageDictionary dictionary;
  const auto& language = dictionary.language(session.state.lang_choice);
  const AnalysisFlow flow(session.state.lang_choice, language);
  // Where an export may follow, the worker's first training runs beside the analysis. It is forked
  // before the analysis opens the database, so that it carries no connection along.
  std::unique_ptr<DataWorkerSession> worker;
  // Shared by the early and the late start below. The worker is declared after the session and the
  // dictionary and is therefore destroyed before them, while the paths and texts handed to it
  // still exist.
  const auto start_worker = [&] {
    worker = std::make_unique<DataWorkerSession>(session.state.paths, session.state.locale_set, language,
                                                 DataWorkerSession::Start::InBackground);
  };
  // --roundies counts as well, because computed roundies are exported without being named by
  // --export.
  if (!args.options.export_names.empty() || args.options.roundies) start_worker();
  AnalysisFlow::Report report;
  {
    // The connection lives in this block alone, so it is gone before a worker may be started
    // further down.
    auto conn = session.database.connect();
    report = flow.run(conn, args.options);
  }
  // Printed ahead of the export, so that the finished steps are shown even when the export fails.
  print_analysis_report(report, out);
  // Without an export the worker would only retrain a model that this command then throws away.
  if (report.export_names.empty()) {
    // The exit code is 0 here even if the report listed cash-book errors.
    out << "export\tnothing to export\n";
    return 0;
  }
  if (!worker) start_worker();  // an export the options did not announce
  worker->await_training();
  // --charts overrides the saved chart selection for this run and is not stored.
  const auto plot_selection = args.charts.empty() ? session.state.prefs.plot_selection : args.charts;
  return run_export(*worker, language, result_folder(args, session.state), report.export_names, plot_selection, out);
}

}  // namespace

// The line break inside the synopsis makes print_usage put the description on a line of its own.
std::vector<CliCommand> analysis_commands() {
  return {{"analyse",
           {{"analyse [--cashbook] [--longterm] [--roundies] [--holidays] [--join NEW=A,B[,C...]]...\n"
             "[--export NAME]... [--out DIR] [--charts all_plots|no_cat_vio]",
             "run an analysis as the window does; prints what each step did"}},
           "Re-links the main categories, then (as chosen) reconciles the cash book, bundles the\n"
           "holidays, computes the roundies, joins datasets, and always extends the long-term data of\n"
           "every account. --longterm includes the saved long-term data in the steps. Lines, tab-separated:\n"
           "  cashbook ok NAME | cashbook nothing NAME (no cash-book payment in its period) |\n"
           "  cashbook error NAME (Err05) | cashbook no data\n"
           "  STEP created|extended NAME ADDED   for holidays, roundies, join, longterm\n"
           "Then the export of the datasets named by --export (and of the roundies when computed):\n"
           "  export workbooks TEXT, then export ok FOLDER | export nothing to export |\n"
           "  export error KEY TEXT (exit 1)\n"
           "A join without a name, with a taken name or with fewer than two datasets, and an --export\n"
           "name that is no dataset, are refused before anything changes. The result folder is --out,\n"
           "else the saved result folder, else the last-used import folder.",
           command_analyse}};
}

}  // namespace zuna::runtime
