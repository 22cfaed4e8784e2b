#pragma once

#include "runtime/cli_command.hpp"

namespace zuna::runtime {

// formats: the account types whose statements the installation can import.
CliCommand formats_command();

}  // namespace zuna::runtime
