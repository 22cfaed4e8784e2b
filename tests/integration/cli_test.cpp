/*
 * Covers the basic commands: listing datasets as JSON and as a table, first use of a user folder,
 * usage errors, init, help and a missing pass phrase. Each test has a temporary user folder, which
 * add_datasets fills through the storage layer when a test needs data. Error messages are looked
 * for in the `out` of run_cli, so these tests do not tell the two output streams apart.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app_paths.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"
#include "storage/database.hpp"
#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

using test::run_cli;

class CliTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string user_dir = (dir.path() / "userdata").string();

  // The database and its connection are local, so both are closed on return and before a command
  // opens the same files. The second dataset has no account and no bookings, to show how missing
  // values are listed.
  void add_datasets() {
    const auto paths = core::resolve_app_paths(std::filesystem::path(user_dir));
    runtime::run_startup_setup(paths);
    runtime::UserDatabase database(paths);
    auto conn = database.connect();
    const auto giro = storage::add_datafile(conn, {0, "umsatz.csv", "Giro", "umsatzcsv", "session"});
    storage::add_datafile(conn, {0, "Haushaltsbuch", std::nullopt, std::nullopt, "cashbook"});
    storage::Account_data row;
    row.booking_text = "REWE";
    row.datafile_id = giro;
    storage::add_cleaned_data(conn, {row});
  }
};

TEST_F(CliTest, DatasetsAsJsonListsIdNameAccountTypeAndBookings) {
  add_datasets();
  const auto result = run_cli("--user-dir '" + user_dir + "' datasets --json");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  const auto list = nlohmann::json::parse(result.out);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "umsatz.csv");
  EXPECT_EQ(list[0]["account"], "Giro");
  EXPECT_EQ(list[0]["process_type"], "session");
  EXPECT_EQ(list[0]["bookings"], 1);
  // An account that was never set must appear as null, not as an empty text.
  EXPECT_TRUE(list[1]["account"].is_null());
  // Datasets are listed in the order they were added, and two added in a row get consecutive ids.
  EXPECT_EQ(list[1]["id"], list[0]["id"].get<int>() + 1);
}

TEST_F(CliTest, DatasetsAsTableAndUserDirFromTheEnvironment) {
  add_datasets();
  // The assignment stands in front of the program in the command line and so applies to this run
  // alone. No --user-dir is given, since the point is that the variable is enough.
  const auto result = run_cli("datasets", "ZUNA_USER_DIR='" + user_dir + "'");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // Position 0 means that the table starts with its header, with nothing printed before it.
  EXPECT_EQ(result.out.find("ID  NAME"), 0u) << result.out;
  EXPECT_NE(result.out.find("umsatz.csv"), std::string::npos);
  EXPECT_NE(result.out.find("cashbook"), std::string::npos);
}

TEST_F(CliTest, AFreshUserFolderHasNoDatasets) {
  const auto result = run_cli("--user-dir '" + user_dir + "' --locale en_GB datasets --json");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // The folder does not exist before this command, which still has to succeed and print an empty
  // list.
  EXPECT_EQ(nlohmann::json::parse(result.out), nlohmann::json::array());
}

TEST_F(CliTest, UsageErrorsExitTwoWithOneLine) {
  // The lone --user-dir lacks its value, and the option given last comes before a valid command,
  // so it must be refused for its own sake.
  const std::string cases[] = {"", "frobnicate", "--locale fr_FR datasets", "datasets --xml", "--user-dir",
                               "--bogus datasets"};
  for (const auto& args : cases) {
    SCOPED_TRACE(args);
    const auto result = run_cli("--user-dir '" + user_dir + "' " + args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(result.out.rfind("zuna-cli: ", 0), 0u) << result.out;
  }
}

TEST_F(CliTest, InitMakesTheUserFolderAndPrintsIt) {
  const auto result = run_cli("--user-dir '" + user_dir + "' init");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // The path is all that is printed, so a script can take the output as it stands.
  EXPECT_EQ(result.out, user_dir + "\n");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(user_dir) / "zuna.db"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(user_dir) / "prefs.json"));
}

TEST_F(CliTest, HelpNamesTheCommands) {
  const auto result = run_cli("--help");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.out.find("datasets"), std::string::npos);
}

TEST_F(CliTest, AWrongKeyIsAClearFailureNotACrash) {
  add_datasets();
  // The database was written with the phrase in this file. Without it the command has no matching
  // phrase, and the contents cannot be read.
  std::filesystem::remove(std::filesystem::path(user_dir) / "passphrase");
  const auto result = run_cli("--user-dir '" + user_dir + "' datasets");
  // Code 1 shows that the program noticed the problem and ended by itself; a crash would not give
  // this code together with a message.
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_NE(result.out.find("not a database"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace zuna
