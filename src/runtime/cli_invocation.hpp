#pragma once

#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zuna::runtime {

// A zuna-cli command line: the global options, the command and what follows it.
struct CliInvocation {
  std::ostream* err = nullptr;
  std::optional<std::string> user_dir;
  std::optional<std::string> locale;
  std::string command;
  std::vector<std::string> command_args;
  bool help = false;
  bool version = false;

  // Throws UsageError for an unknown global option or locale; its hint names `program`.
  static CliInvocation parse(const std::vector<std::string>& args, const std::string& program = "zuna-cli");
};

// The value after the option at `i`; moves `i` onto it. Throws UsageError when there is none.
std::string take_value(const std::vector<std::string>& args, std::size_t& i);

// Accepts only the given flags; returns those present.
std::set<std::string> parse_flags(const std::vector<std::string>& args, const std::set<std::string>& allowed);

}  // namespace zuna::runtime
