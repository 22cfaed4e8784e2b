/*
 * Turns the window program's arguments into a WindowInvocation by way of the zuna-cli parser, and
 * supplies the usage, version and no-display texts.
 */
#include "runtime/window_invocation.hpp"

#include "runtime/cli_invocation.hpp"
#include "runtime/cli_usage_error.hpp"

namespace zuna::runtime {

// The global options of zuna-cli, without a command.
WindowInvocation WindowInvocation::parse(const std::vector<std::string>& args) {
  const auto parsed = CliInvocation::parse(args, "zuna");
  // The window takes no commands, so a word the parser returns as one is refused: for "import" the
  // message starts with "unknown argument import".
  if (!parsed.command.empty()) throw UsageError("unknown argument " + parsed.command + " (see zuna --help)");
  return {parsed.user_dir, parsed.locale, parsed.help, parsed.version};
}

std::string window_usage() {
  // The options and locales are plain text here, so a change to what the parser accepts has to be
  // repeated by hand.
  return R"(Usage: zuna [--user-dir DIR] [--locale de_DE|en_US|en_GB]

Opens the ZUNA window: import bank statements, look through and correct their categories,
evaluate them.

Options:
  --user-dir DIR   use DIR as the user-data folder (also ZUNA_USER_DIR)
  --locale NAME    de_DE, en_US or en_GB for this run
  -h, --help       show this help
  --version        print the version

Without a display, use zuna-cli (the same core on the command line), or scripts/run --demo.
)";
}

std::string zuna_version() { return ZUNA_VERSION; }

std::string no_display_message() {
  return "zuna: no display to open the window on; use zuna-cli for the command line, or scripts/run --demo "
         "for a demonstration";
}

}  // namespace zuna::runtime
