#include "runtime/cli.hpp"

#include <functional>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>

#include "core/app_paths.hpp"
#include "core/error.hpp"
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
  datasets [--json]   list the stored datasets: id, name, account, process type, bookings
)";

const std::set<std::string> LOCALES = {"de_DE", "en_US", "en_GB"};

class UsageError : public Error {
 public:
  using Error::Error;
};

struct Invocation {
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

UserDatabase open_user_database(const Invocation& inv) {
  std::optional<std::filesystem::path> override_dir;
  if (inv.user_dir) override_dir = *inv.user_dir;
  return UserDatabase(core::resolve_app_paths(override_dir));
}

nlohmann::json optional_json(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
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
    widths[c] = headers[c].size();
    for (const auto& row : rows) widths[c] = std::max(widths[c], row[c].size());
  }
  auto print_row = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      out << row[c];
      if (c + 1 < row.size()) out << std::string(widths[c] - row[c].size() + 2, ' ');
    }
    out << '\n';
  };
  print_row(headers);
  for (const auto& row : rows) print_row(row);
}

int command_datasets(const Invocation& inv, std::ostream& out) {
  const auto flags = parse_flags(inv.command_args, {"--json"});
  const auto database = open_user_database(inv);
  auto conn = database.connect();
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
  out << list.dump(2) << '\n';
  return 0;
}

using Command = std::function<int(const Invocation&, std::ostream&)>;

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {{"datasets", command_datasets}};
  return table;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Invocation inv = parse_invocation(args);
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
