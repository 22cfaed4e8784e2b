#include "runtime/window_invocation.hpp"

#include "runtime/cli_invocation.hpp"
#include "runtime/cli_usage_error.hpp"

namespace zuna::runtime {

WindowInvocation WindowInvocation::parse(const std::vector<std::string>& args) {
  WindowInvocation inv;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--user-dir") {
      inv.user_dir = take_value(args, i);
    } else if (arg == "--locale") {
      inv.locale = take_value(args, i);
      if (*inv.locale != "de_DE" && *inv.locale != "en_US" && *inv.locale != "en_GB")
        throw UsageError("unknown locale '" + *inv.locale + "' (de_DE, en_US or en_GB)");
    } else if (arg == "-h" || arg == "--help") {
      inv.help = true;
    } else if (arg == "--version") {
      inv.version = true;
    } else {
      throw UsageError("unknown argument " + arg + " (see zuna --help)");
    }
  }
  return inv;
}

std::string window_usage() {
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
