/*
 * Imports and exports category rules and training texts as semicolon-separated files and checks
 * both the database rows and the exact bytes written. Each test starts from a new database with
 * its tables created, writes a file, imports it for one language and reads that language back. An
 * import replaces the rows of its language and leaves those of the other, and a file of the wrong
 * form raises Error.
 */
#include "runtime/rules_transfer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/error.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

class RulesTransferTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  std::filesystem::path file = dir.path() / "rules.csv";

  void SetUp() override { storage::create_tables(conn); }

  void write(const std::string& content) { std::ofstream(file, std::ios::binary) << content; }
  std::string read() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(RulesTransferTest, RulesRoundTripWithLineBreaksAndIncomeFlag) {
  // The English rule is a bystander: the German import must leave it in place.
  storage::add_categories(conn, {{0, "tesco", "Groceries", "Living", false, "eng"}});
  // The header names differ from those the export writes, and the import accepts them. The fields
  // cover a quoted line break, a quoted semicolon, an empty search text and an empty income flag.
  write("search;category;main;income\n"
        "rewe;Supermarkt;\"Lebens-\nhaltung\";0\n"
        "lohn;\"Lohn; Gehalt\";Einkommen;1\n"
        ";Miete;Wohnen;\n");
  import_rules_file(conn, file, "deu");

  const auto deu = storage::get_categories(conn, "deu");
  ASSERT_EQ(deu.size(), 3u);
  EXPECT_EQ(deu[0].main_category, "Lebens-\nhaltung");
  EXPECT_TRUE(deu[1].income_cattype);
  EXPECT_EQ(deu[1].category, "Lohn; Gehalt");
  // An empty search field becomes a missing value, and an empty flag counts as not income; the
  // export then writes that flag as 0.
  EXPECT_EQ(deu[2].search_string, std::nullopt);
  EXPECT_FALSE(deu[2].income_cattype);
  EXPECT_EQ(storage::get_categories(conn, "eng").size(), 1u);

  export_rules_file(conn, file, "deu");
  EXPECT_EQ(read(),
            "search_string;category;main_category;income_cattype\n"
            "rewe;Supermarkt;\"Lebens-\nhaltung\";0\n"
            "lohn;\"Lohn; Gehalt\";Einkommen;1\n"
            ";Miete;Wohnen;0\n");

  // Importing again replaces rather than adds.
  import_rules_file(conn, file, "deu");
  EXPECT_EQ(storage::get_categories(conn, "deu").size(), 3u);
}

TEST_F(RulesTransferTest, ThreeColumnRulesAreNotIncome) {
  write("a;b;c\nrewe;Supermarkt;Lebenshaltung\n");
  import_rules_file(conn, file, "eng");
  EXPECT_FALSE(storage::get_categories(conn, "eng").at(0).income_cattype);
}

TEST_F(RulesTransferTest, BadRuleFilesChangeNothing) {
  storage::add_categories(conn, {{0, "rewe", "Supermarkt", "Lebenshaltung", false, "deu"}});
  // Two columns, five columns, and four columns with "ja" as the income flag.
  const std::string bad_files[] = {"a;b\nx;y\n", "a;b;c;d;e\n", "a;b;c;d\nx;y;z;ja\n"};
  for (const auto& content : bad_files) {
    SCOPED_TRACE(content);
    write(content);
    EXPECT_THROW(import_rules_file(conn, file, "deu"), Error);
    // Since a good import replaces the old rules, a count of 1 also shows that none were deleted
    // before the error.
    EXPECT_EQ(storage::get_categories(conn, "deu").size(), 1u);
  }
  EXPECT_THROW(import_rules_file(conn, dir.path() / "missing.csv", "deu"), Error);
}

TEST_F(RulesTransferTest, TrainingTextsRoundTripPerLanguage) {
  storage::write_csv_training_data_to_db(conn, {{0, "Direct debit Tesco", "Groceries", "eng"}});
  write("text;category\n\"Lastschrift \"\"Edeka\"\"\";Supermarkt\nÜberweisung Lohn/Gehalt;\"Lohn /\nGehalt\"\n");
  import_training_file(conn, file, "deu");
  const auto deu = storage::get_training_data(conn, "deu");
  ASSERT_EQ(deu.size(), 2u);
  EXPECT_EQ(deu[0].scan_text, "Lastschrift \"Edeka\"");
  EXPECT_EQ(deu[1].category, "Lohn /\nGehalt");

  export_training_file(conn, file, "deu");
  // Matches the imported text exactly: inner quotes are doubled again, and fields without special
  // characters stay unquoted.
  EXPECT_EQ(read(), "text;category\n\"Lastschrift \"\"Edeka\"\"\";Supermarkt\nÜberweisung Lohn/Gehalt;\"Lohn /\nGehalt\"\n");

  write("text;category;extra\na;b;c\n");
  EXPECT_THROW(import_training_file(conn, file, "deu"), Error);
}

}  // namespace
}  // namespace zuna::runtime
