#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace zuna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int BOOKINGS = 150'000;

// A DKB statement of many distinct bookings, long enough to import that it can be cut short.
void write_large_statement(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "\"Kontonummer:\";\"DE12120300001234567890 / Girokonto\";\n\n\"Von:\";\"01.01.2020\";\n"
         "\"Bis:\";\"31.12.2024\";\n\"Kontostand vom 31.12.2024:\";\"2.345,67 EUR\";\n\n"
         "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber / Beg\xFCnstigter\";\"Verwendungszweck\";"
         "\"Kontonummer\";\"BLZ\";\"Betrag (EUR)\";\"Gl\xE4ubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\";\n";
  for (int i = 0; i < BOOKINGS; ++i) {
    const int day = 1 + i % 28;
    const int month = 1 + (i / 28) % 12;
    out << '"' << (day < 10 ? "0" : "") << day << '.' << (month < 10 ? "0" : "") << month
        << ".2024\";\"" << (day < 10 ? "0" : "") << day << '.' << (month < 10 ? "0" : "") << month
        << ".2024\";\"Lastschrift\";\"Markt " << i % 97 << "\";\"Einkauf Nummer " << i
        << "\";\"DE02700202700010108669\";\"HYVEDEMMXXX\";\"-" << 1 + i % 90 << ',' << 10 + i % 90
        << "\";\"\";\"\";\"\";\n";
  }
}

// The ids of the running processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command name may hold spaces, so read after its ")".
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && state != 'Z') children.push_back(std::stoi(name));
  }
  return children;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  return line.substr(line.rfind(')') + 2, 1) == "Z";
}

pid_t spawn_cli(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = ZUNA_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, ZUNA_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

template <class Condition>
bool within(std::chrono::milliseconds limit, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// zuna-cli killed in the middle of an import: its data worker must not go on importing and
// writing without it, and the database keeps either the whole statement or none of it.
TEST(CliWorkerEnd, AKilledImportLeavesNoWorkerAndAConsistentDatabase) {
  test::TempDir dir;
  const auto userdata = dir.path() / "userdata";
  ASSERT_EQ(test::run_cli("--user-dir '" + userdata.string() + "' init").exit_code, 0);
  const auto statement = dir.path() / "large.csv";
  write_large_statement(statement);

  const pid_t cli = spawn_cli({"--user-dir", userdata.string(), "import", statement.string()});
  ASSERT_GT(cli, 0);
  std::optional<pid_t> worker;
  ASSERT_TRUE(within(20s, [&] {
    const auto children = children_of(cli);
    if (!children.empty()) worker = children.front();
    return worker.has_value();
  })) << "no data worker started";
  std::this_thread::sleep_for(700ms);  // well into the import, which takes more than a second
  ASSERT_FALSE(has_ended(*worker)) << "the import ended before it could be cut short; make the statement longer";
  ::kill(cli, SIGKILL);
  ::waitpid(cli, nullptr, 0);

  EXPECT_TRUE(within(2s, [&] { return has_ended(*worker); })) << "the data worker outlived zuna-cli";
  if (!has_ended(*worker)) ::kill(*worker, SIGKILL);

  const auto listed = test::run_cli_streams("--user-dir '" + userdata.string() + "' datasets --json");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  for (const auto& dataset : nlohmann::json::parse(listed.out)) {
    if (dataset["name"] == "large") {
      EXPECT_EQ(dataset["bookings"], BOOKINGS) << "a statement stored in part";
    }
  }
}

}  // namespace
}  // namespace zuna
