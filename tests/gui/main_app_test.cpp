/*
 * Drives the main window as a user would and checks that its lists, its cached bookings and the
 * database agree. Tests usually store datasets first and then open the window, which lists them
 * under two group rows; selecting one fills the booking table. Sorting, filtering and edits in
 * cells then act on that table, and the edits are read back through a connection of the test's
 * own. Bookings are tracked by id, because sorting and filtering move rows.
 */
#include <gtkmm/cellrenderercombo.h>

#include <algorithm>
#include <set>

#include "main_window_fixture.hpp"
#include "runtime/booking_row_texts.hpp"

namespace zuna::test {
namespace {

using storage::Account_data;

// Reads the name in the first model column of the group rows only; the datasets below them are not
// visited.
std::vector<std::string> top_rows(Gtk::TreeView& view) {
  std::vector<std::string> names;
  for (const auto& row : view.get_model()->children()) {
    Glib::ustring name;
    row.get_value(0, name);
    names.push_back(name.raw());
  }
  return names;
}

// The path counts from zero at each level: "0:1" is the second dataset of the first group. The
// flag is in model column 1.
bool export_flag(Gtk::TreeView& view, const std::string& path) {
  bool flag = false;
  view.get_model()->get_iter(path)->get_value(1, flag);
  return flag;
}

void toggle_export(Gtk::TreeView& view, const std::string& path) {
  auto* check = dynamic_cast<Gtk::CellRendererToggle*>(view.get_column(1)->get_first_cell());
  ASSERT_NE(check, nullptr);
  // Sends the signal a click on the check box would send. The signal does not change the flag by
  // itself, so the tests see what the window's handler makes of it.
  g_signal_emit_by_name(check->gobj(), "toggled", path.c_str());
}

TEST_F(MainWindowTest, AnEmptyDatabaseListsOnlyTheTwoGroupRowsAndSelectingOneShowsNothing) {
  auto& main = open_window();
  EXPECT_EQ(top_rows(files_view()),
            (std::vector<std::string>{"Aktuelle Sessiondaten", "Gespeicherte Kontodaten"}));
  for (const auto& row : files_view().get_model()->children()) EXPECT_TRUE(row.children().empty());

  // Path "0" is a group row and not a dataset, so there is no name, balance or booking to show.
  files_view().get_selection()->select(Gtk::TreePath("0"));
  process_events();
  EXPECT_EQ(main.name_label().get_text(), "");
  EXPECT_EQ(main.balance_value_label().get_text(), "");
  EXPECT_TRUE(basdata_view().get_model()->children().empty());
  EXPECT_FALSE(main.dashboard_btn.get_sensitive());
}

TEST_F(MainWindowTest, DatasetsAreListedUnderTheirGroupsAndRoundiesNotAtAll) {
  add_dataset("giro", "Girokonto", "session", {booking(2026, 1, 5, -10.0, "a", "Lebensmittel", "Essen")});
  add_dataset("Langzeit_Girokonto", "Girokonto", "longterm", {});
  // Stored like the others, but of a kind that appears neither as a group nor below one; the
  // counts below would reveal it.
  add_dataset("Sparcents", "Girokonto", "roundies", {});
  auto& main = open_window();
  const auto groups = files_view().get_model()->children();
  // Fatal, because the groups are indexed right after.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(top_rows(files_view()).size(), 2u);
  ASSERT_EQ(groups[0]->children().size(), 1u);
  ASSERT_EQ(groups[1]->children().size(), 1u);
  EXPECT_EQ(main.session_datanames(), std::vector<std::string>{"giro"});
  EXPECT_TRUE(main.longterm_data_exists());
}

class BookingsWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Amounts whose texts sort otherwise than their values, months whose names sort otherwise
    // than the calendar.
    giro_id = add_dataset("giro", "Girokonto", "session",
                          {booking(2026, 1, 20, 9.0, "neun", "Lebensmittel", "Essen"),
                           booking(2025, 12, 3, 10.0, "zehn", "Miete", "Wohnen"),
                           booking(2025, 2, 14, -100.0, "minus hundert", "Lebensmittel", "Essen"),
                           booking(2025, 8, 1, 1000.5, "tausend", "Gehalt", "Einkommen")});
    // A second dataset to switch to. Being added after giro, it is row "0:1" of the file list,
    // with giro at "0:0".
    add_dataset("depot", "Depot", "session", {booking(2025, 5, 1, 1.0, "eins", "Zinsen", "Einkommen")});
  }

  // Takes the ids in the order shown and looks up their amounts in the cache, so the order is
  // judged by numbers and not by formatted text. Works only while giro is selected: a shown id
  // that the giro cache lacks would make the lookup run past its end.
  std::vector<double> shown_values() {
    std::vector<double> values;
    const auto& cache = window->cached_data().cached_data.at("giro");
    for (const auto id : shown_ids()) {
      const auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& b) { return b.id == id; });
      values.push_back(found->val.value());
    }
    return values;
  }

  // The same lookup for the booking dates, with the same condition that giro is selected.
  std::vector<std::chrono::sys_days> shown_dates() {
    std::vector<std::chrono::sys_days> dates;
    const auto& cache = window->cached_data().cached_data.at("giro");
    for (const auto id : shown_ids()) {
      const auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& b) { return b.id == id; });
      dates.push_back(found->time1.value());
    }
    return dates;
  }

  std::int64_t giro_id = 0;
};

TEST_F(BookingsWindowTest, TheAmountColumnSortsByValueAndTheMonthColumnByDate) {
  open_window();
  select_dataset("giro");
  ASSERT_EQ(shown_ids().size(), 4u);

  click_header(6);
  // Sorted as text, 10 would come before 9; the expected order holds only if the values themselves
  // are compared.
  EXPECT_EQ(shown_values(), (std::vector<double>{-100.0, 9.0, 10.0, 1000.5}));
  click_header(6);
  EXPECT_EQ(shown_values(), (std::vector<double>{1000.5, 10.0, 9.0, -100.0}));

  for (const int column : {3, 10}) {
    SCOPED_TRACE(column);
    click_header(column);
    auto dates = shown_dates();
    // Either direction is accepted, so a descending list is turned round first. An order that is
    // neither ascending nor descending still fails the next check.
    if (!std::is_sorted(dates.begin(), dates.end())) std::reverse(dates.begin(), dates.end());
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(shown_column(3).size(), 4u);
  }
}

TEST_F(BookingsWindowTest, TextColumnsSortInTextOrderBothWaysAndASortKeepsTheSelection) {
  open_window();
  select_dataset("giro");
  select_shown_rows({1});
  // Remembered by id before sorting, since the row number means something else after each click.
  const auto selected_id = shown_ids()[1];

  click_header(5);
  EXPECT_EQ(shown_column(5), (std::vector<std::string>{"minus hundert", "neun", "tausend", "zehn"}));
  click_header(5);
  EXPECT_EQ(shown_column(5), (std::vector<std::string>{"zehn", "tausend", "neun", "minus hundert"}));

  const auto rows = basdata_view().get_selection()->get_selected_rows();
  ASSERT_EQ(rows.size(), 1u);
  gint64 id = 0;
  // Model column 0 holds the booking id, which tells whether the selection moved with its booking
  // or stayed at its position.
  basdata_view().get_model()->get_iter(rows.front())->get_value(0, id);
  EXPECT_EQ(id, selected_id);
}

TEST_F(BookingsWindowTest, ARowWhoseNewCategoryTheFilterHidesLeavesTheFilteredList) {
  auto& main = open_window();
  select_dataset("giro");
  main.filter_dropdown().set_active_text("Essen");
  process_events();
  ASSERT_EQ(shown_ids().size(), 2u);
  std::string other_category;
  // The categories come from the rules, so the test searches for one outside "Essen" instead of
  // naming it. With no early exit, the last group that fits wins.
  for (const auto& [main_category, categories] : main.categories_choice().groups())
    if (main_category != "Essen" && !categories.empty()) other_category = categories.front();
  ASSERT_FALSE(other_category.empty());

  // Row 0 is about to leave the list, so the id of the row that must remain is noted first.
  const auto kept = shown_ids()[1];
  select_shown_rows({0});
  choose_in_cell(7, 0, other_category);
  // The new category belongs to another main category, so the edited row no longer passes the
  // filter and only the other one is left.
  EXPECT_EQ(shown_ids(), std::vector<std::int64_t>{kept});

  main.filter_dropdown().set_active(0);
  process_events();
  // The row was hidden, not deleted: without the filter all four bookings are back.
  EXPECT_EQ(shown_ids().size(), 4u);
  const auto cats = shown_column(7);
  EXPECT_EQ(std::count(cats.begin(), cats.end(), other_category), 1);
}

TEST_F(BookingsWindowTest, TheFilterShowsOneMainCategoryAndIsResetByTheFirstEntryAndByAnotherDataset) {
  auto& main = open_window();
  select_dataset("giro");
  auto& filter = main.filter_dropdown();
  filter.set_active_text("Essen");
  process_events();
  EXPECT_EQ(shown_column(8), (std::vector<std::string>{"Essen", "Essen"}));

  filter.set_active(0);
  process_events();
  EXPECT_EQ(shown_ids().size(), 4u);

  // The only booking in depot is "Einkommen", so a filter carried over from giro would leave the
  // table empty instead of showing one row.
  filter.set_active_text("Wohnen");
  select_dataset("depot");
  EXPECT_EQ(filter.get_active_row_number(), 0);
  // The first entry, which shows everything, bears the title of the main category column.
  EXPECT_EQ(filter.get_active_text(), header(8));
  EXPECT_EQ(shown_ids().size(), 1u);
  select_dataset("giro");
  // Coming back to giro does not bring its earlier filter back either.
  EXPECT_EQ(shown_ids().size(), 4u);
}

TEST_F(BookingsWindowTest, ACategoryChosenForTwoSelectedRowsReachesViewCacheAndDatabaseAndLeavesTheBalance) {
  auto& main = open_window();
  select_dataset("giro");
  const auto balance = main.balance_value_label().get_text();
  // The sum of the four bookings: 9 + 10 - 100 + 1000.5 = 919.5.
  EXPECT_EQ(balance, "919,50 €");
  // Any category of the rules with its main category.
  const auto& groups = main.categories_choice().groups();
  ASSERT_FALSE(groups.empty());
  const auto& [main_category, categories] = groups.back();
  const auto category = categories.front();
  // Makes sure the rules lead from this category back to the same group, as the main category
  // checked below is derived from it.
  ASSERT_EQ(main.categories_choice().main_category_of(category), main_category);

  click_header(6);  // ascending: -100, 9, 10, 1000.5
  // Taken after the sort, so that positions 0 and 2 stand for the bookings of -100 and 10.
  const auto ids = shown_ids();
  select_shown_rows({0, 2});
  // The choice is made in row 0 only; row 2 must follow because it is selected too. Rows 1 and 3
  // keep their categories.
  choose_in_cell(7, 0, category);

  const auto cats = shown_column(7);
  const auto main_cats = shown_column(8);
  EXPECT_EQ(cats[0], category);
  EXPECT_EQ(cats[2], category);
  EXPECT_EQ(main_cats[0], main_category);
  EXPECT_EQ(main_cats[2], main_category);
  EXPECT_EQ(cats[1], "Lebensmittel");
  EXPECT_EQ(cats[3], "Gehalt");

  auto conn = connect();
  for (const auto& row : storage::get_cleaned_data(conn, "giro")) {
    SCOPED_TRACE(row.id);
    const bool changed = row.id == ids[0] || row.id == ids[2];
    // Comparing the two truth values checks both directions: a selected booking must carry the new
    // pair, and an unselected one must not.
    EXPECT_EQ(row.category == category && row.main_category == main_category, changed);
  }
  for (const auto& cached : main.cached_data().cached_data.at("giro")) {
    const bool changed = cached.id == ids[0] || cached.id == ids[2];
    EXPECT_EQ(cached.cat == category && cached.main_cat == main_category, changed);
  }
  EXPECT_EQ(main.balance_value_label().get_text(), balance);
}

TEST_F(BookingsWindowTest, AnAccountChosenInAStatementDatasetChangesEveryRowAndTheStoredDataset) {
  auto& main = open_window();
  select_dataset("giro");
  // Leaves two of the four bookings visible, so the test can tell whether the account change also
  // reaches the hidden ones.
  main.filter_dropdown().set_active_text("Essen");
  process_events();
  select_shown_rows({0});
  choose_in_cell(9, 0, "Tagesgeld");

  main.filter_dropdown().set_active(0);
  process_events();
  EXPECT_EQ(shown_column(9), std::vector<std::string>(4, "Tagesgeld"));
  auto conn = connect();
  // The account is stored with the dataset as a whole, which is why one row is enough to change it
  // for every row. The other dataset keeps its own.
  EXPECT_EQ(storage::get_datafile(conn, "giro")->account_name, "Tagesgeld");
  EXPECT_EQ(storage::get_datafile(conn, "depot")->account_name, "Depot");
  // Selected again, the dataset shows the stored account.
  select_dataset("depot");
  select_dataset("giro");
  EXPECT_EQ(shown_column(9), std::vector<std::string>(4, "Tagesgeld"));
}

TEST_F(MainWindowTest, AnAccountChosenInTheHolidayDatasetChangesNothing) {
  add_dataset("Urlaube", "Girokonto", "session_holiday",
              {booking(2025, 7, 1, -50.0, "Hotel", "Urlaub", "Urlaub & Reisen")});
  open_window();
  select_dataset("Urlaube");
  select_shown_rows({0});
  choose_in_cell(9, 0, "Tagesgeld");
  // The cell must show the old account again after the choice, in line with what is stored.
  EXPECT_EQ(shown_column(9), std::vector<std::string>{"Girokonto"});
  auto conn = connect();
  EXPECT_EQ(storage::get_datafile(conn, "Urlaube")->account_name, "Girokonto");
}

TEST_F(MainWindowTest, TheCashBookShowsItsCashCategoriesAndChangesTheAccountOfSelectedRowsOnly) {
  {
    auto conn = connect();
    std::vector<storage::Cashbook_data> rows;
    for (const auto* text : {"Bäcker", "Markt"}) {
      auto row = storage::with_booking_columns<storage::Cashbook_data>(
          booking(2025, 3, 2, -5.0, text, "Lebensmittel", "Bargeldzahlung"));
      // In the cash book each row has an account of its own, unlike a statement dataset, where the
      // account belongs to the whole.
      row.account_to_credit = "Girokonto";
      row.cash_category = "Essen bar";
      rows.push_back(row);
    }
    storage::add_cashbook_data(conn, rows);
    // The bookings alone are not enough: this record is what names the cash book as a dataset and
    // gives its kind.
    storage::add_datafile(conn, storage::Datafile{0, "Haushaltsbuch", "Girokonto", std::nullopt, "cashbook"});
  }
  add_dataset("giro", "Girokonto", "session", {booking(2025, 3, 1, -20.0, "Abhebung", "Bargeld", "Bargeldzahlung")});
  open_window();

  select_dataset("Haushaltsbuch");
  EXPECT_TRUE(basdata_view().get_column(10)->get_visible());
  EXPECT_EQ(shown_column(10), (std::vector<std::string>{"Essen bar", "Essen bar"}));
  select_shown_rows({1});
  // The id links the row edited in the view to its record in the database, checked below.
  const auto changed_id = shown_ids()[1];
  choose_in_cell(9, 1, "Tagesgeld");
  EXPECT_EQ(shown_column(9)[1], "Tagesgeld");
  EXPECT_EQ(shown_column(9)[0], "Girokonto");
  auto conn = connect();
  for (const auto& row : storage::get_cashbook_data(conn))
    EXPECT_EQ(row.account_to_credit, row.id == changed_id ? "Tagesgeld" : "Girokonto");
  // The account recorded for the dataset stays as it was, since only a single row was changed.
  EXPECT_EQ(storage::get_datafile(conn, "Haushaltsbuch")->account_name, "Girokonto");

  select_dataset("giro");
  EXPECT_FALSE(basdata_view().get_column(10)->get_visible());
  // The column is hidden for a statement dataset, but its cells still hold a filler text.
  EXPECT_EQ(shown_column(10), std::vector<std::string>{"not used"});
}

TEST_F(BookingsWindowTest, TheSessionEntryChecksAllItsDatasetsAndFollowsTheirChecks) {
  auto& main = open_window();
  // Checking the group row must check both datasets below it and put them on the export list in
  // their listed order.
  toggle_export(files_view(), "0");
  EXPECT_TRUE(export_flag(files_view(), "0:0"));
  EXPECT_TRUE(export_flag(files_view(), "0:1"));
  EXPECT_EQ(main.export_filelist(), (std::vector<std::string>{"giro", "depot"}));

  toggle_export(files_view(), "0:0");
  // One unchecked dataset is enough to clear the group's check, while depot keeps its own.
  EXPECT_FALSE(export_flag(files_view(), "0"));
  EXPECT_EQ(main.export_filelist(), std::vector<std::string>{"depot"});

  toggle_export(files_view(), "0:0");
  EXPECT_TRUE(export_flag(files_view(), "0"));
  // The list follows the order in which datasets were checked: giro was taken off and added again,
  // so it now comes after depot.
  EXPECT_EQ(main.export_filelist(), (std::vector<std::string>{"depot", "giro"}));
  EXPECT_FALSE(export_flag(files_view(), "1"));
}

TEST_F(BookingsWindowTest, ARefreshKeepsTheSelectedDatasetAndDropsTheExportChecks) {
  auto& main = open_window();
  select_dataset("depot");
  toggle_export(files_view(), "0:1");
  // Added while the window is already open, so the refresh below has something new to pick up.
  add_dataset("neu", "Girokonto", "session", {booking(2025, 1, 1, 3.0, "x", "Zinsen", "Einkommen")});
  main.update_filenames("data_import");
  EXPECT_EQ(main.name_label().get_text(), "depot");
  // The check set on depot is gone after the refresh, although depot itself is still selected.
  EXPECT_TRUE(main.export_filelist().empty());
  EXPECT_EQ(main.session_datanames(), (std::vector<std::string>{"giro", "depot", "neu"}));
}

}  // namespace
}  // namespace zuna::test
