/*
 * Checks how bookings get a category and a main category, first from stored search rules and then
 * from the trained classifier. The fixture opens a database in a temporary folder and creates its
 * tables; a test stores rules, then builds the process, which reads them at that moment. A text no
 * rule matches yields the marker "signformachineclassifier", and categorize_rawdata passes such
 * rows on to the classifier. Training rows have to be stored before train_machinemodel is called,
 * and that call has to come before categorising.
 */
#include "classify/classification_process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::classify {
namespace {

using ::testing::ElementsAre;

// The defaults make an outgoing booking without a category, so a test names just what it depends
// on. The sign of val matters for transfers, and cat matters for cashbook rows.
core::Booking booking(std::string text, double val = -1.0, std::optional<std::string> cat = std::nullopt) {
  core::Booking row;
  row.act = "Lastschrift";
  row.text = std::move(text);
  row.val = val;
  row.cat = std::move(cat);
  return row;
}

class ClassificationProcessTest : public ::testing::Test {
 protected:
  // The order of the members matters: conn opens its file inside dir, so dir has to be built
  // first. Members are destroyed in reverse, so the connection goes before the folder does.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;

  void SetUp() override { storage::create_tables(conn); }

  void add_rules(const std::vector<storage::Categories>& rules) { storage::add_categories(conn, rules); }

  // Call this after add_rules: rules stored later are not seen until update_searchdict runs.
  ClassificationProcess make(const std::string& language = "deu") {
    return ClassificationProcess(language, dictionary.language(language), ZUNA_SUPPLDATA_DIR_FOR_TESTS, conn);
  }

  // A search of nullopt makes a rule that matches no text but still ties its category to a main
  // category.
  static storage::Categories rule(std::optional<std::string> search, std::string cat, std::string main,
                                  std::string language = "deu") {
    return {0, std::move(search), std::move(cat), std::move(main), false, std::move(language)};
  }
};

TEST_F(ClassificationProcessTest, SearchStringsMatchPreprocessedTextAnywhere) {
  add_rules({rule("Edeka Markt", "Supermarkt", "Lebenshaltung"), rule("rewe", "Supermarkt", "Lebenshaltung"),
             rule("Lohn/Gehalt", "Gehalt", "Einkommen")});
  const auto process = make();
  struct Case {
    const char* text;
    const char* category;
  };
  // Case, spaces and punctuation play no part in the comparison, so "EDEKA-Markt" and "Edekamarkt"
  // both contain the key of "Edeka Markt". The key may start inside a word: "Drewes" contains
  // "rewe". "Edeka Center" has just half of the key and does not match.
  const Case cases[] = {
      {"EDEKA-Markt Berlin", "Supermarkt"},
      {"Edekamarkt 123", "Supermarkt"},
      {"Drewes Bäckerei", "Supermarkt"},  // word boundaries are lost
      {"Gutschrift LOHN / GEHALT 05.2024", "Gehalt"},
      {"Edeka Center", "signformachineclassifier"},
      {"", "signformachineclassifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(process.fixedvalue_categorizer(c.text), c.category);
  }
}

TEST_F(ClassificationProcessTest, FirstKeyInRuleOrderWinsAndRepeatedKeysTakeTheLastCategory) {
  add_rules({rule("Amazon", "Online-Shopping", "Einkauf"), rule("Prime Video", "Streaming", "Freizeit"),
             rule("AMAZON", "Versandhandel", "Einkauf"), rule("und", "Alles andere", "Sonstiges"),
             rule("netflix", "Streaming", "Freizeit")});
  const auto process = make();
  // The second Amazon rule replaces the category but keeps the first one's place. Had the key
  // moved behind "Prime Video", this text would give "Streaming".
  EXPECT_EQ(process.fixedvalue_categorizer("Amazon Prime Video"), "Versandhandel");
  // The stop-word-only rule has an empty key: it matches whatever no earlier rule matched.
  EXPECT_EQ(process.fixedvalue_categorizer("Prime Video"), "Streaming");
  // A netflix rule exists, but it stands after the empty key and is therefore not reached.
  EXPECT_EQ(process.fixedvalue_categorizer("Netflix"), "Alles andere");
}

TEST_F(ClassificationProcessTest, BlankSearchStringsOnlyDeclareMainCategories) {
  add_rules({rule(std::nullopt, "Miete", "Wohnen"), rule("  ", "Nebenkosten", "Wohnen"),
             rule("Miete", "Miete", "Zweitwohnung"), rule("", "Sparen", "Investments")});
  const auto process = make();
  // The rule for "Sparen" has an empty search string, which is dropped. That differs from a search
  // string of stop words, whose key becomes empty later and then matches everything.
  EXPECT_EQ(process.fixedvalue_categorizer("Sparen"), "signformachineclassifier");
  core::TransactionTable table = {booking("x", -1, "Miete"), booking("x", -1, "Sparen"), booking("x", -1, "Unbekannt")};
  const auto result = process.assign_maincats(table);
  EXPECT_EQ(result[0].main_cat, "Wohnen");  // the first record's main category
  EXPECT_EQ(result[1].main_cat, "Investments");
  EXPECT_EQ(result[2].main_cat, "Sonstiges");
}

TEST_F(ClassificationProcessTest, IncomingTransfersBecomeOtherIncomeOutgoingStay) {
  add_rules({rule("Kreditkarte", "Kreditkarten-\nübertrag", "Transfers"),
             rule("Gemeinschaftskonto", "Einzahlung Gemein-\nschaftkonto", "Transfers")});
  const auto process = make();
  // The same text is sent with both signs: 12.5 and 100 count as incoming and are moved to other
  // income, while -12.5 stays a transfer. An amount of 0 is not incoming and stays as well.
  const auto result = process.categorize_rawdata(
      {booking("Ausgleich Kreditkarte", 12.5), booking("Ausgleich Kreditkarte", -12.5),
       booking("Gemeinschaftskonto Einzahlung", 100), booking("Gemeinschaftskonto Einzahlung", 0)},
      "csvdata");
  EXPECT_EQ(result[0].cat, "Sonstige\nEinnahmen");
  EXPECT_EQ(result[1].cat, "Kreditkarten-\nübertrag");
  EXPECT_EQ(result[2].cat, "Sonstige\nEinnahmen");
  EXPECT_EQ(result[3].cat, "Einzahlung Gemein-\nschaftkonto");
  EXPECT_EQ(result[1].main_cat, "Transfers");
}

TEST_F(ClassificationProcessTest, CashbookRowsKeepTheirOwnCategory) {
  add_rules({rule("markt", "Wochenmarkt", "Lebenshaltung"), rule("", "Lebensmittel", "Lebenshaltung")});
  const auto process = make();
  // Both rows match the "markt" rule, but the first brings its own category and keeps it. Its main
  // category comes from the rule with the empty search string.
  const auto result =
      process.categorize_rawdata({booking("Markt", -5, "Lebensmittel"), booking("Markt", -5)}, "cashbook");
  EXPECT_EQ(result[0].cat, "Lebensmittel");
  EXPECT_EQ(result[1].cat, "Wochenmarkt");
  EXPECT_EQ(result[0].main_cat, "Lebenshaltung");
  EXPECT_EQ(result[1].main_cat, "Lebenshaltung");
}

TEST_F(ClassificationProcessTest, UnmatchedRowsGoToTheClassifierWithTheMachineMainCategory) {
  add_rules({rule("miete", "Miete", "Wohnen")});
  storage::write_csv_training_data_to_db(conn, {{0, "Lastschrift Edeka", "Supermarkt", "deu"},
                                                {0, "Überweisung Lohn/Gehalt", "Lohn / Gehalt", "deu"}});
  auto process = make();
  process.machine_classifier().train_machinemodel(conn);
  // "EDEKA Center" matches no rule but shares a word with the first training row. Its main
  // category marks it as a proposal of the machine.
  const auto result = process.categorize_rawdata({booking("Miete Mai"), booking("EDEKA Center")}, "xmldata");
  EXPECT_EQ(result[0].cat, "Miete");
  EXPECT_EQ(result[1].cat, "Supermarkt");
  EXPECT_EQ(result[1].main_cat, "Vorgeschlagene\nKategorien");
}

TEST_F(ClassificationProcessTest, WithoutUsableTrainingTheFallbackCategoryIsGiven) {
  // The one training row consists of stop words and is stored for German, while the process works
  // in English, so nothing is left to learn from. Training must accept this without an error.
  storage::write_csv_training_data_to_db(conn, {{0, "und der", "Supermarkt", "deu"}});
  auto process = make("eng");
  process.machine_classifier().train_machinemodel(conn);
  const auto result = process.categorize_rawdata({booking("Anything")}, "csvdata");
  EXPECT_EQ(result[0].cat, "Other");
  EXPECT_EQ(result[0].main_cat, "Category proposed\nby machine");
}

TEST_F(ClassificationProcessTest, RulesAreReadInTheWorkingLanguageAndReloadedOnRequest) {
  add_rules({rule("tesco", "Groceries", "Living", "eng"), rule("rewe", "Supermarkt", "Lebenshaltung")});
  auto process = make("eng");
  EXPECT_EQ(process.fixedvalue_categorizer("REWE"), "signformachineclassifier");
  EXPECT_EQ(process.fixedvalue_categorizer("TESCO Stores"), "Groceries");
  add_rules({rule("rewe", "Groceries", "Living", "eng")});
  // The new rule is already in the database, but the process still works with the rules it read
  // when it was built.
  EXPECT_EQ(process.fixedvalue_categorizer("REWE"), "signformachineclassifier");
  process.update_searchdict(conn);
  EXPECT_EQ(process.fixedvalue_categorizer("REWE"), "Groceries");
}

TEST_F(ClassificationProcessTest, EmptyTableStaysEmptyAndAMissingTextFails) {
  const auto process = make();
  EXPECT_TRUE(process.categorize_rawdata({}, "csvdata").empty());
  // The text is absent here, not empty. An empty text is valid and simply matches no rule, as the
  // first test shows.
  core::Booking no_text;
  EXPECT_THROW(process.categorize_rawdata({no_text}, "csvdata"), Error);
}

// A statement of many rows is matched in two halves at once: every row, on either side of the
// middle, gets its own category, and a row without text fails the whole table.
TEST_F(ClassificationProcessTest, LargeStatementsAreMatchedRowByRowInBothHalves) {
  add_rules({rule("rewe", "Supermarkt", "Lebenshaltung"), rule("miete", "Miete", "Wohnen")});
  const auto process = make();
  core::TransactionTable table;
  // The texts repeat in steps of three, so neighbouring rows differ and a result shifted by one
  // row is noticed. Around the middle, row 2500 is "Miete" and row 2501 is "Kino". The odd count
  // also means that the halves cannot be equal.
  for (int i = 0; i < 5001; ++i) table.push_back(booking(i % 3 == 0 ? "REWE Markt" : i % 3 == 1 ? "Miete" : "Kino"));
  const auto result = process.categorize_rawdata(table, "csvdata");
  ASSERT_EQ(result.size(), table.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    // "Kino" matches no rule, so its category comes from the untrained classifier. The null
    // pointer marks these rows, for which the test just rules out a category taken from a
    // neighbour.
    const char* expected = i % 3 == 0 ? "Supermarkt" : i % 3 == 1 ? "Miete" : nullptr;
    if (expected) ASSERT_EQ(result[i].cat, expected) << "row " << i;
    else ASSERT_NE(result[i].cat, "Supermarkt") << "row " << i;
  }
  // The first and the last row lie in different halves, so an error raised in either half has to
  // reach the caller.
  for (const std::size_t missing : {std::size_t{0}, table.size() - 1}) {
    auto without_text = table;
    without_text[missing].text.reset();
    EXPECT_THROW(process.categorize_rawdata(without_text, "csvdata"), Error) << "row " << missing;
  }
}

TEST_F(ClassificationProcessTest, ClassifyTextNamesWhatDecided) {
  add_rules({rule("Shell", "Tanken", "Mobilität")});
  storage::write_csv_training_data_to_db(conn, {{0, "Lastschrift Edeka", "Supermarkt", "deu"}});
  auto process = make();
  process.machine_classifier().train_machinemodel(conn);
  const auto by_rule = process.classify_text("Kartenzahlung Shell Tankstelle", false);
  EXPECT_EQ(by_rule.cat, "Tanken");
  EXPECT_EQ(by_rule.main_cat, "Mobilität");
  EXPECT_EQ(by_rule.source, "shell");
  // The flag set to true skips the rules: the same text that matched "Shell" now goes to the
  // classifier, which has learnt a single category. The source is then "machine" and not the
  // matched key, which is reported in lower case.
  const auto by_machine = process.classify_text("Kartenzahlung Shell Tankstelle", true);
  EXPECT_EQ(by_machine.cat, "Supermarkt");
  EXPECT_EQ(by_machine.source, "machine");
}

}  // namespace
}  // namespace zuna::classify
