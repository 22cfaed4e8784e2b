/*
 * Drives the account settings window as a user would, through its buttons and the name dialog it
 * opens, and checks the outcome in three places: the window's grid, the account names stored with
 * the datasets, and the main window's list of names. The tests open it through the main window, so
 * the hand-over on closing is exercised too. A rename or removal is in the database before the
 * settings close, while the main window's list and columns are checked after that.
 */
#include "gui/acc_settings_window.hpp"

#include "main_window_fixture.hpp"
#include "settings_window_support.hpp"

namespace zuna::test {
namespace {

using gui::AccSettingsWindow;
using gui::BookingsView;

// The three datasets cover two accounts: Girokonto has a session and a long-term dataset,
// Tagesgeld a session dataset alone. That difference decides which account is left when no names
// are saved.
class AccSettingsWindowTest : public MainWindowTest {
 protected:
  // The datasets are added before the main window exists, as open_settings opens it later, so it
  // starts with them in place.
  void SetUp() override {
    MainWindowTest::SetUp();
    add_dataset("giro", "Girokonto", "session", {booking(2026, 1, 5, -10.0, "Brot", "Lebensmittel", "Lebenshaltung")});
    add_dataset("Langzeit_Girokonto", "Girokonto", "longterm", {});
    add_dataset("depot", "Tagesgeld", "session", {booking(2026, 1, 6, 3.0, "Zins", "Zinsen", "Kapitalerträge")});
  }

  // A test may end with the settings still open, so they are closed here and the resulting events
  // handled before the base class tears down its part.
  void TearDown() override {
    for (auto* open : shown_windows<AccSettingsWindow>()) press_close_control(*open);
    process_events();
    MainWindowTest::TearDown();
  }

  // Throws instead of asserting, because a fatal gtest assertion needs a function that returns
  // void and this one returns a reference.
  AccSettingsWindow& open_settings() {
    open_window();
    window->account_settings();
    process_events();
    auto shown = shown_windows<AccSettingsWindow>();
    if (shown.empty()) throw std::runtime_error("the account settings did not open");
    return *shown.back();
  }

  static gui::AlterAccsCatsDialog& dialog_of(AccSettingsWindow& settings) {
    if (settings.name_dialog() == nullptr) throw std::runtime_error("no name dialog is open");
    return *settings.name_dialog();
  }

  // The names of the grid's rows, top to bottom.
  static std::vector<std::string> listed(AccSettingsWindow& settings) {
    std::vector<std::string> names;
    auto& grid = *widgets_of<Gtk::Grid>(settings).at(0);
    // Rows 0 and 1 may have an empty first cell, so the scan ends at the first empty cell from row
    // 2 on. The cast passes a null pointer through, and the widget name keeps other labels out of
    // the result.
    for (int row = 0; grid.get_child_at(0, row) != nullptr || row < 2; ++row) {
      auto* label = dynamic_cast<Gtk::Label*>(grid.get_child_at(0, row));
      if (label != nullptr && label->get_name() == "listed_label") names.push_back(label->get_text());
    }
    return names;
  }

  void close(AccSettingsWindow& settings) {
    settings.close_button().clicked();
    process_events();
  }

  // Reads the database rather than a widget. A dataset without an account gives an empty string;
  // the dataset itself must exist, since the lookup's result is dereferenced unchecked.
  std::string stored_account(const std::string& dataset) {
    auto conn = connect();
    return storage::get_datafile(conn, dataset)->account_name.value_or("");
  }
};

TEST_F(AccSettingsWindowTest, ListsTheAccountsWithTheirButtonsAndTheStyleNames) {
  auto& settings = open_settings();
  EXPECT_EQ(settings.get_title(), "Konten verwalten");
  EXPECT_TRUE(settings.get_modal());
  EXPECT_EQ(settings.get_transient_for(), window.get());
  EXPECT_EQ(listed(settings), (std::vector<std::string>{"Girokonto", "Tagesgeld"}));
  ASSERT_NE(widget_with_text<Gtk::Label>(settings, "Konten für Daten-Zuordnung definieren"), nullptr);
  EXPECT_EQ(settings.close_button().get_label(), "Schließen");
  EXPECT_EQ(settings.close_button().get_name(), "main_btn");
  ASSERT_NE(settings.rename_button("Tagesgeld"), nullptr);
  EXPECT_EQ(settings.rename_button("Tagesgeld")->get_tooltip_text(), "Konto umbenennen");
  EXPECT_EQ(settings.remove_button("Tagesgeld")->get_tooltip_text(), "Konto löschen");
  EXPECT_EQ(settings.add_button().get_tooltip_text(), "Konto hinzufügen");
}

TEST_F(AccSettingsWindowTest, AnAddedAccountIsListedAndOfferedByTheMainWindowAfterClosing) {
  auto& settings = open_settings();
  settings.add_button().clicked();
  // Ampersand and angle brackets are markup characters in Pango, so this name comes back unchanged
  // only if it is treated as plain text. It is also listed before Girokonto, so a new account is
  // not simply appended.
  type_and_accept(dialog_of(settings), "Bar & <Kasse>");
  EXPECT_EQ(listed(settings), (std::vector<std::string>{"Bar & <Kasse>", "Girokonto", "Tagesgeld"}));
  close(settings);
  EXPECT_EQ(window->mfunc->account_names, (std::vector<std::string>{"Bar & <Kasse>", "Girokonto", "Tagesgeld"}));
  EXPECT_EQ(dropdown_entries(basdata_view(), BookingsView::ACCOUNT_COLUMN), window->mfunc->account_names);
}

TEST_F(AccSettingsWindowTest, ARenameReachesTheDatasetsAtOnceAndTheAccountColumnOnClosing) {
  auto& settings = open_settings();
  // Selected so that the bookings view has rows of this dataset, whose account column must show
  // the new name after closing.
  select_dataset("giro");
  settings.rename_button("Girokonto")->clicked();
  process_events();
  type_and_accept(dialog_of(settings), "Haushalt");
  EXPECT_EQ(stored_account("giro"), "Haushalt");
  EXPECT_EQ(stored_account("depot"), "Tagesgeld");
  EXPECT_EQ(listed(settings), (std::vector<std::string>{"Haushalt", "Tagesgeld"}));
  close(settings);
  EXPECT_TRUE(shown_windows<AccSettingsWindow>().empty());
  EXPECT_EQ(shown_column(BookingsView::ACCOUNT_COLUMN), std::vector<std::string>{"Haushalt"});
  EXPECT_EQ(window->mfunc->account_names, (std::vector<std::string>{"Haushalt", "Tagesgeld"}));
}

TEST_F(AccSettingsWindowTest, ARemovedAccountLeavesItsDatasetsNotAssigned) {
  auto& settings = open_settings();
  settings.remove_button("Tagesgeld")->clicked();
  process_events();
  // The dataset outlives its account and gets the fixed name for "not assigned".
  EXPECT_EQ(stored_account("depot"), "Nicht zugeordnet");
  EXPECT_EQ(listed(settings), std::vector<std::string>{"Girokonto"});
  // The close control hands the list over like the button.
  press_close_control(settings);
  process_events();
  EXPECT_EQ(window->mfunc->account_names, std::vector<std::string>{"Girokonto"});
}

TEST_F(AccSettingsWindowTest, ATakenOrEmptyNameIsRefusedWithItsMessageAndChangesNothing) {
  struct Case {
    std::string typed;
    SeenMessage message;
  };
  // The account's own name counts as taken too. Urlaube is refused although the grid does not list
  // it, so the check covers more than the accounts shown.
  const Case cases[] = {
      {"", {"Fehlerhafte Eingabe", "Sie haben nichts eingegeben."}},
      {"Girokonto", {"Fehlerhafte Eingabe", "Ihre Texteingabe ist identisch mit einem bereits verwendeten Eintrag."}},
      {"Tagesgeld", {"Fehlerhafte Eingabe", "Ihre Texteingabe ist identisch mit einem bereits verwendeten Eintrag."}},
      {"Urlaube", {"Fehlerhafte Eingabe", "Ihre Texteingabe ist identisch mit einem bereits verwendeten Eintrag."}},
  };
  auto& settings = open_settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    settings.rename_button("Girokonto")->clicked();
    process_events();
    auto& dialog = dialog_of(settings);
    EXPECT_EQ(message_after([&] { type_and_accept(dialog, c.typed); }), c.message);
    EXPECT_TRUE(dialog.get_visible());
    // A refused dialog stays open, so it is cancelled before the next round opens another.
    dialog.cancel_button().clicked();
    process_events();
    EXPECT_EQ(listed(settings), (std::vector<std::string>{"Girokonto", "Tagesgeld"}));
    EXPECT_EQ(stored_account("giro"), "Girokonto");
  }
}

TEST_F(AccSettingsWindowTest, WithoutSavedNamesTheLongTermAccountsAreListedAndKeptOnClosing) {
  // Cleared before the windows open. The list then comes from the long-term datasets:
  // Langzeit_Girokonto brings in Girokonto, while Tagesgeld drops out.
  state->prefs.accnames.clear();
  auto& settings = open_settings();
  EXPECT_EQ(listed(settings), std::vector<std::string>{"Girokonto"});
  close(settings);
  EXPECT_EQ(window->mfunc->account_names, std::vector<std::string>{"Girokonto"});
}

}  // namespace
}  // namespace zuna::test
