/*
 * Checks through the command line how booking texts get their categories, and how rules and
 * training texts are imported and exported. SetUp loads two rules into a fresh user folder, which
 * every command of a test shares. Texts that match a rule take its categories, while the others
 * fall to the trained classifier, which reports "machine" as its source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

using test::run_cli;

class CliClassifyTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string global = "--user-dir '" + (dir.path() / "userdata").string() + "'";

  std::string write(const std::string& name, const std::string& content) {
    const auto path = dir.path() / name;
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // command reads it. Binary mode keeps the mixed line endings that one test relies on.
    std::ofstream(path, std::ios::binary) << content;
    return "'" + path.string() + "'";
  }

  void SetUp() override {
    // The first line is taken as a header whatever its column names are, which leaves two rules.
    // The quoted field carries a line break that has to survive import, classification and export.
    const auto rules = write("rules.csv", "s;c;m;i\nshell;Tanken;Mobilität;0\nlohn;Gehalt;\"Ein-\nkommen\";1\n");
    ASSERT_EQ(run_cli(global + " rules import " + rules).exit_code, 0);
  }
};

TEST_F(CliClassifyTest, ClassifiesBySearchStringThenByMachineAsJson) {
  const auto result =
      run_cli(global + " classify --json 'Kartenzahlung Shell Tankstelle' 'Lastschrift REWE Markt GmbH' 'Lohn'");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  const auto list = nlohmann::json::parse(result.out);
  ASSERT_EQ(list.size(), 3u);
  // The rule "shell" matches "Shell" regardless of case, and source names the search string that
  // matched.
  EXPECT_EQ(list[0], nlohmann::json({{"text", "Kartenzahlung Shell Tankstelle"},
                                     {"cat", "Tanken"},
                                     {"main_cat", "Mobilität"},
                                     {"source", "shell"}}));
  // Neither "shell" nor "lohn" occurs in this text, so the classifier decides.
  EXPECT_EQ(list[1]["cat"], "Supermarkt");
  EXPECT_EQ(list[1]["main_cat"], "Vorgeschlagene\nKategorien");
  EXPECT_EQ(list[1]["source"], "machine");
  EXPECT_EQ(list[2]["main_cat"], "Ein-\nkommen");
}

// The installed training texts alone must give everyday bookings sensible categories.
TEST_F(CliClassifyTest, MachineOnlyFromAFileWithTheInstalledTrainingTexts) {
  // One line ends in CR LF and the others in LF; neither ending may show up in the output.
  const auto texts =
      write("texts.txt", "Kartenzahlung Shell Tankstelle\r\nGutschrift Lohn/Gehalt\nLastschrift REWE Markt GmbH\n");
  const auto result = run_cli(global + " classify --machine --file " + texts);
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // With --machine the rules are passed over, even though "Shell" and "Lohn" would match them.
  // Line breaks inside a category are written as a backslash and an n, which keeps each booking on
  // one line.
  EXPECT_EQ(result.out,
            "Kartenzahlung Shell Tankstelle\tTanken\tVorgeschlagene\\nKategorien\tmachine\n"
            "Gutschrift Lohn/Gehalt\tLohn / Gehalt\tVorgeschlagene\\nKategorien\tmachine\n"
            "Lastschrift REWE Markt GmbH\tSupermarkt\tVorgeschlagene\\nKategorien\tmachine\n");
}

TEST_F(CliClassifyTest, TrainingImportAddsAndExportWritesTheLanguagesTexts) {
  const auto before = run_cli(global + " --locale en_US training export '" + (dir.path() / "a.csv").string() + "'");
  ASSERT_EQ(before.exit_code, 0) << before.out;
  const auto training = write("training.csv", "text;category\nDirect debit Corner Shop;Groceries\n");
  const auto after = run_cli(global + " --locale en_US training import " + training);
  ASSERT_EQ(after.exit_code, 0) << after.out;
  // Both outputs begin with the total number of texts, which stoi reads up to the first non-digit.
  // One imported text must raise it by exactly one.
  EXPECT_EQ(std::stoi(after.out), std::stoi(before.out) + 1) << before.out << after.out;
}

TEST_F(CliClassifyTest, RulesImportReplacesOnlyTheWorkingLanguage) {
  const auto out_file = dir.path() / "out.csv";
  EXPECT_EQ(run_cli(global + " --locale de_DE rules export '" + out_file.string() + "'").out, "2 rules (deu)\n");
  std::ifstream german(out_file);
  const std::string text((std::istreambuf_iterator<char>(german)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "search_string;category;main_category;income_cattype\nshell;Tanken;Mobilität;0\n"
                  "lohn;Gehalt;\"Ein-\nkommen\";1\n");

  ASSERT_EQ(run_cli(global + " --locale en_US rules export '" + out_file.string() + "'").exit_code, 0);
  std::ifstream english(out_file);
  const std::string english_text((std::istreambuf_iterator<char>(english)), std::istreambuf_iterator<char>());
  // The export overwrote the same file, so this is the English list: it has its own rules and none
  // of those from SetUp.
  EXPECT_EQ(english_text.find("shell;Tanken"), std::string::npos);
  EXPECT_NE(english_text.find("Groceries"), std::string::npos);
}

TEST_F(CliClassifyTest, UsageErrors) {
  // No text, texts together with a file, no action, no file to import, an unknown action and an
  // unknown option.
  const std::string cases[] = {"classify", "classify a --file x", "rules", "rules import", "training copy x",
                               "classify --bogus a"};
  for (const auto& args : cases) {
    SCOPED_TRACE(args);
    const auto result = run_cli(global + " " + args);
    EXPECT_EQ(result.exit_code, 2) << result.out;
  }
  // The command is well formed and fails only while running, hence 1 and not the 2 for wrong
  // usage.
  EXPECT_EQ(run_cli(global + " rules import '" + (dir.path() / "missing.csv").string() + "'").exit_code, 1);
}

}  // namespace
}  // namespace zuna
