/*
 * Tests the window that links freshly imported files to the user's accounts. The tests feed the
 * main window a list of imported files and run its import check, which reports failures, then
 * opens the link window if there are accounts, and otherwise refreshes at once. Ticks are stored
 * on Proceed, after which the main window shows the imported data, even if storing failed. The
 * account in the database and the main window's name label serve as evidence.
 */
#include "gui/file_acc_link_window.hpp"

#include "main_window_fixture.hpp"
#include "settings_window_support.hpp"

namespace zuna::test {
namespace {

using namespace std::chrono_literals;
using gui::FileAccLinkWindow;

// After an import with the user's accounts "Girokonto" and "Tagesgeld".
class FileAccLinkWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // As the importer leaves them: one new, one that an earlier link gave an account.
    add_dataset("umsatz", "", "session", {booking(2026, 1, 5, -10.0, "Brot", "Lebensmittel", "Lebenshaltung")});
    add_dataset("depot", "Tagesgeld", "session", {booking(2026, 1, 6, 3.0, "Zins", "Zinsen", "Kapitalerträge")});
    // "Altes Konto" is not one of the user's accounts, unlike the account of depot, so the two are
    // treated differently when neither gets a tick.
    add_dataset("karte", "Altes Konto", "session", {booking(2026, 1, 7, -2.0, "Kaffee", "Lebensmittel", "Lebenshaltung")});
  }

  void TearDown() override {
    // The close control does not close this window, so one left open by a test is ended through
    // Proceed.
    for (auto* open : shown_windows<FileAccLinkWindow>()) open->proceed_button().clicked();
    process_events();
    MainWindowTest::TearDown();
  }

  // The import report of three good files and one that failed, read and closed.
  FileAccLinkWindow& import_and_report() {
    open_window();
    // Filled in by hand in place of a real import. The file kaputt stands here and in the error
    // map below, so the check has to leave it out of the link window.
    window->mfunc->imported_files = {{"umsatz", "/daten/umsatz.csv", "csv_rawdata"},
                                     {"kaputt", "/daten/kaputt.csv", "csv_rawdata"},
                                     {"depot", "/daten/depot.csv", "csv_rawdata"},
                                     {"karte", "/daten/karte.csv", "csv_rawdata"}};
    report = message_after([&] { window->mfunc->dataimport_check({{"kaputt", "Err01"}}, "raw_data"); });
    auto shown = shown_windows<FileAccLinkWindow>();
    if (shown.empty()) throw std::runtime_error("the link window did not open");
    return *shown.back();
  }

  std::string stored_account(const std::string& dataset) {
    auto conn = connect();
    // The result of the lookup is dereferenced, so the dataset has to exist; one without an
    // account gives an empty string.
    return storage::get_datafile(conn, dataset)->account_name.value_or("");
  }

  SeenMessage report;
};

TEST_F(FileAccLinkWindowTest, AnImportWithAccountsOpensTheWindowWithTheGoodFilesOnly) {
  auto& link = import_and_report();
  EXPECT_NE(report.secondary.find("• kaputt (Err01)"), std::string::npos);
  EXPECT_EQ(link.get_title(), "Kontenzuordnung");
  EXPECT_TRUE(link.get_modal());
  EXPECT_FALSE(link.get_deletable());
  // The failed file is dropped and the others keep the order of the import.
  EXPECT_EQ(link.links().imported_files(), (std::vector<std::string>{"umsatz", "depot", "karte"}));
  for (const char* label : {"Konten", "Importierte Dateien:", "Girokonto", "Tagesgeld", "umsatz:", "karte:"})
    EXPECT_NE(widget_with_text<Gtk::Label>(link, label), nullptr) << label;
  EXPECT_EQ(widget_with_text<Gtk::Label>(link, "kaputt:"), nullptr);
  EXPECT_EQ(widget_with_text<Gtk::Label>(link, "Konten")->get_name(), "listed_label");
  EXPECT_EQ(link.proceed_button().get_label(), "Fortfahren");
  EXPECT_EQ(link.proceed_button().get_name(), "main_btn");
  // Nothing is ticked beforehand, not even for depot, which already has an account.
  for (std::size_t file = 0; file < 3; ++file)
    for (std::size_t account = 0; account < 2; ++account) EXPECT_FALSE(link.check_box(file, account).get_active());
  // Until Proceed the main window waits: the files are linked first.
  EXPECT_EQ(window->name_label().get_text(), "");

  // The close control does not close it.
  press_close_control(link);
  process_events();
  EXPECT_TRUE(link.get_visible());
}

TEST_F(FileAccLinkWindowTest, ASecondTickUnticksTheFirstByItself) {
  auto& link = import_and_report();
  link.check_box(0, 0).set_active(true);
  // Waiting until the first tick has been recorded makes the second one arrive as a later change.
  ASSERT_TRUE(wait_until([&] { return link.links().chosen_accounts()[0] == "Girokonto"; }, 2s));
  link.check_box(0, 1).set_active(true);
  EXPECT_TRUE(wait_until([&] { return !link.check_box(0, 0).get_active(); }, 2s));
  EXPECT_TRUE(link.check_box(0, 1).get_active());
}

TEST_F(FileAccLinkWindowTest, ProceedStoresTheTicksKeepsAUsersAccountAndRefreshesTheMainWindow) {
  auto& link = import_and_report();
  link.check_box(0, 0).set_active(true);
  link.check_box(0, 1).set_active(true);  // ticked last: it wins, even before the next check
  link.proceed_button().clicked();
  process_events();
  EXPECT_TRUE(shown_windows<FileAccLinkWindow>().empty());
  // The three files show the three outcomes: umsatz gets the account ticked last, depot has no
  // tick and keeps its valid account, and karte loses an account the user does not have.
  EXPECT_EQ(stored_account("umsatz"), "Tagesgeld");
  EXPECT_EQ(stored_account("depot"), "Tagesgeld");
  EXPECT_EQ(stored_account("karte"), "Nicht zugeordnet");
  EXPECT_EQ(window->name_label().get_text(), "umsatz");
}

TEST_F(FileAccLinkWindowTest, AnImportWithoutAccountsRefreshesAtOnce) {
  // Without accounts there is nothing to link: no window opens, and the stored account stays empty
  // instead of becoming "Nicht zugeordnet".
  state->prefs.accnames.clear();
  open_window();
  window->mfunc->imported_files = {{"umsatz", "/daten/umsatz.csv", "csv_rawdata"}};
  message_after([&] { window->mfunc->dataimport_check(nlohmann::json::object(), "raw_data"); });
  EXPECT_TRUE(shown_windows<FileAccLinkWindow>().empty());
  EXPECT_EQ(window->name_label().get_text(), "umsatz");
  EXPECT_EQ(stored_account("umsatz"), "");
}

TEST_F(FileAccLinkWindowTest, AFailedLinkIsReportedAndTheImportedDatasetsAreShownAllTheSame) {
  auto& link = import_and_report();
  link.check_box(0, 0).set_active(true);
  {
    // The block ends this connection before the window writes. The trigger stays in the database
    // and makes the update of the account fail.
    auto conn = connect();
    conn.execute("CREATE TRIGGER full_disk BEFORE UPDATE ON datafiles BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }
  const auto seen = message_after([&] { link.proceed_button().clicked(); });
  EXPECT_EQ(seen.primary, "ZUNA");
  EXPECT_NE(seen.secondary.find("disk full"), std::string::npos) << seen.secondary;
  // The tick for Girokonto was not stored, yet the name label shows that the main window was
  // refreshed.
  EXPECT_EQ(stored_account("umsatz"), "");
  EXPECT_EQ(window->name_label().get_text(), "umsatz");
}

}  // namespace
}  // namespace zuna::test
