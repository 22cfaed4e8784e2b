#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "runtime/cli_invocation.hpp"

namespace zuna::runtime {

// One zuna-cli command: its usage lines for the help and what runs it.
struct CliCommand {
  struct Usage {
    std::string synopsis;     // the command words and options, "\n" before a continued line
    std::string description;  // "\n" between lines
  };

  std::string name;
  std::vector<Usage> usages;
  std::string details;  // what `help COMMAND` adds: output formats, exit codes
  std::function<int(const CliInvocation&, std::ostream&)> run;
};

// The command groups, each in a file of its own.
std::vector<CliCommand> dataset_commands();    // init, datasets, bookings, close-session
std::vector<CliCommand> import_commands();     // import
std::vector<CliCommand> analysis_commands();   // analyse
std::vector<CliCommand> rules_commands();      // rules, training, classify
std::vector<CliCommand> dashboard_commands();  // dashboard
std::vector<CliCommand> settings_commands();   // accounts, categories

}  // namespace zuna::runtime
