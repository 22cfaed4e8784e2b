/*
 * Checks the categories and accounts commands, above all that a change reaches every place where a
 * name is stored and that a refused change reaches none. SetUp fills a user database directly
 * through the storage layer; the commands then work on the same user folder, and the tests read
 * the outcome back through the command line or through their own connection. Tests of refused or
 * failing commands compare a snapshot from everything() taken before and after. Expected counts
 * and names follow from the rows SetUp stores, so changing those rows means changing the
 * expectations too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/app_paths.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"
#include "storage/database.hpp"
#include "storage/transaction.hpp"
#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

using test::run_cli_streams;

// The line break is part of the name. No rule in SetUp uses this main category, so a booking that
// carries it shows whether a rename touches more than it should.
const std::string CASH_PAYMENT = "Bargeldzahlung\n(Haushaltsbuch)";

class CliSettingsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string user_dir = (dir.path() / "userdata").string();
  std::string global = "--user-dir '" + user_dir + "' --locale de_DE";
  core::AppPaths paths = core::resolve_app_paths(std::filesystem::path(user_dir));
  // Optional because it can only be opened after run_startup_setup has run in SetUp, which is
  // later than the construction of the members.
  std::optional<runtime::UserDatabase> database;

  void SetUp() override {
    runtime::run_startup_setup(paths, "de_DE");
    database.emplace(paths);
    auto conn = database->connect();
    // The rules are stored under "deu", the language that goes with the de_DE locale of the
    // commands. Supermarkt and Bäckerei share a main category, so one can be removed while the
    // other keeps it alive.
    storage::save_category_adaptions(conn, "deu",
                                     {{0, "rewe", "Supermarkt", "Lebens-\nhaltung", false, "deu"},
                                      {0, "bäcker", "Bäckerei", "Lebens-\nhaltung", false, "deu"},
                                      {0, "lohn", "Gehalt", "Einkommen", true, "deu"}});
    // Giro is the account of two datasets, giro.csv and Langzeit_Giro, and Karte has only a
    // session dataset. The account tests rely on that: Giro is listed with 2 datasets and Karte is
    // not listed.
    const auto giro = storage::add_datafile(conn, {0, "giro.csv", "Giro", "girocsv", "session"});
    const auto longterm = storage::add_datafile(conn, {0, "Langzeit_Giro", "Giro", std::nullopt, "longterm"});
    storage::add_datafile(conn, {0, "karte.csv", "Karte", "kartecsv", "session"});
    storage::add_datafile(conn, {0, "Haushaltsbuch", std::nullopt, std::nullopt, "cashbook"});
    // Three of the four bookings are in Supermarkt, spread over both Giro datasets. The last one
    // combines that category with CASH_PAYMENT, so its category and main category can be checked
    // independently.
    storage::add_cleaned_data(conn, {booking(giro, "REWE", "Supermarkt", "Lebens-\nhaltung"),
                                     booking(giro, "Lohn", "Gehalt", "Einkommen"),
                                     booking(longterm, "REWE alt", "Supermarkt", "Lebens-\nhaltung"),
                                     booking(longterm, "Summe", "Supermarkt", CASH_PAYMENT)});
    // This entry names Supermarkt twice, as category and as cash category, and credits Giro. A
    // rename of the category has to change both fields, and a rename of the account has to change
    // the third.
    storage::Cashbook_data entry;
    entry.booking_text = "Markt";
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

  // Every dataset with its account, every booking and cash-book entry with its categories, the
  // German rules and the account list: what a refused or failed command must leave as it was.
  std::string everything() {
    auto conn = database->connect();
    nlohmann::json all;
    for (const auto& d : storage::get_all_datafiles(conn)) {
      all["datasets"].push_back({d.filename.value_or(""), d.account_name.value_or("")});
      for (const auto& row : storage::get_cleaned_data(conn, d.filename.value_or("")))
        all["bookings"].push_back({row.booking_text.value_or(""), row.category.value_or(""), row.main_category.value_or("")});
    }
    for (const auto& row : storage::get_cashbook_data(conn)) {
      all["cashbook"].push_back({row.category.value_or(""), row.main_category.value_or(""),
                                 row.account_to_credit.value_or(""), row.cash_category.value_or("")});
    }
    for (const auto& rule : storage::get_categories(conn, "deu"))
      all["rules"].push_back({rule.search_string.value_or(""), rule.category.value_or(""),
                              rule.main_category.value_or(""), rule.income_cattype});
    // The account list comes from the command itself because it can hold names that no dataset
    // uses, which the datasets above would not show.
    all["accounts"] = run_cli_streams(global + " accounts").out;
    // One string lets two snapshots be compared directly, and a failed comparison prints both.
    return all.dump();
  }

  nlohmann::json bookings(const std::string& dataset) {
    // The quotes keep a dataset name with spaces together as one argument.
    return nlohmann::json::parse(run_cli_streams(global + " bookings '" + dataset + "' --json").out);
  }

  // Returns the first booking with this text. If there is none, the failure is recorded but does
  // not end the test, and the caller gets a null value.
  nlohmann::json booking_named(const std::string& dataset, const std::string& text) {
    for (const auto& row : bookings(dataset)) {
      if (row["text"] == text) return row;
    }
    ADD_FAILURE() << "no booking " << text << " in " << dataset;
    return {};
  }
};

TEST_F(CliSettingsTest, CategoriesListsTheRulesAsTheWindowShowsThem) {
  const auto listed = run_cli_streams(global + " categories --json");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // Comparing parsed JSON ignores whitespace and the order of keys, but not the order of lists:
  // Bäckerei must come before Supermarkt although its rule was stored later. The \n inside the raw
  // string is a JSON escape and becomes a real line break.
  EXPECT_EQ(nlohmann::json::parse(listed.out),
            nlohmann::json::parse(R"({"language": "deu", "main_categories": [
              {"name": "Einkommen", "income": true, "categories": [{"name": "Gehalt", "search_strings": ["lohn"]}]},
              {"name": "Lebens-\nhaltung", "income": false, "categories": [
                {"name": "Bäckerei", "search_strings": ["bäcker"]},
                {"name": "Supermarkt", "search_strings": ["rewe"]}]}]})"));
  // In the plain listing the number of leading tabs gives the level: main category, category,
  // search string. A line break within a name is written as a backslash and n, so that each name
  // stays on one line.
  EXPECT_EQ(run_cli_streams(global + " categories").out,
            "Einkommen\tincome\n\tGehalt\n\t\tlohn\nLebens-\\nhaltung\tcosts\n\tBäckerei\n\t\tbäcker\n\tSupermarkt\n"
            "\t\trewe\n");
}

TEST_F(CliSettingsTest, ARenamedCategoryReachesEveryBookingAndCashBookEntry) {
  // The command receives a backslash followed by n and has to store a real line break, as the
  // checks below expect.
  const auto renamed = run_cli_streams(global + " categories rename Supermarkt 'Super\\nmarkt'");
  ASSERT_EQ(renamed.exit_code, 0) << renamed.err;
  EXPECT_NE(renamed.out.find("renamed category"), std::string::npos) << renamed.out;
  for (const auto* dataset : {"giro.csv", "Langzeit_Giro", "Haushaltsbuch"}) {
    SCOPED_TRACE(dataset);
    for (const auto& row : bookings(dataset)) EXPECT_NE(row["cat"], "Supermarkt") << row;
  }
  EXPECT_EQ(booking_named("Langzeit_Giro", "REWE alt")["cat"], "Super\nmarkt");
  // The category of this booking was renamed, but its main category is a separate field and must
  // stay as it was.
  EXPECT_EQ(booking_named("Langzeit_Giro", "Summe")["main_cat"], CASH_PAYMENT);
  EXPECT_EQ(booking_named("giro.csv", "Lohn")["cat"], "Gehalt");
  auto conn = database->connect();
  const auto cashbook = storage::get_cashbook_data(conn);
  ASSERT_EQ(cashbook.size(), 1u);
  EXPECT_EQ(cashbook[0].category, "Super\nmarkt");
  // The cash category is stored in a field of its own, so it would keep the old name if only the
  // category were updated.
  EXPECT_EQ(cashbook[0].cash_category, "Super\nmarkt");
  EXPECT_EQ(storage::get_categories(conn, "deu")[0].category, "Super\nmarkt");
}

TEST_F(CliSettingsTest, RemovedCategoriesLeaveTheirBookingsUnderTheFallbacks) {
  ASSERT_EQ(run_cli_streams(global + " categories remove Supermarkt").exit_code, 0);
  const auto rewe = booking_named("giro.csv", "REWE");
  // Removing a category resets both fields of its bookings: the category to Unbestimmte Kategorie
  // and the main category to Sonstiges.
  EXPECT_EQ(rewe["cat"], "Unbestimmte\nKategorie");
  EXPECT_EQ(rewe["main_cat"], "Sonstiges");
  EXPECT_EQ(booking_named("Haushaltsbuch", "Markt")["cat"], "Unbestimmte\nKategorie");

  ASSERT_EQ(run_cli_streams(global + " categories remove Einkommen").exit_code, 0);
  const auto lohn = booking_named("giro.csv", "Lohn");
  // Removing a main category replaces only that field; the booking keeps its category Gehalt even
  // though the rule for it is gone.
  EXPECT_EQ(lohn["cat"], "Gehalt");
  EXPECT_EQ(lohn["main_cat"], "Sonstiges");
  const auto listed = nlohmann::json::parse(run_cli_streams(global + " categories --json").out);
  // After both removals one of the three rules is left, bäcker, so the list shows one main
  // category with one category. The fallback names do not appear in it.
  ASSERT_EQ(listed["main_categories"].size(), 1u);
  EXPECT_EQ(listed["main_categories"][0]["categories"].size(), 1u);
}

TEST_F(CliSettingsTest, AccountsAreListedAddedRenamedAndRemovedWithTheirDatasets) {
  ASSERT_EQ(run_cli_streams(global + " accounts add 'Spar buch'").exit_code, 0);
  const auto listed = run_cli_streams(global + " accounts --json");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // No names of the user's own yet: the list started from the long-term datasets' accounts.
  EXPECT_EQ(nlohmann::json::parse(listed.out),
            nlohmann::json::parse(R"([{"name": "Giro", "datasets": 2}, {"name": "Spar buch", "datasets": 0}])"));

  const auto renamed = run_cli_streams(global + " accounts rename Giro Girokonto");
  ASSERT_EQ(renamed.exit_code, 0) << renamed.err;
  // The 2 datasets are giro.csv and Langzeit_Giro, and the 1 entry is the cash-book row credited
  // to Giro. A long-term dataset is named after its account, so it gets a new name too.
  EXPECT_EQ(renamed.out, "renamed \"Giro\" to \"Girokonto\": 2 datasets, 1 cash-book entries; long-term data now in "
                         "\"Langzeit_Girokonto\"\n");
  auto conn = database->connect();
  EXPECT_EQ(storage::get_datafile(conn, "Langzeit_Girokonto")->account_name, "Girokonto");
  EXPECT_EQ(storage::get_datafile(conn, "giro.csv")->account_name, "Girokonto");
  EXPECT_EQ(storage::get_cashbook_data(conn)[0].account_to_credit, "Girokonto");
  // Both long-term bookings must be found under the new dataset name.
  EXPECT_EQ(bookings("Langzeit_Girokonto").size(), 2u);

  const auto removed = run_cli_streams(global + " accounts remove Girokonto");
  ASSERT_EQ(removed.exit_code, 0) << removed.err;
  EXPECT_NE(removed.err.find("Langzeit_Girokonto"), std::string::npos) << removed.err;
  // The session dataset outlives its account and is filed under Nicht zugeordnet, a name that the
  // account list below does not show.
  EXPECT_EQ(storage::get_datafile(conn, "giro.csv")->account_name, "Nicht zugeordnet");
  EXPECT_EQ(run_cli_streams(global + " accounts").out, "Spar buch\t0\n");
}

TEST_F(CliSettingsTest, RefusedInputChangesNothing) {
  struct Case {
    const char* arguments;
    int exit_code;
    const char* message;
  };
  // Code 1 marks a well-formed command whose input is refused, code 2 one that cannot be
  // understood. Blanks alone count as no input. Categories and main categories share one set of
  // names, so neither may take a name of the other kind. Urlaube is refused as an account although
  // SetUp stores no such account.
  const Case cases[] = {
      {"accounts add ''", 1, "Fehlerhafte Eingabe: Sie haben nichts eingegeben."},
      {"accounts add '   '", 1, "Sie haben nichts eingegeben."},
      {"accounts rename Giro Giro", 1, "Ihre Texteingabe ist identisch mit einem bereits verwendeten Eintrag."},
      {"accounts add Urlaube", 1, "identisch"},
      {"accounts remove Sparbuch", 1, "Sparbuch"},
      {"accounts rename Giro", 2, "accounts rename takes 2 names"},
      {"accounts --yaml", 2, "--yaml"},
      {"categories rename Supermarkt Einkommen", 1, "identisch"},
      {"categories rename Supermarkt ' '", 1, "Sie haben nichts eingegeben."},
      {"categories rename 'Lebens-\\nhaltung' Bäckerei", 1, "identisch"},
      {"categories remove Nichts", 1, "Nichts"},
      {"categories remove Sonstiges", 1, "Sonstiges"},
      {"categories frob x", 2, "frob"},
  };
  const auto before = everything();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = run_cli_streams(global + " " + c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // A refused command must leave standard output empty, so that a script cannot mistake the
    // message for a result.
    EXPECT_EQ(result.out, "");
  }
  // The comparison comes once after all rows, so a failure tells that something changed but not
  // which command did it.
  EXPECT_EQ(everything(), before);
}

TEST_F(CliSettingsTest, ALockedDatabaseChangesNothing) {
  const auto before = everything();
  {
    auto other_process = database->connect();
    // Holds the database while the commands run. The inner block ends the transaction, and then
    // its connection, before the second snapshot is taken.
    storage::Transaction lock(other_process);
    for (const auto* arguments : {"categories rename Supermarkt Markt", "accounts rename Giro Girokonto"}) {
      SCOPED_TRACE(arguments);
      const auto result = run_cli_streams(global + " " + arguments);
      EXPECT_EQ(result.exit_code, 1);
      // The user has to be told that the database is locked, not just that the command failed.
      EXPECT_NE(result.err.find("locked"), std::string::npos) << result.err;
      EXPECT_EQ(result.out, "");
    }
  }
  EXPECT_EQ(everything(), before);
}

// The analysis finds an account's long-term data by the account's name: after a rename it must
// extend the renamed long-term dataset, not start a second one.
TEST_F(CliSettingsTest, AfterAnAccountRenameTheAnalysisExtendsTheSameLongTermData) {
  const auto statement = std::string(ZUNA_TEST_FIXTURES_DIR) + "/import/banks/dkb_giro.csv";
  ASSERT_EQ(run_cli_streams(global + " import '" + statement + "'").exit_code, 0);
  const auto first = run_cli_streams(global + " analyse");
  // The rest of the test depends on this dataset, so it stops here if the analysis did not create
  // it.
  ASSERT_NE(first.out.find("longterm\tcreated\tLangzeit_DKB Girokonto\t"), std::string::npos) << first.out;

  const auto renamed = run_cli_streams(global + " accounts rename 'DKB Girokonto' Haupt");
  ASSERT_EQ(renamed.exit_code, 0) << renamed.err;
  const auto again = run_cli_streams(global + " analyse");
  // The count is 0 because nothing was imported since the first analysis: the data are found again
  // under the new name and there is nothing to add.
  EXPECT_NE(again.out.find("longterm\textended\tLangzeit_Haupt\t0\n"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("DKB Girokonto"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace zuna
