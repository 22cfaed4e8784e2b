/*
 * Edits category rules and checks that saving carries the edits over to the rules, the bookings
 * and the cash book. An editor is loaded from the database, collects edits in memory and writes
 * them when save is called; a new editor then reads back what was stored. Bookings are compared as
 * a sorted list of texts, rules in their stored order. Refused edits must leave nothing to save,
 * and a failed save must undo all writes but keep the edits for another try.
 */
#include "runtime/category_rules_editor.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/settings_refusal.hpp"
#include "storage/database.hpp"
#include "storage/storage_error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using Reason = SettingsRefusal::Reason;

// Main category of the row that balances the cash book in the long-term data. It differs from the
// rules' main category Bargeldzahlung, and a moved category must leave such a row where it is.
const std::string CASH_PAYMENT = "Bargeldzahlung\n(Haushaltsbuch)";

class CategoryRulesEditorTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;
  std::int64_t giro = 0;
  std::int64_t longterm = 0;

  void SetUp() override {
    storage::create_tables(conn);
    // Supermarkt has two search strings, so an edit of the category concerns two rules. Bargeld
    // has an empty search string, which must survive a save. The English rule shows that an editor
    // for "deu" leaves other languages alone.
    storage::add_categories(conn, {{0, "rewe", "Supermarkt", "Lebens-\nhaltung", false, "deu"},
                                   {0, "edeka", "Supermarkt", "Lebens-\nhaltung", false, "deu"},
                                   {0, "bäcker", "Bäckerei", "Lebens-\nhaltung", false, "deu"},
                                   {0, "lohn", "Gehalt", "Einkommen", true, "deu"},
                                   {0, "", "Bargeld", "Bargeldzahlung", false, "deu"},
                                   {0, "tesco", "Groceries", "Living", false, "eng"}});
    giro = storage::add_datafile(conn, {0, "giro.csv", "Giro", "girocsv", "session"});
    longterm = storage::add_datafile(conn, {0, "Langzeit_Giro", "Giro", std::nullopt, "longterm"});
    // The Summe row has the category Supermarkt but a main category other than the one the rules
    // give. This tells a rename, which must reach it, from a move, which must not.
    storage::add_cleaned_data(conn, {booking(giro, "REWE", "Supermarkt", "Lebens-\nhaltung"),
                                     booking(giro, "Bäcker", "Bäckerei", "Lebens-\nhaltung"),
                                     booking(giro, "Lohn", "Gehalt", "Einkommen"),
                                     booking(longterm, "EDEKA", "Supermarkt", "Lebens-\nhaltung"),
                                     booking(longterm, "Summe", "Supermarkt", CASH_PAYMENT)});
    storage::Cashbook_data entry;
    entry.booking_text = "Markt";
    // The same category stands in two fields of the entry, category and cash_category, and a
    // rename has to reach both.
    entry.category = "Supermarkt";
    entry.main_category = "Lebens-\nhaltung";
    entry.account_to_credit = "Giro";
    entry.cash_category = "Supermarkt";
    storage::add_cashbook_data(conn, {entry});
  }

  static storage::Account_data booking(std::int64_t dataset, std::string text, std::string cat, std::string main) {
    storage::Account_data row;
    row.booking_text = std::move(text);
    row.category = std::move(cat);
    row.main_category = std::move(main);
    row.datafile_id = dataset;
    return row;
  }

  // Each call loads the rules from the database again, so a call after save shows the stored rules
  // and not the edits held by an earlier editor.
  CategoryRulesEditor editor() { return CategoryRulesEditor(conn, "deu", dictionary.language("deu")); }

  // (text, category, main category) of every stored booking and cash-book entry.
  using Stored = std::vector<std::tuple<std::string, std::string, std::string>>;
  // Collects the bookings of both datasets and the cash book in one list. The cash rows begin with
  // "cash", and lower case sorts after upper case, so they come last. Unless an edit changes the
  // texts, the positions are 0 Bäcker, 1 EDEKA, 2 Lohn, 3 REWE, 4 Summe, 5 cash Markt, 6 cash
  // category; the tests rely on them.
  Stored stored() {
    Stored rows;
    for (const auto* name : {"giro.csv", "Langzeit_Giro"}) {
      for (const auto& row : storage::get_cleaned_data(conn, name))
        rows.emplace_back(row.booking_text.value_or(""), row.category.value_or(""), row.main_category.value_or(""));
    }
    for (const auto& row : storage::get_cashbook_data(conn)) {
      rows.emplace_back("cash " + row.booking_text.value_or(""), row.category.value_or(""),
                        row.main_category.value_or(""));
      // A second row for the same entry, with the account to credit in the third place, so a
      // change to that account would show up as well.
      rows.emplace_back("cash category", row.cash_category.value_or(""), row.account_to_credit.value_or(""));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Left unsorted on purpose, unlike the bookings, so that a position in the result proves the
  // stored order of the rules.
  std::vector<std::tuple<std::string, std::string, std::string, bool>> stored_rules(const std::string& language) {
    std::vector<std::tuple<std::string, std::string, std::string, bool>> rules;
    for (const auto& r : storage::get_categories(conn, language))
      rules.emplace_back(r.search_string.value_or(""), r.category.value_or(""), r.main_category.value_or(""),
                         r.income_cattype);
    return rules;
  }
};

TEST_F(CategoryRulesEditorTest, RenamedCategoryReachesEveryBookingAndCashBookEntry) {
  auto edit = editor();
  // The typed backslash and n become a real line break, and rename returns the name in that
  // converted form.
  EXPECT_EQ(edit.rename("Supermarkt", "Super\\nmarkt"), "Super\nmarkt");
  edit.save(conn);

  // The Summe row takes the new category name but keeps its own main category.
  EXPECT_EQ(stored(), (Stored{{"Bäcker", "Bäckerei", "Lebens-\nhaltung"},
                              {"EDEKA", "Super\nmarkt", "Lebens-\nhaltung"},
                              {"Lohn", "Gehalt", "Einkommen"},
                              {"REWE", "Super\nmarkt", "Lebens-\nhaltung"},
                              {"Summe", "Super\nmarkt", CASH_PAYMENT},
                              {"cash Markt", "Super\nmarkt", "Lebens-\nhaltung"},
                              {"cash category", "Super\nmarkt", "Giro"}}));
  const auto rules = stored_rules("deu");
  ASSERT_EQ(rules.size(), 5u);
  EXPECT_EQ(rules[0], std::make_tuple("rewe", "Super\nmarkt", "Lebens-\nhaltung", false));
  EXPECT_EQ(rules[4], std::make_tuple("", "Bargeld", "Bargeldzahlung", false));  // order and empty kept
  // Saving the German rules must not remove or duplicate the English one.
  EXPECT_EQ(stored_rules("eng").size(), 1u);
}

TEST_F(CategoryRulesEditorTest, ARenameChainEndsWithTheLastName) {
  auto edit = editor();
  // Both renames are saved together while the bookings still carry the first name. They must go
  // straight to Nahrung; applying just the last rename, from Essen, would find no booking to
  // change.
  edit.rename("Lebens-\nhaltung", "Essen");
  edit.rename("Essen", "Nahrung");
  edit.save(conn);
  for (const auto& [text, cat, main] : stored()) {
    SCOPED_TRACE(text);
    EXPECT_NE(main, "Lebens-\nhaltung");
    EXPECT_NE(main, "Essen");
  }
  EXPECT_EQ(std::get<2>(stored()[1]), "Nahrung");  // EDEKA
}

TEST_F(CategoryRulesEditorTest, RemovedEntriesLeaveTheirBookingsUnderTheFallbacks) {
  {
    // The inner block ends this editor's life before the second removal, which starts with rules
    // read back from the database.
    auto edit = editor();
    edit.remove("Bäckerei");
    edit.save(conn);
    // Removing a category replaces both names of its bookings: the category and the main category
    // get their fallbacks.
    EXPECT_EQ(std::get<1>(stored()[0]), "Unbestimmte\nKategorie");
    EXPECT_EQ(std::get<2>(stored()[0]), "Sonstiges");
    // Its main category keeps its other categories and stays.
    EXPECT_TRUE(editor().is_main_category("Lebens-\nhaltung"));
  }
  auto edit = editor();
  edit.remove("Einkommen");
  edit.save(conn);
  // Removing a main category replaces just the main category of its bookings; Lohn keeps the
  // category Gehalt, although that category is gone from the rules, as the last check shows.
  EXPECT_EQ(stored()[2], std::make_tuple("Lohn", "Gehalt", "Sonstiges"));
  EXPECT_FALSE(editor().is_main_category("Einkommen"));
  EXPECT_FALSE(editor().is_category("Gehalt"));
}

TEST_F(CategoryRulesEditorTest, AMovedCategoryTakesItsBookingsAlongButNotTheCashBookBalancingRows) {
  auto edit = editor();
  // The target must exist before the move, since moving to an unknown main category is refused.
  // The flag false makes it an expense category, not income.
  edit.add_main_category("Einkauf", false);
  edit.move_category("Supermarkt", "Einkauf");
  edit.save(conn);
  const auto rows = stored();
  EXPECT_EQ(rows[1], std::make_tuple("EDEKA", "Supermarkt", "Einkauf"));
  EXPECT_EQ(rows[3], std::make_tuple("REWE", "Supermarkt", "Einkauf"));
  // The balancing row has the moved category, yet stays under its own main category.
  EXPECT_EQ(rows[4], std::make_tuple("Summe", "Supermarkt", CASH_PAYMENT));
  EXPECT_EQ(rows[5], std::make_tuple("cash Markt", "Supermarkt", "Einkauf"));
  // Einkauf was added last, but the tree begins with Bargeldzahlung: main categories come in
  // alphabetical order.
  EXPECT_EQ(editor().tree().front().name, "Bargeldzahlung");
}

// The bookings must end where the rules put them whatever the order of the edits.
TEST_F(CategoryRulesEditorTest, MovesAndRenamesInEitherOrderEndWhereTheRulesAre) {
  auto edit = editor();
  // Supermarkt is moved before it is renamed and before its target is renamed. EDEKA therefore
  // goes from Supermarkt to Markt and from Lebens-\nhaltung by way of Einkommen to Einnahmen, all
  // in one save.
  edit.move_category("Supermarkt", "Einkommen");
  edit.rename("Supermarkt", "Markt");
  edit.move_category("Bäckerei", "Einkommen");
  edit.rename("Einkommen", "Einnahmen");
  edit.save(conn);
  const auto rows = stored();
  EXPECT_EQ(rows[0], std::make_tuple("Bäcker", "Bäckerei", "Einnahmen"));
  EXPECT_EQ(rows[1], std::make_tuple("EDEKA", "Markt", "Einnahmen"));
  // Lohn was not moved; it gets the new name because its main category was renamed.
  EXPECT_EQ(rows[2], std::make_tuple("Lohn", "Gehalt", "Einnahmen"));
  const auto tree = editor().tree();
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[1].name, "Einnahmen");
  // The income flag belongs to the main category and survives its rename.
  EXPECT_TRUE(tree[1].income);
  // Gehalt was there before and the two moved categories join it. Sorted by name they are
  // Bäckerei, Gehalt, Markt, so Markt is at index 2 with both of its search strings.
  ASSERT_EQ(tree[1].categories.size(), 3u);
  EXPECT_EQ(tree[1].categories[2].name, "Markt");
  EXPECT_EQ(tree[1].categories[2].search_strings, (std::vector<std::string>{"rewe", "edeka"}));
}

TEST_F(CategoryRulesEditorTest, SearchStringEditsKeepTheCategoryAndTakeEffectInTheRules) {
  auto edit = editor();
  EXPECT_EQ(edit.add_search_string("Bäckerei", "Kamps"), "Kamps");
  edit.rename_search_string("rewe", "REWE Markt");
  // Bäckerei still has Kamps after this removal; the next one takes its last search string.
  edit.remove_search_string("bäcker");
  edit.remove_search_string("Kamps");
  edit.save(conn);
  const auto rules = stored_rules("deu");
  EXPECT_EQ(rules[0], std::make_tuple("REWE Markt", "Supermarkt", "Lebens-\nhaltung", false));
  EXPECT_EQ(rules[2], std::make_tuple("lohn", "Gehalt", "Einkommen", true));
  // A category without search strings is kept by a rule with an empty one. The rule for bäcker is
  // gone from index 2, so lohn moves up to it, and the empty Bäckerei rule stands at the end: five
  // rules as before.
  EXPECT_EQ(rules[4], std::make_tuple("", "Bäckerei", "Lebens-\nhaltung", false));
  EXPECT_EQ(rules.size(), 5u);
}

TEST_F(CategoryRulesEditorTest, RefusedEditsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(CategoryRulesEditor&)> edit;
    Reason reason;
    const char* message;
  };
  // Categories and main categories share one set of names, so Supermarkt can't become Einkommen,
  // and an unchanged name counts as taken too. A typed \n is converted before the comparison.
  // Search strings must be unique across all categories. Moving Einkommen reports an unknown name,
  // since a main category is not accepted where a category is expected.
  const Case cases[] = {
      {"empty name", [](auto& e) { e.rename("Supermarkt", ""); }, Reason::NoName, "Sie haben nichts eingegeben."},
      {"only spaces", [](auto& e) { e.add_category("  ", "Einkommen"); }, Reason::NoName, "Sie haben nichts eingegeben."},
      {"taken by a main category", [](auto& e) { e.rename("Supermarkt", "Einkommen"); }, Reason::NameTaken,
       "Ihre Texteingabe ist identisch mit einem bereits verwendeten Eintrag."},
      {"own name", [](auto& e) { e.rename("Gehalt", "Gehalt"); }, Reason::NameTaken, nullptr},
      {"taken, typed with \\n", [](auto& e) { e.add_main_category("Lebens-\\nhaltung", true); }, Reason::NameTaken, nullptr},
      {"search string of another category", [](auto& e) { e.add_search_string("Gehalt", "rewe"); }, Reason::NameTaken,
       nullptr},
      {"empty search string", [](auto& e) { e.add_search_string("Gehalt", ""); }, Reason::NoName, nullptr},
      {"search string renamed to a taken one", [](auto& e) { e.rename_search_string("rewe", "edeka"); },
       Reason::NameTaken, nullptr},
      {"protected", [](auto& e) { e.remove("Bargeldzahlung"); }, Reason::Protected, nullptr},
      {"protected move", [](auto& e) { e.set_income("Bargeldzahlung", true); }, Reason::Protected, nullptr},
      {"unknown", [](auto& e) { e.rename("Nichts", "Etwas"); }, Reason::Unknown, nullptr},
      {"unknown main category", [](auto& e) { e.move_category("Gehalt", "Nichts"); }, Reason::Unknown, nullptr},
      {"a main category is no category", [](auto& e) { e.move_category("Einkommen", "Bargeldzahlung"); },
       Reason::Unknown, nullptr},
  };
  const auto before = stored();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto edit = editor();
    // The rule count is noted for each new editor, so a rule added or lost before the refusal
    // would be noticed.
    const auto rules = edit.rules().size();
    try {
      c.edit(edit);
      ADD_FAILURE() << "not refused";
    } catch (const SettingsRefusal& refusal) {
      EXPECT_EQ(refusal.reason(), c.reason);
      if (c.message) {
        EXPECT_STREQ(refusal.what(), c.message);
      }
      EXPECT_EQ(refusal.title(), "Fehlerhafte Eingabe");
    }
    EXPECT_EQ(edit.rules().size(), rules);
    EXPECT_FALSE(edit.has_unsaved_edits());
    // Saving after a refusal would write any edit that had been half applied, and the comparison
    // after the loop would then fail.
    edit.save(conn);
  }
  EXPECT_EQ(stored(), before);
}

TEST_F(CategoryRulesEditorTest, AFailedSaveChangesNothingAndKeepsTheEditsForAnotherTry) {
  const auto before = stored();
  const auto rules_before = stored_rules("deu");
  // The cash book is written last: a failure there must take back the rules and the bookings too.
  conn.execute("CREATE TRIGGER full_disk BEFORE UPDATE ON cashbook_data BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  auto edit = editor();
  edit.rename("Supermarkt", "Markt");
  // The trigger stops the update of the cash book, after the rules and bookings have been written
  // in the same save.
  EXPECT_THROW(edit.save(conn), storage::StorageError);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(stored_rules("deu"), rules_before);
  // The edits must still be pending, otherwise the second save would have nothing to write.
  EXPECT_TRUE(edit.has_unsaved_edits());

  conn.execute("DROP TRIGGER full_disk");
  // The same editor saves again without repeating the rename, which proves that the failed try
  // lost nothing.
  edit.save(conn);
  EXPECT_EQ(std::get<1>(stored()[3]), "Markt");
  EXPECT_FALSE(edit.has_unsaved_edits());
}

}  // namespace
}  // namespace zuna::runtime
