/*
 * Runs the command-line program as a user would and checks the analysis steps by exit code,
 * tab-separated output and written files. SetUp imports two bank files into a fresh user folder,
 * and every later command in a test names the same folder. State therefore passes from one run to
 * the next through what is stored there, and the order of the commands matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

using test::run_cli;

// The single quotes keep a path with spaces together as one argument; the path must not contain a
// single quote itself.
std::string fixture(const std::string& path) { return "'" + std::string(ZUNA_TEST_FIXTURES_DIR) + "/" + path + "'"; }

class CliAnalyseTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Uses dir, so it has to be declared after it.
  std::string global = "--user-dir '" + (dir.path() / "userdata").string() + "' --locale de_DE";

  void SetUp() override {
    const auto imported = run_cli(global + " import " + fixture("import/banks/dkb_giro.csv") + " " +
                                  fixture("import/banks/sparkasse.csv"));
    ASSERT_EQ(imported.exit_code, 0) << imported.out;
  }
};

TEST_F(CliAnalyseTest, StepsReportWhatTheyDidAndTheSessionCleanUpKeepsTheLongTermData) {
  const auto analysed = run_cli(global + " analyse --roundies --join 'Beide Konten=dkb_giro,sparkasse' --out '" +
                                dir.path().string() + "'");
  ASSERT_EQ(analysed.exit_code, 0) << analysed.out;
  EXPECT_NE(analysed.out.find("roundies\tcreated\tSparcents\t"), std::string::npos) << analysed.out;
  // The last field is a count: 4 for the joined dataset here, 2 for the long-term one below.
  EXPECT_NE(analysed.out.find("join\tcreated\tBeide Konten\t4\n"), std::string::npos) << analysed.out;
  EXPECT_NE(analysed.out.find("longterm\tcreated\tLangzeit_DKB Girokonto\t2\n"), std::string::npos) << analysed.out;

  // Analysing again adds no second copy to the long-term data.
  const auto again = run_cli(global + " analyse");
  // The same bookings come in a second time, so the step reports extended instead of created, with
  // 0 added.
  EXPECT_NE(again.out.find("longterm\textended\tLangzeit_DKB Girokonto\t0\n"), std::string::npos) << again.out;

  const auto closed = run_cli(global + " close-session");
  ASSERT_EQ(closed.exit_code, 0) << closed.out;
  EXPECT_NE(closed.out.find("removed\tdkb_giro\n"), std::string::npos) << closed.out;
  const auto left = run_cli(global + " datasets");
  // This search cannot hit the long-term dataset by accident, as that one is spelled "DKB
  // Girokonto".
  EXPECT_EQ(left.out.find("dkb_giro"), std::string::npos) << left.out;
  EXPECT_EQ(left.out.find("Beide Konten"), std::string::npos) << left.out;
  EXPECT_NE(left.out.find("Langzeit_DKB Girokonto"), std::string::npos) << left.out;
}

TEST_F(CliAnalyseTest, TheExportWritesAWorkbookPerDatasetThroughTheDataWorker) {
  const auto result = run_cli(global + " analyse --roundies --export dkb_giro --out '" + dir.path().string() + "'");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("export\tworkbooks\t"), std::string::npos) << result.out;
  // Only the start of the result folder's name is matched; the rest is left open.
  const auto ok = result.out.find("export\tok\t" + dir.path().string() + "/Ergebnisse_");
  ASSERT_NE(ok, std::string::npos) << result.out;
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    files.insert(entry.path().filename().string());
  EXPECT_TRUE(files.count("dkb_giro_Auswertung.xlsx")) << result.out;
  // Only dkb_giro is named for export, but the dataset made by --roundies gets its workbook as
  // well.
  EXPECT_TRUE(files.count("Sparcents_Auswertung.xlsx")) << result.out;
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.ends_with(".png"); }));
}

TEST_F(CliAnalyseTest, ARefusedJoinChangesNothing) {
  // In turn: a name that a dataset already has, a single source, and an empty name.
  for (const char* join : {"'dkb_giro=dkb_giro,sparkasse'", "'Neu=dkb_giro'", "'=dkb_giro,sparkasse'"}) {
    SCOPED_TRACE(join);
    const auto result = run_cli(global + " analyse --join " + join);
    EXPECT_EQ(result.exit_code, 1) << result.out;
    // An accepted analysis creates a Langzeit dataset, so its absence shows that the refusal came
    // before anything was stored.
    EXPECT_EQ(run_cli(global + " datasets").out.find("Langzeit"), std::string::npos);
  }
}

}  // namespace
}  // namespace zuna
