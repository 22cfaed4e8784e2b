#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zuna::runtime {

inline constexpr int EXIT_USAGE = 2;

// zuna-cli: runs one command given its arguments (without the program name). Returns the exit
// code: 0 success, 1 failure, 2 usage error (with one line on `err`).
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zuna::runtime
