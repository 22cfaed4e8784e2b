/*
 * Imports bank statements through the command-line program and checks what it reports and what it
 * stores. The tests cover recognising each bank's layout, a failing file next to a good one, and
 * rows that are left out of an otherwise successful import. Each works on the user-data folder of
 * its own fixture, so a later command in a test sees what an earlier one stored there.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

using test::run_cli;

// The single quotes keep a path with spaces one argument for the shell.
std::string bank_fixture(const std::string& name) {
  return "'" + std::string(ZUNA_TEST_FIXTURES_DIR) + "/import/banks/" + name + "'";
}

class CliImportTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Uses dir, which must therefore be declared before it.
  std::string global = "--user-dir '" + (dir.path() / "userdata").string() + "'";
};

TEST_F(CliImportTest, EveryBankFixtureImportsAsItsBank) {
  const std::pair<const char*, const char*> cases[] = {
      {"apobank.csv", "Apobank Girokonto"},
      {"comdirect_credit.csv", "Comdirect Kreditkarte"},
      {"comdirect_giro.csv", "Comdirect Girokonto"},
      {"commerzbank.csv", "Commerzbank Girokonto"},
      {"consorsbank.csv", "Consorsbank Girokonto"},
      {"dkb_credit.csv", "DKB Kreditkarte"},
      {"dkb_giro.csv", "DKB Girokonto"},
      {"fidorbank.csv", "Fidorbank Girokonto"},
      {"fyrst.csv", "Fyrst Geschäftskonto"},
      {"hypovereinsbank.csv", "Hypovereinsbank Girokonto"},
      {"sparkasse.csv", "Sparkasse Girokonto"},
      {"standard1_volksbank.csv", "Volksbank Girokonto"},
      {"standard2_norisbank.csv", "Norisbank Girokonto"},
  };
  std::string files;
  for (const auto& [file, account] : cases) files += " " + bank_fixture(file);
  // All files go into a single command, which also shows that one bank's layout is not taken for
  // another's within the same run.
  const auto result = run_cli(global + " import --json" + files);
  ASSERT_EQ(result.exit_code, 0) << result.out;
  const auto report = nlohmann::json::parse(result.out)["files"];
  // Fatal, because the loop uses the same index for the report and for cases; the report has to
  // list the files in the order given.
  ASSERT_EQ(report.size(), std::size(cases));
  for (std::size_t i = 0; i < report.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    EXPECT_EQ(report[i]["result"], "ok");
    EXPECT_EQ(report[i]["account"], cases[i].second);
    EXPECT_EQ(report[i]["type"], "csv_rawdata");
    EXPECT_GT(report[i]["added"].get<int>(), 0);
  }
}

TEST_F(CliImportTest, AFailedFileIsReportedAndTheOthersStillImport) {
  const auto result = run_cli(global + " import " + bank_fixture("fyrst_without_marker.csv") + " " + bank_fixture("dkb_giro.csv"));
  // One failed file is enough for exit code 1, even though the other one is stored.
  EXPECT_EQ(result.exit_code, 1);
  // The console line names the file and its code; the report follows.
  EXPECT_NE(result.out.find("fyrst_without_marker.csv: Err01: "), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with("fyrst_without_marker\tErr01\t\t0\ndkb_giro\tok\tDKB Girokonto\t2\n")) << result.out;
  const auto again = run_cli(global + " import --json " + bank_fixture("dkb_giro.csv"));
  EXPECT_EQ(again.exit_code, 0);
  // Nothing is added the second time, which shows that the failing neighbour did not keep the two
  // bookings of the first run from being stored.
  EXPECT_EQ(nlohmann::json::parse(again.out)["files"][0]["added"], 0);
}

// A row the importer cannot read and a booking the bank has not booked yet stay out of the
// dataset, and the user is told about each, on standard error and in the JSON report.
TEST_F(CliImportTest, AnUnreadableRowAndAPendingBookingAreLeftOutAndReported) {
  const std::string file = std::string(ZUNA_TEST_FIXTURES_DIR) + "/import/layouts/dkb_giro_pending_and_malformed.csv";
  // The two streams are taken separately, so the messages on standard error cannot get into the
  // JSON that is parsed below.
  const auto result = test::run_cli_streams(global + " import --json '" + file + "'");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto report = nlohmann::json::parse(result.out)["files"][0];
  EXPECT_EQ(report["result"], "ok");
  EXPECT_EQ(report["account"], "DKB Girokonto");
  EXPECT_EQ(report["skipped"], nlohmann::json::parse(R"([{"line": 8, "reason": "amount \"zwanzig\" is no number"}])"));
  EXPECT_EQ(report["pending"], 1);
  EXPECT_NE(result.err.find(file + ", line 8: amount \"zwanzig\" is no number; left out"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(file + ": 1 pending booking(s) left out"), std::string::npos) << result.err;

  // The dataset carries the file's name without its extension.
  const auto stored = run_cli(global + " bookings dkb_giro_pending_and_malformed --json");
  ASSERT_EQ(stored.exit_code, 0) << stored.out;
  std::vector<std::pair<std::string, double>> bookings;
  for (const auto& booking : nlohmann::json::parse(stored.out)) bookings.emplace_back(booking["text"], booking["val"]);
  const std::vector<std::pair<std::string, double>> expected = {
      {"Arbeitgeber GmbH || Erika Muster || Gehalt November", 1000.0},
      {"Erika Muster || Backstube Lindner || Brot und Kuchen", -62.3}};
  // Compares order, texts and exact amounts, so a left-out row that was stored after all would
  // fail here as a third entry.
  EXPECT_EQ(bookings, expected);
}

}  // namespace
}  // namespace zuna
