/*
 * Tests importing category rules and training texts from CSV files into database tables. Rows from
 * a file are added behind those already stored, and a missing file, or a category file with the
 * wrong number of columns, brings in built-in rows instead. The tests read the tables back and
 * check the count and the order.
 */
#include "import/seed_import.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

class SeedImportTest : public ::testing::Test {
 protected:
  // Declared before conn and file, which take their paths from it. Destruction runs the other way,
  // so the connection ends before the folder object does.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  std::filesystem::path file = dir.path() / "seed.csv";

  void SetUp() override { storage::create_tables(conn); }
  void write(const std::string& content) { std::ofstream(file, std::ios::binary) << content; }
};

TEST_F(SeedImportTest, CategoryRulesAreAppendedInFileOrder) {
  storage::add_categories(conn, {{0, "alt", "Alt", "Alt", true, "eng"}});
  // The quoted field runs across a line break and must stay one value. The second row has no
  // search word, which comes back as nullopt.
  write("Suchwort;Kategorie;Hauptkategorie\nrewe;Supermarkt;\"Lebens-\nhaltung\"\n;Miete;Wohnen\n");
  catclassification_import(conn, file, "eng");
  const auto rules = storage::get_categories(conn, "eng");
  // One rule stored beforehand and two from the file.
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].search_string, "alt");
  EXPECT_EQ(rules[1].main_category, "Lebens-\nhaltung");
  EXPECT_FALSE(rules[1].income_cattype);
  EXPECT_EQ(rules[2].search_string, std::nullopt);
}

TEST_F(SeedImportTest, AnUnreadableOrMisshapenCategoryFileGivesTheBuiltInRules) {
  // The files have two and four columns, where the importer expects three.
  const std::string cases[] = {"", "a;b\nx;y\n", "a;b;c;d\nw;x;y;z\n"};
  for (const auto& content : cases) {
    SCOPED_TRACE(content);
    // A separate database for each case, so the three rules counted below come from one import
    // alone.
    test::TempDir other;
    storage::Connection fresh(other.path() / "zuna.db", storage::PassPhrase("0123456789abcdef"));
    storage::create_tables(fresh);
    if (content.empty()) {
      catclassification_import(fresh, other.path() / "missing.csv", "eng");
    } else {
      write(content);
      catclassification_import(fresh, file, "eng");
    }
    const auto rules = storage::get_categories(fresh, "eng");
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].category, "Urlaub in\nXYZ");
    EXPECT_EQ(rules[2].search_string, "Mieteinzug");
    EXPECT_EQ(rules[2].main_category, "Wohnen & gr.\nAnschaffungen");
  }
}

TEST_F(SeedImportTest, TrainingTextsAreAppendedWithoutDuplicateCheck) {
  write("text;category\nLastschrift Edeka;Supermarkt\nLastschrift Edeka;Supermarkt\n");
  traindata_import(conn, file, "deu");
  traindata_import(conn, dir.path() / "missing.csv", "deu");
  const auto texts = storage::get_training_data(conn, "deu");
  // Two equal rows from the file, then three built-in texts from the second import, whose file is
  // missing. That puts the built-in ones at indexes 2 to 4.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[1].scan_text, "Lastschrift Edeka");
  EXPECT_EQ(texts[3].category, "Möbel & Wohn-\nbedarf");
  EXPECT_EQ(texts[4].scan_text, "Überweisung Lohn/Gehalt");
}

}  // namespace
}  // namespace zuna::importer
