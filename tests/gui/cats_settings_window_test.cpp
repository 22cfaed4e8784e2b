/*
 * Tests the category settings window, opened from a real main window, against a database holding
 * one dataset. The tests edit the trees of categories and search strings through cells, buttons
 * and the name dialog, and then compare three views of the result: the tree models, the stored
 * rules and bookings, and the main window's table. Edits stay inside the window until Save writes
 * them, so the stored data is read both before and after saving. Helpers run the pending events
 * after an action, because the window updates itself in signal handlers.
 */
#include "gui/cats_settings_window.hpp"

#include "main_window_fixture.hpp"
#include "settings_window_support.hpp"

namespace zuna::test {
namespace {

using gui::BookingsView;
using gui::CatsSettingsWindow;

// A row of a tree as the user sees it: its name and how deep it sits.
struct ShownRow {
  std::string name;
  // In the category tree 0 is the income or costs heading, 1 a main category and 2 a category;
  // rows of the flat search string list have 0.
  int depth;
  bool operator==(const ShownRow&) const = default;
};

// Prints a row as 1:Lebenshaltung in failure messages.
std::ostream& operator<<(std::ostream& out, const ShownRow& row) { return out << row.depth << ":" << row.name; }

class CatsSettingsWindowTest : public MainWindowTest {
 protected:
  // The two bookings carry the categories Lebensmittel and Tanken, which the tests rename or
  // remove, so a saved edit can be seen in stored rows.
  void SetUp() override {
    MainWindowTest::SetUp();
    add_dataset("giro", "Girokonto", "session",
                {booking(2026, 1, 5, -10.0, "Brot", "Lebensmittel", "Lebenshaltung"),
                 booking(2026, 1, 6, -20.0, "Tanken", "Tanken", "Mobilität")});
  }

  // Several tests end with the settings window still open. It is closed here before the base class
  // takes down the main window it was opened from.
  void TearDown() override {
    for (auto* open : shown_windows<CatsSettingsWindow>()) press_close_control(*open);
    process_events();
    MainWindowTest::TearDown();
  }

  // Opens the main window unless the test has already done so, which lets a test select a dataset
  // first. The test does not own the returned window and must not use the reference after the
  // window has closed.
  CatsSettingsWindow& open_settings() {
    if (!window) open_window();
    window->category_settings();
    process_events();
    auto shown = shown_windows<CatsSettingsWindow>();
    if (shown.empty()) throw std::runtime_error("the category settings did not open");
    return *shown.back();
  }

  // Walks the model depth first, a parent before its children, whether or not the rows are
  // expanded. The depth is the number of indices in the path minus 1: a row at path 1:0:2 has
  // three indices and gets depth 2.
  static std::vector<ShownRow> shown_rows(Gtk::TreeView& view) {
    std::vector<ShownRow> rows;
    auto model = view.get_model();
    model->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
      Glib::ustring name;
      row->get_value(0, name);
      rows.push_back({name.raw(), static_cast<int>(model->get_path(row).size()) - 1});
      // False keeps the walk going; true would end it after this row.
      return false;
    });
    return rows;
  }

  // Gives the first row of that name in walk order and throws if there is none, so callers need
  // not check for an empty path.
  static Gtk::TreePath path_of(Gtk::TreeView& view, const std::string& name) {
    Gtk::TreePath found;
    auto model = view.get_model();
    model->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
      Glib::ustring text;
      row->get_value(0, text);
      if (text.raw() == name) found = model->get_path(row);
      // True as soon as a path has been found, which ends the walk.
      return !found.empty();
    });
    if (found.empty()) throw std::runtime_error(name + " is not shown");
    return found;
  }

  static void select(Gtk::TreeView& view, const std::string& name) {
    view.get_selection()->select(path_of(view, name));
    // The handlers that fill the search strings and enable or disable the buttons have to run
    // before a test looks at them.
    process_events();
  }

  // Typed into the cell in place, as a user does after a click on it.
  static void edit_cell(Gtk::TreeView& view, const std::string& name, const std::string& typed) {
    auto* cell = view.get_column(0)->get_first_cell();
    // Sends the signal that GTK sends when an edit in a cell is committed, without opening an
    // editor. The path is looked up for each edit because earlier edits can move rows, and its
    // temporary string lives until the emission is over.
    g_signal_emit_by_name(cell->gobj(), "edited", path_of(view, name).to_string().c_str(), typed.c_str());
    process_events();
  }

  static bool shows(Gtk::TreeView& view, const std::string& name) {
    for (const auto& row : shown_rows(view))
      if (row.name == name) return true;
    return false;
  }

  // Asks the database and not the window, so edits that have not been saved do not appear here.
  std::vector<storage::Categories> stored_rules() {
    auto conn = connect();
    return storage::get_categories(conn, "deu");
  }

  std::vector<std::string> stored_categories_of_giro() {
    auto conn = connect();
    std::vector<std::string> cats;
    for (const auto& row : storage::get_cleaned_data(conn, "giro")) cats.push_back(row.category.value_or(""));
    // Sorted so that the comparisons do not depend on the order in which bookings are stored; a
    // booking without a category counts as an empty string.
    std::sort(cats.begin(), cats.end());
    return cats;
  }
};

TEST_F(CatsSettingsWindowTest, ShowsMainCategoriesUnderIncomeOrCostsWithTheirCategoriesAndSearchStrings) {
  auto& settings = open_settings();
  EXPECT_EQ(settings.get_title(), "Meine Kategorien");
  EXPECT_EQ(settings.cats_view().get_column(0)->get_title(), "Haupt- & Unterkategorien");
  EXPECT_EQ(settings.searchstr_view().get_column(0)->get_title(), "Suchzeichenketten");
  const auto rows = shown_rows(settings.cats_view());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front(), (ShownRow{"Einnahmekategorien", 0}));
  // The iterators all point into rows, so comparing them compares positions in the tree.
  // Arbeitseinkommen before the costs heading means income, Lebenshaltung after it means costs.
  const auto costs = std::find(rows.begin(), rows.end(), ShownRow{"Ausgabekategorien", 0});
  const auto living = std::find(rows.begin(), rows.end(), ShownRow{"Lebenshaltung", 1});
  const auto work = std::find(rows.begin(), rows.end(), ShownRow{"Arbeitseinkommen", 1});
  // A missing Lebenshaltung would be rows.end() and satisfy the comparison below. The other two
  // need no such check, because the comparisons fail if either of them is missing.
  ASSERT_NE(living, rows.end());
  EXPECT_LT(costs, living);
  EXPECT_LT(work, costs);
  // The search starts at the main category, so the category has to stand somewhere after it.
  EXPECT_NE(std::find(living, rows.end(), ShownRow{"Lebensmittel", 2}), rows.end());

  select(settings.cats_view(), "Lebensmittel");
  EXPECT_EQ(settings.cats_selection().get_text(), "Lebensmittel");
  EXPECT_TRUE(shows(settings.searchstr_view(), "Bäckerei"));
  EXPECT_TRUE(settings.searchstr_add_button().get_sensitive());
  EXPECT_TRUE(settings.relink_button().get_sensitive());
  EXPECT_EQ(settings.relink_button().get_tooltip_text(), "Anderer Hauptkategorie zuordnen");

  select(settings.searchstr_view(), "Bäckerei");
  EXPECT_EQ(settings.searchstr_selection().get_text(), "Bäckerei");
  EXPECT_TRUE(settings.searchstr_remove_button().get_sensitive());

  // A main category has no search strings of its own, so the second list empties and nothing can
  // be added to it. The relink button now offers the change between income and costs, which its
  // tooltip shows.
  select(settings.cats_view(), "Lebenshaltung");
  EXPECT_TRUE(shown_rows(settings.searchstr_view()).empty());
  EXPECT_FALSE(settings.searchstr_add_button().get_sensitive());
  EXPECT_EQ(settings.relink_button().get_tooltip_text(), "Klassifizierung der Hauptkategorie ändern");

  // Protected names can be neither removed nor relinked nor renamed.
  for (const std::string fixed : {"Sonstiges", "Ausgabekategorien"}) {
    SCOPED_TRACE(fixed);
    select(settings.cats_view(), fixed);
    EXPECT_FALSE(settings.cats_remove_button().get_sensitive());
    EXPECT_FALSE(settings.relink_button().get_sensitive());
  }
}

// The cases try the name of a main category, the name of another category, two protected names and
// an empty text. The tree is compared as a whole after each try, and at the end the rules must not
// report unsaved edits, so a refused rename does not count as one.
TEST_F(CatsSettingsWindowTest, RenamesInPlaceThatAreTakenProtectedOrEmptyChangeNothing) {
  auto& settings = open_settings();
  const auto before = shown_rows(settings.cats_view());
  const std::pair<std::string, std::string> cases[] = {
      {"Lebensmittel", "Lebenshaltung"}, {"Lebensmittel", "Tanken"}, {"Sonstiges", "Allerlei"},
      {"Einnahmekategorien", "Geld"},    {"Lebensmittel", ""},
  };
  for (const auto& [old_name, typed] : cases) {
    SCOPED_TRACE(old_name + " -> " + typed);
    edit_cell(settings.cats_view(), old_name, typed);
    EXPECT_EQ(shown_rows(settings.cats_view()), before);
  }
  EXPECT_FALSE(settings.rules().has_unsaved_edits());
}

TEST_F(CatsSettingsWindowTest, ARenamedCategoryReachesTheStoredBookingsAndTheMainWindowOnSaving) {
  // Opened before the settings so that giro is on display when Save refreshes the table;
  // open_settings then uses this same main window.
  open_window();
  select_dataset("giro");
  auto& settings = open_settings();
  // The typed text holds a backslash and the letter n as two characters, as a user can type them
  // in a single line; the tree then shows a real line break in their place.
  edit_cell(settings.cats_view(), "Lebensmittel", "Essen &\\nTrinken");
  EXPECT_TRUE(shows(settings.cats_view(), "Essen &\nTrinken"));
  // Renaming in the tree writes nothing yet: the bookings still have the old category.
  EXPECT_EQ(stored_categories_of_giro(), (std::vector<std::string>{"Lebensmittel", "Tanken"}));

  settings.save_button().clicked();
  process_events();
  EXPECT_TRUE(shown_windows<CatsSettingsWindow>().empty());
  EXPECT_EQ(stored_categories_of_giro(), (std::vector<std::string>{"Essen &\nTrinken", "Tanken"}));
  auto shown = shown_column(BookingsView::CATEGORY_COLUMN);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"Essen &\nTrinken", "Tanken"}));
  // The choices offered in the category column have to follow the rename as well: the new name is
  // there and the old one is gone.
  const auto offered = dropdown_entries(basdata_view(), BookingsView::CATEGORY_COLUMN);
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Essen &\nTrinken"), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), "Lebensmittel"), offered.end());
}

// Makes one rename and one removal, closes without Save, and then looks for traces of either in
// the database and in a newly opened window.
TEST_F(CatsSettingsWindowTest, ClosingWithoutSavingDiscardsEveryEdit) {
  const auto rules = stored_rules();
  auto& settings = open_settings();
  edit_cell(settings.cats_view(), "Lebensmittel", "Nahrung");
  select(settings.cats_view(), "Tanken");
  settings.cats_remove_button().clicked();
  process_events();
  EXPECT_FALSE(shows(settings.cats_view(), "Tanken"));
  press_close_control(settings);
  process_events();
  EXPECT_TRUE(shown_windows<CatsSettingsWindow>().empty());
  // Compares the number of rules; the names are covered by the bookings below and by the trees of
  // the second window.
  EXPECT_EQ(stored_rules().size(), rules.size());
  EXPECT_EQ(stored_categories_of_giro(), (std::vector<std::string>{"Lebensmittel", "Tanken"}));

  auto& again = open_settings();
  EXPECT_TRUE(shows(again.cats_view(), "Lebensmittel"));
  EXPECT_TRUE(shows(again.cats_view(), "Tanken"));
  EXPECT_FALSE(shows(again.cats_view(), "Nahrung"));
}

TEST_F(CatsSettingsWindowTest, AFailedSaveIsReportedAndKeepsTheWindowWithItsEditsForAnotherTry) {
  // The trigger makes an update of a booking fail with the text "disk full". It belongs to the
  // database and not to this connection, so it also stops the window's own write. It fires per
  // updated row, which is why the rename has to touch a category that a booking uses.
  connect().execute(
      "CREATE TRIGGER full_disk BEFORE UPDATE ON cleaned_data BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  auto& settings = open_settings();
  edit_cell(settings.cats_view(), "Lebensmittel", "Nahrung");
  const auto seen = message_after([&] { settings.save_button().clicked(); });
  EXPECT_NE(seen.secondary.find("disk full"), std::string::npos) << seen;
  // Fatal on failure, because the lines below go on using settings.
  ASSERT_FALSE(shown_windows<CatsSettingsWindow>().empty());
  EXPECT_TRUE(shows(settings.cats_view(), "Nahrung"));
  EXPECT_TRUE(settings.rules().has_unsaved_edits());
  EXPECT_EQ(stored_categories_of_giro(), (std::vector<std::string>{"Lebensmittel", "Tanken"}));

  // With the obstacle gone, a second Save in the same window has to write the edit without it
  // being typed again.
  connect().execute("DROP TRIGGER full_disk");
  settings.save_button().clicked();
  process_events();
  EXPECT_TRUE(shown_windows<CatsSettingsWindow>().empty());
  EXPECT_EQ(stored_categories_of_giro(), (std::vector<std::string>{"Nahrung", "Tanken"}));
}

// Builds one chain in a single window: main category Nebenjob as income, category Nachhilfe below
// it, search string Schüler for that category, and finally Nebenjob moved to costs. Later steps
// select what earlier ones created, so their order matters.
TEST_F(CatsSettingsWindowTest, TheDialogAddsMainCategoriesCategoriesAndSearchStringsAndRelinks) {
  auto& settings = open_settings();
  settings.cats_add_button().clicked();
  process_events();
  auto* dialog = settings.name_dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->income_check().set_active(true);
  type_and_accept(*dialog, "Nebenjob");
  auto rows = shown_rows(settings.cats_view());
  // Points into rows and is invalid once rows is assigned again, so the check after the relink
  // searches anew.
  const auto costs = std::find(rows.begin(), rows.end(), ShownRow{"Ausgabekategorien", 0});
  EXPECT_LT(std::find(rows.begin(), rows.end(), ShownRow{"Nebenjob", 1}), costs);

  settings.cats_add_button().clicked();
  process_events();
  dialog = settings.name_dialog();
  ASSERT_NE(dialog, nullptr);
  // Index 1 makes the dialog add a category instead of a main category, and it then needs the main
  // category it belongs to.
  dialog->type_choice().set_active(1);
  dialog->maincat_choice().set_active_text("Nebenjob");
  type_and_accept(*dialog, "Nachhilfe");
  EXPECT_TRUE(shows(settings.cats_view(), "Nachhilfe"));

  select(settings.cats_view(), "Nachhilfe");
  settings.searchstr_add_button().clicked();
  process_events();
  ASSERT_NE(settings.name_dialog(), nullptr);
  // A search string of another category is refused.
  EXPECT_EQ(message_after([&] { type_and_accept(*settings.name_dialog(), "Bäckerei"); }).primary,
            "Fehlerhafte Eingabe");
  // The refused entry has left the dialog open, so the second try needs no new click on the add
  // button.
  type_and_accept(*settings.name_dialog(), "Schüler");
  EXPECT_EQ(shown_rows(settings.searchstr_view()), (std::vector<ShownRow>{{"Schüler", 0}}));

  // Moved under costs at once.
  select(settings.cats_view(), "Nebenjob");
  settings.relink_button().clicked();
  process_events();
  ASSERT_NE(settings.name_dialog(), nullptr);
  // Accepted just as it opened: for a main category under income, this alone has to move it to
  // costs.
  settings.name_dialog()->accept_button().clicked();
  process_events();
  rows = shown_rows(settings.cats_view());
  EXPECT_GT(std::find(rows.begin(), rows.end(), ShownRow{"Nebenjob", 1}),
            std::find(rows.begin(), rows.end(), ShownRow{"Ausgabekategorien", 0}));

  settings.save_button().clicked();
  process_events();
  bool stored = false;
  // The parts have to meet in one and the same rule, which proves that the search string, its
  // category and its main category were stored together; a false income_cattype shows that the
  // move to costs was stored too.
  for (const auto& rule : stored_rules())
    stored = stored || (rule.search_string == "Schüler" && rule.category == "Nachhilfe" &&
                        rule.main_category == "Nebenjob" && !rule.income_cattype);
  EXPECT_TRUE(stored);
}

TEST_F(CatsSettingsWindowTest, ARemovedCategoryLeavesItsBookingsUnderTheFallbackAfterSaving) {
  auto& settings = open_settings();
  select(settings.cats_view(), "Lebensmittel");
  settings.cats_remove_button().clicked();
  process_events();
  EXPECT_FALSE(shows(settings.cats_view(), "Lebensmittel"));
  settings.save_button().clicked();
  process_events();
  auto conn = connect();
  for (const auto& row : storage::get_cleaned_data(conn, "giro")) {
    // Brot is the booking that had the removed category, so the other row is passed over.
    if (row.booking_text != "Brot") continue;
    EXPECT_EQ(row.category, "Unbestimmte\nKategorie");
    EXPECT_EQ(row.main_category, "Sonstiges");
  }
}

}  // namespace
}  // namespace zuna::test
