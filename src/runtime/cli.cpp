/*
 * Turns the argument list of one zuna-cli run into an exit code. run_cli parses the arguments,
 * gathers the commands of the groups into one list, finds the named command by exact match and
 * calls its run function with the invocation and the output stream. Help and version requests are
 * answered here and do not reach a run function. Errors travel as exceptions up to run_cli, which
 * writes them to the error stream and chooses between exit codes 1 and 2.
 */
#include "runtime/cli.hpp"

#include <algorithm>
#include <ostream>

#include "runtime/cli_command.hpp"
#include "runtime/cli_usage_error.hpp"

namespace zuna::runtime {
namespace {

// Characters before the description text, counted from the start of the line.
constexpr std::size_t DESCRIPTION_COLUMN = 31;
constexpr const char* CONTINUED_SYNOPSIS = "          ";

constexpr const char* GLOBAL_OPTIONS = R"(Global options:
  --user-dir DIR   use DIR as the user-data folder (also ZUNA_USER_DIR)
  --locale NAME    de_DE, en_US or en_GB
  -h, --help       show this help (COMMAND --help: the usage of COMMAND)
  --version        print the version
)";

constexpr const char* CLOSING = R"(
Every command runs the start-up set-up first. The working language follows the saved locale,
or --locale for this run. Exit codes: 0 success, 1 failure (with a message on standard error),
2 usage error. zuna-cli help COMMAND tells more about a command.
)";

// The order of the groups here is the order in which print_overview lists the commands.
std::vector<CliCommand> all_commands() {
  std::vector<CliCommand> commands;
  for (auto group : {dataset_commands, import_commands, rules_commands, settings_commands, analysis_commands,
                     dashboard_commands}) {
    for (auto& command : group()) commands.push_back(std::move(command));
  }
  // help has no run function; run_cli must catch it by name, because calling an empty
  // std::function throws.
  commands.push_back({"help", {{"help [COMMAND]", "show this help, or the usage of COMMAND"}}, "", nullptr});
  return commands;
}

// Splits at line breaks and returns at least one line: an empty text gives one empty line, so
// print_usage can call back() on the result.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// "  SYNOPSIS   description", the description in its own column, on the next line when the
// synopsis is too long for it.
void print_usage(const CliCommand::Usage& usage, std::ostream& out) {
  const auto synopsis = lines_of(usage.synopsis);
  const auto description = lines_of(usage.description);
  // The last synopsis line gets no line break, so that the description can follow on it.
  for (std::size_t i = 0; i < synopsis.size(); ++i) out << (i ? CONTINUED_SYNOPSIS : "  ") << synopsis[i] << (i + 1 < synopsis.size() ? "\n" : "");
  // A synopsis of several lines counts as filling the column, which sends the description to a new
  // line. "help [COMMAND]" uses 2 + 14 = 16 characters, so 15 spaces follow; the longest synopsis
  // that still shares its line has 28 characters.
  std::size_t used = synopsis.size() > 1 ? DESCRIPTION_COLUMN : 2 + synopsis.back().size();
  for (const auto& line : description) {
    if (used + 1 > DESCRIPTION_COLUMN) {
      out << '\n';
      used = 0;
    }
    // The check above leaves used at 30 or less; without it the unsigned subtraction would wrap
    // round to a huge count.
    out << std::string(DESCRIPTION_COLUMN - used, ' ') << line;
    used = DESCRIPTION_COLUMN + 1;
  }
  out << '\n';
}

void print_overview(const std::vector<CliCommand>& commands, std::ostream& out) {
  out << "Usage: zuna-cli [--user-dir DIR] [--locale de_DE|en_US|en_GB] COMMAND [OPTIONS]\n\n" << GLOBAL_OPTIONS
      << "\nCommands:\n";
  for (const auto& command : commands) {
    for (const auto& usage : command.usages) print_usage(usage, out);
  }
  out << CLOSING;
}

void print_command_help(const CliCommand& command, std::ostream& out) {
  out << "Usage: zuna-cli [--user-dir DIR] [--locale de_DE|en_US|en_GB] " << command.name << " ...\n\n";
  for (const auto& usage : command.usages) print_usage(usage, out);
  if (!command.details.empty()) out << '\n' << command.details << '\n';
}

// Counts the insertions, deletions and replacements of single bytes that turn a into b, keeping
// one row of the usual distance table. "imprt" and "import" are 1 apart.
std::size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The value up and to the left is overwritten before it is needed, so it is carried along in
    // diagonal.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Suggests the command with the smallest edit distance; on a tie the earlier one in the list
// stays. The limit is half the length of the suggested name, but at least 2: "analyse" allows 3
// edits, "init" 2.
[[noreturn]] void refuse_unknown_command(const std::string& name, const std::vector<CliCommand>& commands) {
  const CliCommand* closest = nullptr;
  std::size_t best = 0;
  for (const auto& command : commands) {
    const auto distance = edit_distance(name, command.name);
    if (!closest || distance < best) {
      closest = &command;
      best = distance;
    }
  }
  std::string message = "unknown command '" + name + "'";
  // A guess far from what was typed helps nobody.
  if (closest && best <= std::max<std::size_t>(2, closest->name.size() / 2))
    message += "; did you mean '" + closest->name + "'?";
  throw UsageError(message + " (see zuna-cli --help)");
}

// The result refers into commands, so the list must outlive it.
const CliCommand& find_command(const std::string& name, const std::vector<CliCommand>& commands) {
  const auto found = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) { return c.name == name; });
  if (found == commands.end()) refuse_unknown_command(name, commands);
  return *found;
}

int show_help(const CliInvocation& inv, const std::vector<CliCommand>& commands, std::ostream& out) {
  if (inv.command_args.size() > 1) throw UsageError("help takes at most one COMMAND");
  if (inv.command_args.empty()) print_overview(commands, out);
  else print_command_help(find_command(inv.command_args.front(), commands), out);
  return 0;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    CliInvocation inv = CliInvocation::parse(args);
    // Points to the caller's stream, which stays valid for the whole run.
    inv.err = &err;
    const auto commands = all_commands();
    // The version request is looked at first and so wins over help and over any command.
    if (inv.version) {
      out << "zuna-cli " << ZUNA_VERSION << '\n';
      return 0;
    }
    if (inv.command.empty()) {
      if (inv.help) return show_help(inv, commands, out);
      throw UsageError("no command given (see zuna-cli --help)");
    }
    const auto& command = find_command(inv.command, commands);
    // This comes before the general help check, so "help --help" goes through show_help too.
    if (command.name == "help") return show_help(inv, commands, out);
    if (inv.help) {
      print_command_help(command, out);
      return 0;
    }
    return command.run(inv, out);
  } catch (const UsageError& e) {
    // Handlers are tried in order, so usage errors must be caught ahead of the general handler to
    // get their own exit code.
    err << "zuna-cli: " << e.what() << '\n';
    return EXIT_USAGE;
  } catch (const std::exception& e) {
    err << "zuna-cli: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace zuna::runtime
