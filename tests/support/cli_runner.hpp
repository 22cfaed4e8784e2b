#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace zuna::test {

struct CliResult {
  int exit_code = -1;
  std::string out;  // standard output and standard error together
};

// Runs the real zuna-cli through the shell; `environment` goes before the command.
inline CliResult run_cli(const std::string& arguments, const std::string& environment = "") {
  const std::string command = environment + " " + ZUNA_CLI_PATH + " " + arguments + " 2>&1";
  CliResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace zuna::test
