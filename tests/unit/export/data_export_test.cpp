/*
 * Tests how stored datasets become summary tables and Excel workbooks, from plain grouping up to
 * the files on disk. The SortingProcessor tests feed hand-built bookings straight into the summing
 * step; the ExportTest cases write datasets into a temporary database and run the stages on it.
 * The stages build on one another: prepare_exportdata selects the datasets and settles the result
 * folder, aggregate_data fills what category_tables and month_table return, and excel_output needs
 * those sums to write the workbooks. Expected figures are worked out by hand from the bookings, so
 * changing a booking means changing the numbers too.
 */
#include "export/data_export.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <variant>

#include "export_fixture.hpp"
#include "import/workbook_sheets.hpp"
#include "import/xlsx_reader.hpp"
#include "support/cell_printing.hpp"

namespace zuna::exporter::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The figures of a summary row that expect_sums compares. The main category is left out, so a test
// that cares about it has to check it separately.
struct Sum {
  std::string group;
  double val;
  double val_month;
};

std::vector<Sum> sums_of(const SummaryTable& table) {
  std::vector<Sum> sums;
  for (const auto& row : table) sums.push_back({row.group, row.val, row.val_month});
  return sums;
}

// ASSERT_EQ leaves this helper on a length mismatch, which keeps the loop inside both vectors,
// while the calling test carries on. Row order counts, since it is part of the result. Amounts are
// compared with EXPECT_DOUBLE_EQ because quotients such as -20.0 / 3 need not agree to the last
// bit.
void expect_sums(const SummaryTable& table, const std::vector<Sum>& expected) {
  const auto actual = sums_of(table);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + " " + expected[i].group);
    EXPECT_EQ(actual[i].group, expected[i].group);
    EXPECT_DOUBLE_EQ(actual[i].val, expected[i].val);
    EXPECT_DOUBLE_EQ(actual[i].val_month, expected[i].val_month);
  }
}

// A nullopt category or amount stands for a missing cell, which one of the cases below relies on.
core::Booking booking(sys_days month, std::optional<std::string> cat, std::optional<double> val,
                      std::optional<double> roundies = std::nullopt) {
  core::Booking row;
  row.month = month;
  row.cat = std::move(cat);
  row.val = val;
  row.roundies = roundies;
  return row;
}

// Newest first, as the basis tables are.
core::TransactionTable newest_first(core::TransactionTable table) {
  // A stable sort keeps bookings of the same month in the order the case lists them, so the input
  // does not depend on the library's sort: JAN, FEB, JAN becomes FEB and then the two JAN rows as
  // given.
  std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.month > b.month; });
  return table;
}

const sys_days JAN = 2024y / January / 1d;
const sys_days FEB = 2024y / February / 1d;
const sys_days MAR = 2024y / March / 1d;

// The monthly value is the sum divided by the number of distinct months in the whole dataset, not
// the months in which the group occurs. In the first case Zinsen is booked in January alone, yet
// its 30 is spread over two months and gives 15. The balance row comes last with the total of the
// groups, here 2500 + 30 - 800 - 120 + 0 = 1610, and the same divisor gives 805.
TEST(SortingProcessor, SplitsIncomeAndCostsAndAppendsTheBalanceRow) {
  const core::LanguageDictionary dictionary;
  struct Case {
    const char* what;
    core::TransactionTable basis;
    std::vector<Sum> expected;
  };
  // Groups fall into three blocks: positive sums from the largest down, then negative sums from
  // the largest cost down, then zero sums. Erstattung adds up to 50 - 50 = 0 and so lands behind
  // Lebensmittel at -120, where a plain descending sort would put it ahead of the costs. The empty
  // dataset has no month to divide by, and its average is expected to be 0 rather than NaN.
  const Case cases[] = {
      {"income largest first, then costs largest first, zero sums after the costs",
       {booking(JAN, "Gehalt", 1250), booking(FEB, "Gehalt", 1250), booking(JAN, "Zinsen", 30),
        booking(JAN, "Erstattung", 50), booking(FEB, "Erstattung", -50), booking(JAN, "Miete", -400),
        booking(FEB, "Miete", -400), booking(JAN, "Lebensmittel", -70), booking(FEB, "Lebensmittel", -50)},
       {{"Gehalt", 2500, 1250}, {"Zinsen", 30, 15}, {"Miete", -800, -400}, {"Lebensmittel", -120, -60},
        {"Erstattung", 0, 0}, {"Saldo", 1610, 805}}},
      {"without income every group is a cost, largest cost first",
       {booking(JAN, "A", -10), booking(FEB, "B", -300), booking(MAR, "C", -20)},
       {{"B", -300, -100}, {"C", -20, -20.0 / 3}, {"A", -10, -10.0 / 3}, {"Saldo", -330, -110}}},
      {"a zero sum without costs stays after the income",
       {booking(JAN, "Null", 0), booking(JAN, "X", 5)},
       {{"X", 5, 5}, {"Null", 0, 0}, {"Saldo", 5, 5}}},
      {"missing categories are summed under an empty name, missing amounts add nothing",
       {booking(JAN, std::nullopt, -5), booking(FEB, std::nullopt, -7), booking(FEB, "X", std::nullopt)},
       {{"", -12, -6}, {"X", 0, 0}, {"Saldo", -12, -6}}},
      {"an empty dataset has only its balance row", {}, {{"Saldo", 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, because sorting_processor also stores a month table under the
    // dataset name and the cases share the name Giro.
    DataExport data_export(core::LocaleFormat(GERMAN), "deu", dictionary.lang_deu);
    expect_sums(data_export.sorting_processor("Giro", newest_first(c.basis), "Saldo", GroupColumn::Cat, ValueColumn::Val),
                c.expected);
  }
}

// The returned summary is ignored here; the test reads the month table that sorting_processor
// stores as a side effect.
TEST(SortingProcessor, StoresMonthsOldestFirstButRoundiesByLargestSum) {
  auto data_export = DataExport(core::LocaleFormat(GERMAN), "deu", core::LanguageDictionary().lang_deu);
  // Whole numbers and quarters are held exactly by a double, so the month sums can be compared for
  // plain equality below.
  const auto basis = newest_first({booking(JAN, "A", -1, 0.25), booking(FEB, "A", -2, 0.75), booking(MAR, "A", -3, 0.5),
                                   booking(FEB, "B", -4, 0.5)});
  // Dereferences month_table without a check, so a table must already be stored under that name.
  const auto month_list = [&](const std::string& name) {
    std::vector<std::pair<sys_days, double>> list;
    for (const auto& m : *data_export.month_table(name)) list.emplace_back(m.month, m.val);
    return list;
  };

  data_export.sorting_processor("Giro", basis, "Saldo", GroupColumn::Cat, ValueColumn::Val);
  EXPECT_THAT(month_list("Giro"), ElementsAre(std::pair(JAN, -1.0), std::pair(FEB, -6.0), std::pair(MAR, -3.0)));

  // February holds 0.75 + 0.5 = 1.25, March 0.5 and January 0.25. Ordered by sum, January comes
  // last although it is the oldest month.
  data_export.sorting_processor("Sparcents", basis, "Saldo", GroupColumn::Cat, ValueColumn::Roundies);
  EXPECT_THAT(month_list("Sparcents"), ElementsAre(std::pair(FEB, 1.25), std::pair(MAR, 0.5), std::pair(JAN, 0.25)));
}

TEST_F(ExportTest, AccountDatasetGetsCategoriesWithRuleMainCategoriesAndMainCategorySums) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  const DataExport data_export = export_workbooks({"Giro"});

  const CategoryTables* tables = data_export.category_tables("Giro");
  ASSERT_NE(tables, nullptr);
  expect_sums(tables->categories, {{"Gehalt", 2500, 1250},
                                   {"Zinsen", 30, 15},
                                   {"Miete", -800, -400},
                                   {"Lebensmittel", -120, -60},
                                   {"Erstattung", 0, 0},
                                   {"Gesamtsaldo\nder Periode", 1610, 805}});
  std::vector<std::optional<std::string>> main_cats;
  for (const auto& row : tables->categories) main_cats.push_back(row.main_cat);
  // From the rules, not the bookings; a category without a rule gets the fallback.
  EXPECT_THAT(main_cats, ElementsAre("Einkommen", "Einkommen", "Wohnen & gr.\nAnschaffungen", "Lebenshaltung",
                                     "Sonstiges", "Gesamtsaldo\nder Periode"));

  ASSERT_TRUE(tables->main_categories);
  // Unlike the column checked above, this table is grouped by the main category stored with the
  // bookings. Miete therefore counts under Wohnen, not under the rule's longer name, and
  // Erstattung under Einkauf, not under the fallback. Einkommen joins Gehalt and Zinsen: 2500 + 30
  // = 2530.
  expect_sums(*tables->main_categories, {{"Einkommen", 2530, 1265},
                                         {"Wohnen", -800, -400},
                                         {"Lebenshaltung", -120, -60},
                                         {"Einkauf", 0, 0},
                                         {"Gesamtsaldo\nder Periode", 1610, 805}});
  // January gives 50 - 70 - 400 + 30 + 1250 = 860 and February -50 - 50 - 400 + 1250 = 750, which
  // together make the balance of 1610.
  const MonthTable* months = data_export.month_table("Giro");
  ASSERT_NE(months, nullptr);
  ASSERT_EQ(months->size(), 2u);
  EXPECT_EQ((*months)[0].month, JAN);
  EXPECT_DOUBLE_EQ((*months)[0].val, 860);
  EXPECT_EQ((*months)[1].month, FEB);
  EXPECT_DOUBLE_EQ((*months)[1].val, 750);
}

// The process type goes with a different grouping: holidays are summed by category alone, the
// cashbook by category and by account, and the roundies by account alone. The label of the balance
// row differs as well.
TEST_F(ExportTest, HolidayCashbookAndRoundiesAreSummedByTheirOwnColumns) {
  // Two days in May count as one month, so with June the divisor is 2. Essen gives -40 / 2 = -20
  // even though it was booked in May alone.
  add_dataset("Urlaube", "Urlaubsauswertung", "session_holiday",
              {account_row(2024y / May / 3d, -300, "Hotel", "Urlaub &\nReisen", "Hotel Meer"),
               account_row(2024y / May / 4d, -40, "Essen", "Urlaub &\nReisen", "Restaurant"),
               account_row(2024y / June / 1d, -500, "Hotel", "Urlaub &\nReisen", "Hotel Berg")});
  // Without rows, add_dataset stores just the dataset record; the cashbook bookings go in through
  // their own call, and so do the roundies below.
  add_dataset("Haushaltsbuch", std::nullopt, "cashbook");
  storage::add_cashbook_data(conn, {{0, JAN, JAN, JAN, "Bargeld", "Bäcker", -12, "Brot", "Lebenshaltung", "Giro", "Bäcker"},
                                    {0, FEB, FEB, FEB, "Bargeld", "Markt", -30, "Obst", "Lebenshaltung", "Giro", "Markt"},
                                    {0, FEB, FEB, FEB, "Bargeld", "Kiosk", -8, "Brot", "Lebenshaltung", "Tagesgeld", "Kiosk"}});
  add_dataset("Sparcents", std::nullopt, "roundies");
  storage::add_roundies_data(conn, {{0, JAN, JAN, JAN, "Lastschrift", "a", -1.75, "X", "Y", 0.25, "Giro"},
                                    {0, FEB, FEB, FEB, "Lastschrift", "b", -2.2, "X", "Y", 0.8, "Kreditkarte"},
                                    {0, FEB, FEB, FEB, "Lastschrift", "c", -3.5, "X", "Y", 0.5, "Giro"}});
  const DataExport data_export = export_workbooks({"Urlaube", "Haushaltsbuch", "Sparcents"});

  const auto* holiday = data_export.category_tables("Urlaube");
  ASSERT_NE(holiday, nullptr);
  expect_sums(holiday->categories, {{"Hotel", -800, -400}, {"Essen", -40, -20}, {"Summe aller\nUrlaubsausgaben", -840, -420}});
  EXPECT_FALSE(holiday->main_categories);

  const auto* cashbook = data_export.category_tables("Haushaltsbuch");
  ASSERT_NE(cashbook, nullptr);
  const char* cash_balance = "Gesamtsumme der\nBargeldzahlungen";
  expect_sums(cashbook->categories, {{"Obst", -30, -15}, {"Brot", -20, -10}, {cash_balance, -50, -25}});
  ASSERT_TRUE(cashbook->main_categories);
  // For a cashbook the second table holds accounts in place of main categories: -12 - 30 = -42 for
  // Giro and -8 for Tagesgeld, although the bookings share the main category Lebenshaltung.
  expect_sums(*cashbook->main_categories, {{"Giro", -42, -21}, {"Tagesgeld", -8, -4}, {cash_balance, -50, -25}});

  const auto* roundies = data_export.category_tables("Sparcents");
  ASSERT_NE(roundies, nullptr);
  // What is summed is the amount up to the next whole number, such as 0.25 for a booking of -1.75,
  // and not the booking itself. Giro gets 0.25 + 0.5 = 0.75 and so stands behind Kreditkarte with
  // 0.8.
  expect_sums(roundies->categories,
              {{"Kreditkarte", 0.8, 0.4}, {"Giro", 0.75, 0.375}, {"Gesamtsumme der\nSparcents", 1.55, 0.775}});
  EXPECT_FALSE(roundies->main_categories);
}

// The requested names act as a filter on the dataset records. The result keeps the order in which
// the records were added, lists Giro once although it is asked for twice, and drops the unknown
// name without failing.
TEST_F(ExportTest, ExportSetFollowsTheDatasetRecordsAndSkipsUnknownNames) {
  add_dataset("Tagesgeld", "Tagesgeld", "longterm", giro_rows());
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  add_dataset("Urlaube", "Urlaubsauswertung", "longterm_holiday", giro_rows());
  DataExport data_export = make_export();
  expect_success(data_export.prepare_exportdata(conn, out, {"Urlaube", "Unbekannt", "Giro", "Tagesgeld", "Giro"},
                                                "no_cat_vio", 2024y / March / 14d));

  std::vector<std::string> names;
  std::vector<ChartScope> scopes;
  for (const auto& entry : data_export.export_set()) {
    names.push_back(entry.name);
    scopes.push_back(entry.chart_scope);
  }
  EXPECT_THAT(names, ElementsAre("Tagesgeld", "Giro", "Urlaube"));
  EXPECT_THAT(scopes, ElementsAre(ChartScope::Complete, ChartScope::Complete, ChartScope::Basic));
  EXPECT_EQ(data_export.plot_selection(), "no_cat_vio");

  // Index 1 is Giro by the order just checked. account_row sets no account name, so the Girokonto
  // found on the rows comes from the dataset record.
  const auto& giro = data_export.export_set()[1];
  ASSERT_EQ(giro.basis.size(), 9u);
  EXPECT_EQ(giro.basis.front().time1, sys_days(2024y / February / 28d));  // newest first
  EXPECT_EQ(giro.basis.back().time1, sys_days(2024y / January / 5d));
  for (const auto& row : giro.basis) EXPECT_EQ(row.acc_name, "Girokonto");

  const auto classifier = categoriser();
  // The later stages run too, to show that the dropped name leaves no folder behind.
  expect_success(data_export.aggregate_data(conn, classifier));
  expect_success(data_export.excel_output());
  EXPECT_FALSE(std::filesystem::exists(data_export.result_dir() / "Unbekannt"));
}

// A bank file may use one column name twice, while a database table may not. The export has to
// return the header as it was read, with Betrag twice, and the cells unchanged.
TEST_F(ExportTest, RawTableGetsTheFileColumnNamesBack) {
  core::RawTable raw;
  raw.columns = {"Buchungstag", "Betrag", "Betrag"};  // stored under unique names
  raw.rows = {{std::chrono::sys_seconds(sys_days(2024y / January / 5d)), 50.0, std::string("EUR")},
              {std::chrono::sys_seconds(sys_days(2024y / January / 12d)), -70.0, std::string("EUR")}};
  storage::store_rawdata(conn, "giro_raw", raw);
  // The last argument ties the dataset record to the raw table stored above.
  add_dataset("Giro", "Girokonto", "session", giro_rows(), "giro_raw");
  DataExport data_export = make_export();
  expect_success(data_export.prepare_exportdata(conn, out, {"Giro"}, "all_plots", 2024y / March / 14d));

  ASSERT_EQ(data_export.export_set().size(), 1u);
  const auto& exported = data_export.export_set().front().raw;
  ASSERT_TRUE(exported);
  EXPECT_EQ(exported->columns, raw.columns);
  EXPECT_EQ(exported->rows, raw.rows);
}

// The folder name joins a word in the export language, the locale's short month name, an
// apostrophe and the last two digits of the year, with a leading zero where needed: 2005 gives 05.
// No dataset names are passed, so the folder must be settled even when there is nothing to export.
TEST_F(ExportTest, ResultFolderIsNamedByTheLocaleMonthAndTwoDigitYear) {
  struct Case {
    const char* locale;
    sys_days today;
    const char* folder;
  };
  const Case cases[] = {
      {GERMAN, 2024y / March / 14d, "Ergebnisse_Mär'24"},
      {GERMAN, 2005y / December / 31d, "Ergebnisse_Dez'05"},
      {AMERICAN, 2024y / March / 1d, "Results_Mar'24"},
      {BRITISH, 2030y / May / 20d, "Results_May'30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    DataExport data_export = make_export(c.locale);
    expect_success(data_export.prepare_exportdata(conn, out, {}, "all_plots", c.today));
    // Appending an empty element gives the expected path a trailing separator, which path
    // comparison takes into account.
    EXPECT_EQ(data_export.result_dir(), out / c.folder / "");
    EXPECT_EQ(data_export.result_dir().string().back(), std::filesystem::path::preferred_separator);
  }
}

// Dataset names end up as folder and file names, so they must not be read as path steps. Slashes,
// backslashes, both dots of a pair and a name that is a lone dot turn into underscores:
// ../../Ausbruch has six such characters and becomes ______Ausbruch. A single dot inside a longer
// name stays, as in Giro.2024.
TEST_F(ExportTest, DatasetNamesCannotLeaveTheResultFolder) {
  const std::string names[] = {"../../Ausbruch", "..", ".", "a/b\\c", "Giro.2024..alt"};
  for (const auto& name : names) add_dataset(name, "Girokonto", "session", giro_rows());
  const DataExport data_export = export_workbooks({std::begin(names), std::end(names)});

  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
    // Taken relative to the result folder, a workbook written elsewhere under out would show up
    // with a leading .. and break the list.
    if (entry.is_regular_file()) written.push_back(std::filesystem::relative(entry.path(), data_export.result_dir()).string());
  }
  // Directory iteration has no fixed order. Sorting goes by character code, with G before the
  // underscore, the underscore before a, and the slash before the underscore, so _/ comes ahead of
  // __/.
  std::sort(written.begin(), written.end());
  EXPECT_THAT(written, ElementsAre("Giro.2024__alt/Giro.2024__alt_Auswertung.xlsx", "_/__Auswertung.xlsx",
                                   "__/___Auswertung.xlsx", "______Ausbruch/______Ausbruch_Auswertung.xlsx",
                                   "a_b_c/a_b_c_Auswertung.xlsx"));
  // The listing above starts at out and cannot see what lies next to it. Followed literally from
  // the result folder, ../../Ausbruch would end up in this directory, beside results.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::AnyOf("zuna.db", "results")) << "written outside";
  }
}

// Aggregating also stores the booking texts with their categories as training data. Such a text is
// the booking kind, a space and the booking text. giro_rows has nine different ones, and one of
// them is stored as English beforehand, so eight are left to add as German.
TEST_F(ExportTest, AggregateGrowsTheTrainingTextsOnce) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  storage::write_csv_training_data_to_db(conn, {{0, "Lastschrift EDEKA Markt", "Lebensmittel", "eng"}});
  DataExport data_export = make_export();
  const auto classifier = categoriser();
  expect_success(data_export.prepare_exportdata(conn, out, {"Giro"}, "all_plots", 2024y / March / 14d));
  expect_success(data_export.aggregate_data(conn, classifier));

  const auto training = storage::get_training_data(conn, "deu");
  std::vector<std::string> texts;
  for (const auto& row : training) texts.push_back(*row.scan_text + " -> " + *row.category);
  // Known in the other language already: not added again.
  EXPECT_THAT(texts, ::testing::Not(::testing::Contains("Lastschrift EDEKA Markt -> Lebensmittel")));
  EXPECT_THAT(texts, ::testing::Contains("Gutschrift Lohn Januar -> Gehalt"));
  EXPECT_EQ(texts.size(), 8u);

  // The second run meets texts that are already stored, so the count has to stay at eight.
  expect_success(data_export.aggregate_data(conn, classifier));
  EXPECT_EQ(storage::get_training_data(conn, "deu").size(), 8u);
}

// Preparing charts and writing them report different keys, so both are made to fail in turn: the
// first by skipping aggregate_data, the second by blocking the dataset folder.
TEST_F(ExportTest, ChartStagesReportTheirOwnFailureKeys) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  DataExport unsummed = make_export();
  expect_success(unsummed.prepare_exportdata(conn, out, {"Giro"}, "all_plots", 2024y / March / 14d));
  const StageResult chart_data = unsummed.output_data(ExportStage::PreparePlots, conn);
  EXPECT_EQ(chart_data.failure_key, "prgrsswin_datavis_err8");
  EXPECT_THAT(chart_data.reason, HasSubstr("Giro"));

  DataExport data_export = export_workbooks({"Giro"});
  expect_success(data_export.output_data(ExportStage::PreparePlots, conn));
  // A file where the dataset folder should be: no chart can be written.
  std::filesystem::remove_all(data_export.dataset_dir("Giro"));
  // The folder had to go first, as a stream cannot open a directory for writing. The temporary
  // stream closes at the end of this statement, so the file is in place before the charts are
  // tried.
  std::ofstream(data_export.dataset_dir("Giro")) << "in the way";
  const StageResult charts = data_export.output_data(ExportStage::OutputPlots, conn);
  EXPECT_EQ(charts.failure_key, "prgrsswin_datavis_err9");
  EXPECT_THAT(charts.reason, HasSubstr("Giro"));
}

// Three causes share the workbook key: a raw table that was never stored, workbooks requested
// before the sums exist, and aggregation without a classifier.
TEST_F(ExportTest, StageFailuresAreReportedWithTheWorkbookKey) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  add_dataset("Verloren", "Girokonto", "session", giro_rows(), "dropped_raw_table");
  DataExport data_export = make_export();
  const auto classifier = categoriser();

  const StageResult missing_raw = data_export.prepare_exportdata(conn, out, {"Verloren"}, "all_plots", 2024y / March / 14d);
  EXPECT_EQ(missing_raw.failure_key, "prgrsswin_dataxprt_err7");
  EXPECT_THAT(missing_raw.reason, HasSubstr("Verloren"));

  // The object that has just failed is prepared again, so a failed call must not keep it from
  // starting another export.
  expect_success(data_export.prepare_exportdata(conn, out, {"Giro"}, "all_plots", 2024y / March / 14d));
  const StageResult before_sums = data_export.excel_output();
  EXPECT_EQ(before_sums.failure_key, "prgrsswin_dataxprt_err7");
  EXPECT_THAT(before_sums.reason, HasSubstr("aggregate_data"));
  EXPECT_EQ(data_export.output_data(ExportStage::AggregateData, conn).failure_key, "prgrsswin_dataxprt_err7");
}

// Giro was added before Tagesgeld, so its blocked folder is reached first. The absent Tagesgeld
// workbook shows that the stage ends at that failure instead of moving on to the next dataset.
TEST_F(ExportTest, UnwritableDatasetFolderFailsTheWorkbookStageAndStopsIt) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  add_dataset("Tagesgeld", "Tagesgeld", "session", giro_rows());
  DataExport data_export = make_export();
  const auto classifier = categoriser();
  expect_success(data_export.prepare_exportdata(conn, out, {"Giro", "Tagesgeld"}, "all_plots", 2024y / March / 14d));
  expect_success(data_export.aggregate_data(conn, classifier));
  // No workbook stage has run yet, and a stream does not create missing parent folders.
  std::filesystem::create_directories(data_export.result_dir());
  std::ofstream(data_export.result_dir() / "Giro") << "a file where the folder belongs";

  ::testing::internal::CaptureStdout();
  const StageResult result = data_export.excel_output();
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result.failure_key, "prgrsswin_dataxprt_err7");
  // The reason names the folder; nothing reaches the output that scripts read.
  EXPECT_THAT(result.reason, HasSubstr("cannot create the folder " + data_export.dataset_dir("Giro").string()));
  EXPECT_EQ(console, "");
  EXPECT_FALSE(std::filesystem::exists(data_export.workbook_file("Tagesgeld")));
}

// Preparing again on the same object has to drop the sums of the export before it, even when no
// dataset matches. Otherwise Giro's tables could still be read although Giro is not part of the
// new export.
TEST_F(ExportTest, NewExportForgetsTheTablesOfTheLastOne) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  DataExport data_export = export_workbooks({"Giro"});
  ASSERT_NE(data_export.category_tables("Giro"), nullptr);
  expect_success(data_export.prepare_exportdata(conn, out, {"Unbekannt"}, "all_plots", 2024y / March / 14d));
  EXPECT_TRUE(data_export.export_set().empty());
  EXPECT_EQ(data_export.category_tables("Giro"), nullptr);
  EXPECT_EQ(data_export.month_table("Giro"), nullptr);
}

}  // namespace
}  // namespace zuna::exporter::testing
