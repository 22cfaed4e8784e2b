#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zuna::runtime {

// The window program's command line: the global options of zuna-cli, --help and --version.
struct WindowInvocation {
  std::optional<std::string> user_dir;
  std::optional<std::string> locale;
  bool help = false;
  bool version = false;

  // Throws UsageError for anything else, or an unknown locale.
  static WindowInvocation parse(const std::vector<std::string>& args);
};

std::string window_usage();
std::string zuna_version();

// The one line a user without a display gets instead of a window.
std::string no_display_message();

}  // namespace zuna::runtime
