/*
 * Runs account name edits against a new database in a temporary directory and checks both the
 * editor's list and the stored rows. The fixture fills datasets and cash book entries, builds an
 * editor on request and flattens the stored state into text rows. Rename and remove are handed the
 * connection and write at once, while add is called with a name alone. Tests of refused or failing
 * edits take a snapshot first and require the same rows afterwards.
 */
#include "runtime/account_names_editor.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/settings_refusal.hpp"
#include "storage/database.hpp"
#include "storage/storage_error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using Reason = SettingsRefusal::Reason;
using Names = std::vector<std::string>;

class AccountNamesEditorTest : public ::testing::Test {
 protected:
  // Declared before the connection because the database file lies in this directory. Members are
  // destroyed in reverse order, so the connection goes before the directory it uses.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;

  // Giro is the account of two session datasets and one long-term dataset, so a single rename has
  // several rows to reach. The cash book credits Giro, Karte, Giro, which gives two affected
  // entries with an unaffected one between them.
  void SetUp() override {
    storage::create_tables(conn);
    storage::add_datafile(conn, {0, "giro.csv", "Giro", "girocsv", "session"});
    storage::add_datafile(conn, {0, "giro2.csv", "Giro", "giro2csv", "session"});
    storage::add_datafile(conn, {0, "Langzeit_Giro", "Giro", std::nullopt, "longterm"});
    storage::add_datafile(conn, {0, "karte.csv", "Karte", "kartecsv", "session"});
    storage::add_datafile(conn, {0, "Langzeit_Urlaube", "Urlaube", std::nullopt, "longterm_holiday"});
    storage::add_datafile(conn, {0, "Haushaltsbuch", std::nullopt, std::nullopt, "cashbook"});
    storage::Cashbook_data giro_cash;
    giro_cash.account_to_credit = "Giro";
    storage::Cashbook_data card_cash;
    card_cash.account_to_credit = "Karte";
    storage::add_cashbook_data(conn, {giro_cash, card_cash, giro_cash});
  }

  // The default names are passed out of alphabetical order, so a result of Giro, Karte also shows
  // that the editor sorts.
  AccountNamesEditor editor(Names names = {"Karte", "Giro"}) {
    return AccountNamesEditor(conn, std::move(names), dictionary.language("deu"));
  }

  // "name=account" of every dataset, then the cash book's accounts to credit.
  Names stored() {
    Names rows;
    // A missing account becomes an empty text, so the cash book dataset appears as
    // "Haushaltsbuch=".
    for (const auto& d : storage::get_all_datafiles(conn))
      rows.push_back(d.filename.value_or("") + "=" + d.account_name.value_or(""));
    for (const auto& entry : storage::get_cashbook_data(conn)) rows.push_back("cash=" + entry.account_to_credit.value_or(""));
    return rows;
  }
};

TEST_F(AccountNamesEditorTest, ARenameReachesEveryDatasetTheLongTermDataAndTheCashBook) {
  auto edit = editor();
  const auto carried = edit.rename(conn, "Giro", "Girokonto");
  // The report lists datasets under the names they had before the edit: Langzeit_Giro appears here
  // although it is stored as Langzeit_Girokonto by then.
  EXPECT_EQ(carried.datasets, (Names{"giro.csv", "giro2.csv", "Langzeit_Giro"}));
  EXPECT_EQ(carried.longterm_renamed_to, "Langzeit_Girokonto");
  EXPECT_EQ(carried.cashbook_entries, 2u);
  EXPECT_EQ(edit.names(), (Names{"Girokonto", "Karte"}));
  // The renamed long-term dataset keeps its place in the stored order; accounts with other names
  // stay untouched.
  EXPECT_EQ(stored(), (Names{"giro.csv=Girokonto", "giro2.csv=Girokonto", "Langzeit_Girokonto=Girokonto",
                             "karte.csv=Karte", "Langzeit_Urlaube=Urlaube", "Haushaltsbuch=", "cash=Girokonto",
                             "cash=Karte", "cash=Girokonto"}));
}

TEST_F(AccountNamesEditorTest, ARemovalLeavesTheDatasetsWithoutAccountAndTheCashBookAsItIs) {
  auto edit = editor();
  const auto carried = edit.remove(conn, "Giro");
  // Three datasets lose their account, but this report field holds just the long-term one, which
  // keeps its file name.
  EXPECT_EQ(carried.longterm_datasets, (Names{"Langzeit_Giro"}));
  EXPECT_EQ(edit.names(), (Names{"Karte"}));
  EXPECT_EQ(stored(), (Names{"giro.csv=Nicht zugeordnet", "giro2.csv=Nicht zugeordnet",
                             "Langzeit_Giro=Nicht zugeordnet", "karte.csv=Karte", "Langzeit_Urlaube=Urlaube",
                             "Haushaltsbuch=", "cash=Giro", "cash=Karte", "cash=Giro"}));
}

TEST_F(AccountNamesEditorTest, WithoutNamesOfItsOwnTheListHoldsTheLongTermAccountsButNotTheHolidays) {
  // With no names given, the list is filled from the account of Langzeit_Giro. With names given,
  // as in the next check, Giro is not added and the holiday account Urlaube is dropped.
  EXPECT_EQ(editor({}).names(), (Names{"Giro"}));
  EXPECT_EQ(editor({"Urlaube", "b", "a"}).names(), (Names{"a", "b"}));
  auto edit = editor();
  // A typed backslash followed by n is turned into a real line break, and add returns the
  // converted name.
  EXPECT_EQ(edit.add("Spar\\nbuch"), "Spar\nbuch");
  EXPECT_EQ(edit.names(), (Names{"Giro", "Karte", "Spar\nbuch"}));
}

TEST_F(AccountNamesEditorTest, RefusedInputChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(AccountNamesEditor&)> edit;
    Reason reason;
    const char* message;
  };
  // Urlaube is refused although the editor's list does not contain it. A null message means that
  // just the reason is compared.
  const Case cases[] = {
      {"empty", [this](auto& e) { e.rename(conn, "Giro", ""); }, Reason::NoName, "Sie haben nichts eingegeben."},
      {"only spaces", [](auto& e) { e.add("   "); }, Reason::NoName, "Sie haben nichts eingegeben."},
      {"taken", [this](auto& e) { e.rename(conn, "Giro", "Karte"); }, Reason::NameTaken,
       "Ihre Texteingabe ist identisch mit einem bereits verwendeten Eintrag."},
      {"own name", [this](auto& e) { e.rename(conn, "Giro", "Giro"); }, Reason::NameTaken, nullptr},
      {"holiday name", [](auto& e) { e.add("Urlaube"); }, Reason::NameTaken, nullptr},
      {"too long", [](auto& e) { e.add("Gemeinschaftskonto Ü21"); }, Reason::TooLong, nullptr},
      {"unknown", [this](auto& e) { e.remove(conn, "Sparbuch"); }, Reason::Unknown, nullptr},
  };
  const auto before = stored();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor for each case keeps one refused edit from influencing the next.
    auto edit = editor();
    try {
      c.edit(edit);
      ADD_FAILURE() << "not refused";
    } catch (const SettingsRefusal& refusal) {
      EXPECT_EQ(refusal.reason(), c.reason);
      if (c.message) {
        EXPECT_STREQ(refusal.what(), c.message);
      }
    }
    EXPECT_EQ(stored(), before);
  }
  // In UTF-8 the Ü takes two bytes, so this name has 21 bytes; accepting it shows that the limit
  // counts characters.
  EXPECT_EQ(editor().add("Gemeinschaftskonto Ü"), "Gemeinschaftskonto Ü");  // 20 characters
}

TEST_F(AccountNamesEditorTest, ARenameWhoseLongTermNameIsTakenIsRefused) {
  // Konto is not among the editor's account names, so the refusal must come from the dataset name:
  // Langzeit_Giro would have to become Langzeit_Konto, which this row already uses.
  storage::add_datafile(conn, {0, "Langzeit_Konto", "Nicht zugeordnet", std::nullopt, "longterm"});
  const auto before = stored();
  auto edit = editor();
  try {
    edit.rename(conn, "Giro", "Konto");
    ADD_FAILURE() << "not refused";
  } catch (const SettingsRefusal& refusal) {
    EXPECT_EQ(refusal.reason(), Reason::LongtermTaken);
    EXPECT_NE(std::string(refusal.what()).find("Langzeit_Konto"), std::string::npos) << refusal.what();
  }
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(edit.names(), (Names{"Giro", "Karte"}));
}

TEST_F(AccountNamesEditorTest, AFailedRenameChangesNothing) {
  const auto before = stored();
  // The cash book is written last: a failure there must take back the datasets too.
  conn.execute("CREATE TRIGGER full_disk BEFORE UPDATE ON cashbook_data BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  auto edit = editor();
  EXPECT_THROW(edit.rename(conn, "Giro", "Girokonto"), storage::StorageError);
  EXPECT_EQ(stored(), before);
  // The list in memory must stay in step with the database, so it keeps the old name when the
  // write fails.
  EXPECT_EQ(edit.names(), (Names{"Giro", "Karte"}));
}

}  // namespace
}  // namespace zuna::runtime
