/*
 * Splits the command line in one pass into global options, the command and its arguments, which
 * are left for the command to check: "--locale en_GB import a.csv" gives locale en_GB, command
 * import and argument a.csv.
 */
#include "runtime/cli_invocation.hpp"

#include "runtime/cli_usage_error.hpp"

namespace zuna::runtime {
namespace {

// The message thrown in parse repeats this list, so change both together.
const std::set<std::string> LOCALES = {"de_DE", "en_US", "en_GB"};

}  // namespace

CliInvocation CliInvocation::parse(const std::vector<std::string>& args, const std::string& program) {
  CliInvocation inv;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--user-dir") {
      inv.user_dir = take_value(args, i);
    } else if (arg == "--locale") {
      inv.locale = take_value(args, i);
      if (!LOCALES.count(*inv.locale)) throw UsageError("unknown locale '" + *inv.locale + "' (de_DE, en_US or en_GB)");
    } else if (arg == "-h" || arg == "--help") {
      inv.help = true;
    } else if (arg == "--version" && inv.command.empty()) {
      // After a command, --version goes to the command's arguments, while --user-dir, --locale and
      // --help are still taken here.
      inv.version = true;
    } else if (inv.command.empty() && !arg.starts_with("-")) {
      inv.command = arg;
    } else if (!inv.command.empty()) {
      inv.command_args.push_back(arg);
    } else {
      throw UsageError("unknown option " + arg + " (see " + program + " --help)");
    }
  }
  return inv;
}

std::string take_value(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw UsageError("option " + args[i] + " needs a value");
  // Stepping i makes the caller's loop skip the value, which is accepted even if it looks like an
  // option.
  return args[++i];
}

std::set<std::string> parse_flags(const std::vector<std::string>& args, const std::set<std::string>& allowed) {
  std::set<std::string> present;
  for (const auto& arg : args) {
    if (!allowed.count(arg)) throw UsageError("unexpected argument " + arg);
    present.insert(arg);
  }
  return present;
}

}  // namespace zuna::runtime
