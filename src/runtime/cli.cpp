#include "runtime/cli.hpp"

#include <charconv>
#include <functional>
#include <thread>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>

#include <fstream>

#include "classify/classification_process.hpp"
#include "core/app_paths.hpp"
#include "core/error.hpp"
#include "core/language_dictionary.hpp"
#include "import/import_item.hpp"
#include "runtime/analysis_flow.hpp"
#include "runtime/dashboard_host.hpp"
#include "runtime/data_worker_session.hpp"
#include "runtime/legacy_takeover.hpp"
#include "runtime/rules_transfer.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"
#include "storage/database.hpp"

namespace zuna::runtime {
namespace {

constexpr const char* USAGE = R"(Usage: zuna-cli [--user-dir DIR] [--locale de_DE|en_US|en_GB] COMMAND [OPTIONS]

Global options:
  --user-dir DIR   use DIR as the user-data folder (also ZUNA_USER_DIR)
  --locale NAME    de_DE, en_US or en_GB
  -h, --help       show this help

Commands:
  init                         run the start-up set-up (a first start included); print the user-data folder
  datasets [--json]            list the stored datasets: id, name, account, process type, bookings
  import [--json] [--cashbook] FILE...
                               import bank statements (CSV, camt.052 XML, ZUNA workbooks) or, with
                               --cashbook, the cash book; per file: dataset name, result (ok or the
                               error code), account, bookings added
  rules import FILE            replace the category rules of the working language by those of FILE
  rules export FILE            write the category rules of the working language to FILE
  training import FILE         add the training texts of FILE to those of the working language
  training export FILE         write the training texts of the working language to FILE
  analyse [--cashbook] [--longterm] [--roundies] [--holidays] [--join NEW=A,B[,C...]]...
          [--export NAME]... [--out DIR] [--charts all_plots|no_cat_vio]
                               run an analysis as the window does; prints what each step did
  close-session                remove this session's datasets, as closing the window does
  classify [--machine] [--json] (TEXT... | --file FILE)
                               categorise texts: search strings first, then the classifier
                               (--machine: the classifier only)
  dashboard [--port N]         serve the dashboard on http://127.0.0.1:N (default 4242; 0 takes a
                               free port) until interrupted; prints its address

Every command runs the start-up set-up first. The working language follows the saved locale,
or --locale for this run.
)";

const std::set<std::string> LOCALES = {"de_DE", "en_US", "en_GB"};

class UsageError : public Error {
 public:
  using Error::Error;
};

struct Invocation {
  std::ostream* err = nullptr;
  std::optional<std::string> user_dir;
  std::optional<std::string> locale;
  std::string command;
  std::vector<std::string> command_args;
  bool help = false;
};

std::string take_value(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError("option " + args[i] + " needs a value");
  return args[++i];
}

Invocation parse_invocation(const std::vector<std::string>& args) {
  Invocation inv;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--user-dir") {
      inv.user_dir = take_value(args, i);
    } else if (arg == "--locale") {
      inv.locale = take_value(args, i);
      if (!LOCALES.count(*inv.locale)) throw UsageError("unknown locale '" + *inv.locale + "' (de_DE, en_US or en_GB)");
    } else if (arg == "-h" || arg == "--help") {
      inv.help = true;
    } else if (inv.command.empty() && !arg.starts_with("-")) {
      inv.command = arg;
    } else if (!inv.command.empty()) {
      inv.command_args.push_back(arg);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return inv;
}

// Accepts only the given flags; returns those present.
std::set<std::string> parse_flags(const std::vector<std::string>& args, const std::set<std::string>& allowed) {
  std::set<std::string> present;
  for (const auto& arg : args) {
    if (!allowed.count(arg)) throw UsageError("unexpected argument " + arg);
    present.insert(arg);
  }
  return present;
}

// The start-up set-up (a first start included) and the database, as every command needs them.
struct Session {
  StartupState state;
  UserDatabase database;
};

Session start_session(const Invocation& inv) {
  std::optional<std::filesystem::path> override_dir;
  if (inv.user_dir) override_dir = *inv.user_dir;
  auto state = run_startup_setup(core::resolve_app_paths(override_dir), inv.locale);
  for (const auto& notice : state.notices) *inv.err << "zuna-cli: " << notice << '\n';
  UserDatabase database(state.paths);
  if (state.prefs.predatabase) {
    // The window saves the preferences at exit; the command line saves them at once, so that
    // the take-over runs only once.
    auto conn = database.connect();
    const core::LanguageDictionary dictionary;
    decrypt_datasets(state.paths, conn, state.lang_choice, dictionary.language(state.lang_choice),
                     state.prefs.devel_mode);
    state.prefs.locale = state.locale_set;
    state.prefs.save(state.paths.prefs_file());
    state.prefs.predatabase = false;
  }
  return {std::move(state), std::move(database)};
}

// The categoriser of the working language with its classifier trained, as the data worker has it.
classify::ClassificationProcess trained_categoriser(const Session& session, const core::LanguageDictionary& dictionary,
                                                    storage::Connection& conn) {
  const auto& language = session.state.lang_choice;
  classify::ClassificationProcess categoriser(language, dictionary.language(language), session.state.paths.suppldata,
                                              conn);
  categoriser.machine_classifier().train_machinemodel(conn);
  return categoriser;
}

// "import FILE" or "export FILE".
std::pair<std::string, std::filesystem::path> transfer_arguments(const Invocation& inv) {
  const auto& args = inv.command_args;
  if (args.size() != 2 || (args[0] != "import" && args[0] != "export"))
    throw UsageError(inv.command + " needs 'import FILE' or 'export FILE'");
  return {args[0], args[1]};
}

using TransferFile = void (*)(storage::Connection&, const std::filesystem::path&, const std::string&);

// "rules|training import|export FILE", then how many the working language now has.
int transfer(const Invocation& inv, std::ostream& out, TransferFile import_file, TransferFile export_file,
             std::size_t (*count)(storage::Connection&, const std::string&), const char* what) {
  const auto [direction, file] = transfer_arguments(inv);
  const auto session = start_session(inv);
  auto conn = session.database.connect();
  const auto& language = session.state.lang_choice;
  (direction == "import" ? import_file : export_file)(conn, file, language);
  out << count(conn, language) << ' ' << what << " (" << language << ")\n";
  return 0;
}

int command_rules(const Invocation& inv, std::ostream& out) {
  return transfer(inv, out, import_rules_file, export_rules_file,
                  [](storage::Connection& conn, const std::string& language) {
                    return storage::get_categories(conn, language).size();
                  },
                  "rules");
}

int command_training(const Invocation& inv, std::ostream& out) {
  return transfer(inv, out, import_training_file, export_training_file,
                  [](storage::Connection& conn, const std::string& language) {
                    return storage::get_training_data(conn, language).size();
                  },
                  "training texts");
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Error("cannot read " + file.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Line breaks inside categories are shown as the two characters users type for them.
std::string one_line(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += "\\n";
    else if (c == '\t') shown += ' ';
    else shown += c;
  }
  return shown;
}

int command_classify(const Invocation& inv, std::ostream& out) {
  bool machine_only = false;
  bool json = false;
  std::optional<std::string> file;
  std::vector<std::string> texts;
  const auto& args = inv.command_args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--machine") machine_only = true;
    else if (args[i] == "--json") json = true;
    else if (args[i] == "--file") file = take_value(args, i);
    else if (args[i].starts_with("--")) throw UsageError("unexpected argument " + args[i]);
    else texts.push_back(args[i]);
  }
  if (file && !texts.empty()) throw UsageError("classify takes texts or --file FILE, not both");
  if (file) texts = read_lines(*file);
  else if (texts.empty()) throw UsageError("classify needs at least one text or --file FILE");

  const auto session = start_session(inv);
  auto conn = session.database.connect();
  const core::LanguageDictionary dictionary;
  const auto classifier = trained_categoriser(session, dictionary, conn);

  auto list = nlohmann::json::array();
  for (const auto& text : texts) {
    const auto decision = classifier.classify_text(text, machine_only);
    if (json) {
      list.push_back({{"text", text}, {"cat", decision.cat}, {"main_cat", decision.main_cat}, {"source", decision.source}});
    } else {
      out << one_line(text) << '\t' << one_line(decision.cat) << '\t' << one_line(decision.main_cat) << '\t'
          << one_line(decision.source) << '\n';
    }
  }
  if (json) out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}

nlohmann::json optional_json(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// Characters, not bytes, so that umlauts keep the columns aligned.
std::size_t display_width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void print_datasets_table(const std::vector<storage::DatasetSummary>& summaries, std::ostream& out) {
  const std::vector<std::string> headers = {"ID", "NAME", "ACCOUNT", "PROCESS TYPE", "BOOKINGS"};
  std::vector<std::vector<std::string>> rows;
  for (const auto& s : summaries) {
    rows.push_back({std::to_string(s.datafile.id), s.datafile.filename.value_or(""),
                    s.datafile.account_name.value_or(""), s.datafile.process_type.value_or(""),
                    std::to_string(s.bookings)});
  }
  std::vector<std::size_t> widths(headers.size());
  for (std::size_t c = 0; c < headers.size(); ++c) {
    widths[c] = display_width(headers[c]);
    for (const auto& row : rows) widths[c] = std::max(widths[c], display_width(row[c]));
  }
  auto print_row = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      out << row[c];
      if (c + 1 < row.size()) out << std::string(widths[c] - display_width(row[c]) + 2, ' ');
    }
    out << '\n';
  };
  print_row(headers);
  for (const auto& row : rows) print_row(row);
}

int command_datasets(const Invocation& inv, std::ostream& out) {
  const auto flags = parse_flags(inv.command_args, {"--json"});
  const auto session = start_session(inv);
  auto conn = session.database.connect();
  const auto summaries = storage::get_dataset_summaries(conn);
  if (!flags.count("--json")) {
    print_datasets_table(summaries, out);
    return 0;
  }
  auto list = nlohmann::json::array();
  for (const auto& s : summaries) {
    list.push_back({{"id", s.datafile.id},
                    {"name", optional_json(s.datafile.filename)},
                    {"account", optional_json(s.datafile.account_name)},
                    {"process_type", optional_json(s.datafile.process_type)},
                    {"bookings", s.bookings}});
  }
  out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}

int command_init(const Invocation& inv, std::ostream& out) {
  parse_flags(inv.command_args, {});
  const auto session = start_session(inv);
  out << session.state.paths.userdata.string() << '\n';
  return 0;
}

std::map<std::string, std::size_t> bookings_per_dataset(storage::Connection& conn) {
  std::map<std::string, std::size_t> counts;
  for (const auto& summary : storage::get_dataset_summaries(conn)) counts[summary.datafile.filename.value_or("")] = static_cast<std::size_t>(summary.bookings);
  return counts;
}

std::size_t count_in(const std::map<std::string, std::size_t>& counts, const std::string& name) {
  const auto found = counts.find(name);
  return found == counts.end() ? 0 : found->second;
}

// Every file is tried, by the data worker as the window has it done; exit 1 when any failed.
int command_import(const Invocation& inv, std::ostream& out) {
  bool json = false;
  bool cashbook = false;
  std::vector<std::filesystem::path> files;
  for (const auto& arg : inv.command_args) {
    if (arg == "--json") json = true;
    else if (arg == "--cashbook") cashbook = true;
    else if (arg.starts_with("--")) throw UsageError("unexpected argument " + arg);
    else files.emplace_back(arg);
  }
  if (files.empty()) throw UsageError("import needs at least one FILE");

  const auto session = start_session(inv);
  const core::LanguageDictionary dictionary;
  DataWorkerSession worker(session.state.paths, session.state.locale_set,
                           dictionary.language(session.state.lang_choice));
  std::vector<importer::ImportItem> items;
  auto request = nlohmann::json::array();
  for (const auto& file : files) {
    items.push_back(importer::make_import_item(file, cashbook));
    request.push_back({items.back().name, items.back().path.string(), items.back().type});
  }
  auto conn = session.database.connect();
  const auto before = bookings_per_dataset(conn);
  worker.driver().send("rawimport_start", {request, cashbook ? "cashbook" : "raw_data"});
  const auto error_codes =
      worker.driver().wait_for("rawimport_end").payload.at(0).get<std::map<std::string, std::string>>();
  const auto after = bookings_per_dataset(conn);

  auto reports = nlohmann::json::array();
  for (const auto& item : items) {
    const auto failed = error_codes.find(item.name);
    const std::string result = failed != error_codes.end() ? failed->second : "ok";
    std::string account;
    std::size_t added = 0;
    if (result == "ok") {
      account = storage::get_datafile(conn, item.name).value_or(storage::Datafile{}).account_name.value_or("");
      added = item.type == "xls_cashbook" ? storage::get_cashbook_data(conn).size()
                                          : count_in(after, item.name) - count_in(before, item.name);
    }
    if (!json) out << item.name << '\t' << result << '\t' << account << '\t' << added << '\n';
    reports.push_back({{"name", item.name}, {"path", item.path.string()}, {"type", item.type}, {"result", result},
                       {"account", account}, {"added", added}});
  }
  if (json) out << nlohmann::json{{"files", reports}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return error_codes.empty() ? 0 : 1;
}

// "NEW=A,B,C": the new dataset's name and the datasets it joins.
prepare::DataPreparation::Join parse_join(const std::string& value) {
  const auto equals = value.find('=');
  if (equals == std::string::npos) throw UsageError("--join needs NEW=A,B[,C...]");
  prepare::DataPreparation::Join join{value.substr(0, equals), {}};
  std::string rest = value.substr(equals + 1);
  for (std::size_t start = 0;;) {
    const auto comma = rest.find(',', start);
    join.datasets.push_back(rest.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return join;
}

struct AnalyseArguments {
  AnalysisFlow::Options options;
  std::optional<std::filesystem::path> out;
  std::string charts;
};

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
    else if (arg == "--out") parsed.out = take_value(args, i);
    else if (arg == "--charts") parsed.charts = take_value(args, i);
    else throw UsageError("unexpected argument " + arg);
  }
  if (!parsed.charts.empty() && parsed.charts != "all_plots" && parsed.charts != "no_cat_vio")
    throw UsageError("--charts takes all_plots or no_cat_vio");
  return parsed;
}

void print_analysis_report(const AnalysisFlow::Report& report, std::ostream& out) {
  if (report.cashbook) {
    for (const auto& name : report.cashbook->successes) out << "cashbook\tok\t" << name << '\n';
    for (const auto& item : report.cashbook->errors) out << "cashbook\terror\t" << item << '\n';
    if (report.cashbook->successes.empty() && report.cashbook->errors.empty()) out << "cashbook\tno data\n";
  }
  for (const auto& [step, change] : report.steps)
    out << step << '\t' << (change.created ? "created" : "extended") << '\t' << change.name << '\t' << change.added
        << '\n';
}

// The export as the data worker runs it; one line per reply: "export" with "workbooks", "ok" and
// the evaluation folder, "nothing to export", or "error", the reply's key and its text.
int run_export(const Session& session, const core::LanguageDictionary& dictionary,
               const std::filesystem::path& result_dir, const std::vector<std::string>& names,
               const std::string& plot_selection, std::ostream& out) {
  const auto& language = dictionary.language(session.state.lang_choice);
  const auto& window_texts = core::section(language, "GUI_Windows_vars");
  DataWorkerSession worker(session.state.paths, session.state.locale_set, language);
  worker.driver().send("start_export", {result_dir.string(), names, plot_selection});
  for (;;) {
    const auto reply = worker.driver().wait_for("export");
    const auto key = reply.payload.at(0).get<std::string>();
    if (reply.key == "export_start") {
      out << "export\tworkbooks\t" << core::text(window_texts, key, 1) << '\n';
      worker.driver().acknowledge();
    } else if (reply.key == "export_succ") {
      std::string folder = reply.payload.at(1).get<std::string>();
      folder = folder.substr(2, folder.size() - 3);  // between the two line breaks and the "!"
      out << "export\tok\t" << folder << '\n';
      return 0;
    } else if (reply.key == "evalnoexport_succ") {
      out << "export\tnothing to export\n";
      return 0;
    } else {
      out << "export\terror\t" << key << '\t' << core::text(window_texts, key, 1) << '\n';
      return 1;
    }
  }
}

// Steps 2 to 9 of an analysis; the result folder defaults to the last-used import folder.
int command_analyse(const Invocation& inv, std::ostream& out) {
  const auto args = parse_analyse_arguments(inv.command_args);
  const auto session = start_session(inv);
  std::filesystem::path result_dir = args.out ? *args.out : session.state.dir_result;
  if (result_dir.empty()) result_dir = session.state.dir_lastuse;
  const core::LanguageDictionary dictionary;
  const auto& language = session.state.lang_choice;
  const AnalysisFlow flow(language, dictionary.language(language));
  auto conn = session.database.connect();
  const auto report = flow.run(conn, args.options);
  print_analysis_report(report, out);
  const auto plot_selection = args.charts.empty() ? session.state.prefs.plot_selection : args.charts;
  return run_export(session, dictionary, result_dir, report.export_names, plot_selection, out);
}

int command_close_session(const Invocation& inv, std::ostream& out) {
  parse_flags(inv.command_args, {});
  const auto session = start_session(inv);
  const core::LanguageDictionary dictionary;
  const auto& language = session.state.lang_choice;
  const prepare::DataPreparation preparation(language, dictionary.language(language));
  auto conn = session.database.connect();
  for (const auto& name : preparation.delete_session_data(conn)) out << "removed\t" << name << '\n';
  return 0;
}

int parse_port(const std::vector<std::string>& args) {
  int port = 4242;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--port") throw UsageError("unexpected argument " + args[i]);
    const std::string value = take_value(args, i);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (error != std::errc{} || end != value.data() + value.size() || port < 0 || port > 65535)
      throw UsageError("--port takes a number from 0 to 65535");
  }
  return port;
}

// Without a window nobody else changes the data while the page is open, so every update
// request of the page is granted at once.
void grant_update_requests(core::MessageChannel& interface_end, const std::stop_token& stop) {
  using namespace std::chrono_literals;
  while (!stop.stop_requested()) {
    const auto message = interface_end.receive(150ms);
    if (message && message->key.find("updaterequest") != std::string::npos)
      interface_end.send({"dashboard_getupdate", ""});
  }
}

int command_dashboard(const Invocation& inv, std::ostream& out) {
  const int port = parse_port(inv.command_args);
  const auto session = start_session(inv);
  const core::LanguageDictionary dictionary;
  const auto& texts = core::section(dictionary.language(session.state.lang_choice), "Zunadash_vars");
  auto [interface_end, dashboard_end] = core::MessageChannel::create_pair();
  DashboardHost host(dashboard_end, session.state.paths, session.state.paths.suppldata, texts);
  host.bind(port);
  out << "dashboard\thttp://127.0.0.1:" << host.port() << std::endl;
  const std::jthread updates([&](std::stop_token stop) { grant_update_requests(interface_end, stop); });
  host.serve();
  return 0;
}

using Command = std::function<int(const Invocation&, std::ostream&)>;

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {{"init", command_init},
                                                       {"datasets", command_datasets},
                                                       {"import", command_import},
                                                       {"analyse", command_analyse},
                                                       {"close-session", command_close_session},
                                                       {"rules", command_rules},
                                                       {"training", command_training},
                                                       {"classify", command_classify},
                                                       {"dashboard", command_dashboard}};
  return table;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    Invocation inv = parse_invocation(args);
    inv.err = &err;
    if (inv.help) {
      out << USAGE;
      return 0;
    }
    if (inv.command.empty()) throw UsageError("no command given (see zuna-cli --help)");
    const auto command = commands().find(inv.command);
    if (command == commands().end()) throw UsageError("unknown command '" + inv.command + "' (see zuna-cli --help)");
    return command->second(inv, out);
  } catch (const UsageError& e) {
    err << "zuna-cli: " << e.what() << '\n';
    return EXIT_USAGE;
  } catch (const std::exception& e) {
    err << "zuna-cli: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace zuna::runtime
