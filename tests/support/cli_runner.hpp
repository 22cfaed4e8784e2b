#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zuna::test {

struct CliResult {
  int exit_code = -1;
  std::string out;  // standard output and standard error together
};

// Runs a shell command and keeps what it writes on standard output.
inline CliResult run_shell(const std::string& command) {
  CliResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Runs the real zuna-cli through the shell; `environment` goes before the command.
inline CliResult run_cli(const std::string& arguments, const std::string& environment = "") {
  return run_shell(environment + " " + ZUNA_CLI_PATH + " " + arguments + " 2>&1");
}

struct CliStreams {
  int exit_code = -1;
  std::string out;  // standard output alone
  std::string err;  // standard error alone
};

// The same with the two streams apart, for checks of what goes where. A run longer than
// `timeout_seconds` is ended and counts as failed, so that a hang fails the test, not the suite.
inline CliStreams run_cli_streams(const std::string& arguments, const std::string& environment = "",
                                  int timeout_seconds = 120) {
  char err_file[] = "/tmp/zuna-cli-stderr-XXXXXX";
  const int fd = ::mkstemp(err_file);
  if (fd < 0) return {};
  ::close(fd);
  const auto run = run_shell(environment + " timeout " + std::to_string(timeout_seconds) + " " + ZUNA_CLI_PATH + " " +
                             arguments + " 2>" + err_file);
  std::ifstream in(err_file);
  std::stringstream err;
  err << in.rdbuf();
  ::unlink(err_file);
  return {run.exit_code, run.out, err.str()};
}

}  // namespace zuna::test
