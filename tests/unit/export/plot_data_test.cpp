/*
 * Tests how summaries turn into charts: merging small pie shares, splitting long charts into
 * numbered parts, choosing the pies and overview bars, and writing the PNG files. The first tests
 * call the splitting and share functions or PlotData directly with made-up tables. The
 * PlotOutputTest cases run the whole chain on a database, where the sums must exist before
 * PreparePlots and the prepared charts before OutputPlots. Parts of one chart must share an axis,
 * so that they can be compared side by side.
 */
#include "export/plot_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "export_fixture.hpp"

namespace zuna::exporter::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Looks at the folder itself, not at subfolders, and goes by the extension alone, so a directory
// whose name ends in .png is listed too. A missing folder makes the iterator throw.
std::set<std::string> pngs_in(const std::filesystem::path& folder) {
  std::set<std::string> files;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() == ".png") files.insert(file.path().filename().string());
  }
  return files;
}

// Accepts any range whose elements have a title, which lets split parts and cost charts share it.
std::vector<std::string> titles_of(const auto& entries) {
  std::vector<std::string> titles;
  for (const auto& entry : entries) titles.push_back(entry.title);
  return titles;
}

// Shares are percentages of the table's total. In the first case the total is 100, so Kino with 1
// and Buch with 2 fall below the limit and become one slice of 3 at the end, while the others keep
// their order. The limit itself is not below it, so 2.5 stays a slice of its own.
TEST(ShareTableTest, SharesBelowTwoAndAHalfPercentAreMergedIntoOneLastSlice) {
  struct Case {
    const char* what;
    charts::BarTable table;
    std::vector<std::pair<std::string, double>> shares;
  };
  const Case CASES[] = {
      {"small shares merged, order kept",
       {{"Miete", 60, 0}, {"Kino", 1, 0}, {"Essen", 37, 0}, {"Buch", 2, 0}},
       {{"Miete", 60}, {"Essen", 37}, {"Rest", 3}}},
      {"exactly 2.5 stays",
       {{"Miete", 97.5, 0}, {"Kino", 2.5, 0}},
       {{"Miete", 97.5}, {"Kino", 2.5}}},
      {"rounded to two decimals", {{"A", 2, 0}, {"B", 1, 0}}, {{"A", 66.67}, {"B", 33.33}}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, double>> shares;
    for (const auto& row : share_table(c.table, "Rest")) shares.emplace_back(row.cat, row.ppt);
    ASSERT_EQ(shares.size(), c.shares.size());
    // The size check before this loop keeps the index inside both lists. The tolerance allows for
    // rounding to two decimals, as with 2 of 3 giving 66.67.
    for (std::size_t i = 0; i < shares.size(); ++i) {
      EXPECT_EQ(shares[i].first, c.shares[i].first);
      EXPECT_NEAR(shares[i].second, c.shares[i].second, 1e-9);
    }
  }
}

// Parts are filled to 18 rows and the last one takes the remainder: 40 gives 18, 18 and 4, and 300
// gives 16 full parts and one of 12. The number of parts has no upper limit that would drop rows.
TEST(SplitTest, MonthAndCostChartsAreSplitEveryEighteenRowsIntoAsManyPartsAsEveryRowNeeds) {
  struct Case {
    std::size_t rows;
    std::vector<std::size_t> part_sizes;
  };
  const Case CASES[] = {{18, {18}},
                        {19, {18, 1}},
                        {40, {18, 18, 4}},
                        {80, {18, 18, 18, 18, 8}},
                        {300, {18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 12}}};
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.rows);
    // The month table holds default rows, since just their number matters for the split.
    charts::MonthChartEntry entry{charts::MonthTable(c.rows), "Monate", "/out/Monatsaufstellung.png"};
    const auto parts = split_by_rows(entry, " Teil ");
    std::vector<std::size_t> sizes;
    for (const auto& part : parts) sizes.push_back(part.table.size());
    EXPECT_EQ(sizes, c.part_sizes);
  }
  // 120 rows make six full parts and one of 12, hence VII. The numeral goes to the end of the
  // title, but in the path it goes before the extension.
  const auto parts = split_by_rows(charts::MonthChartEntry{charts::MonthTable(120), "Monate", "/out/M.png"}, " Teil ");
  ASSERT_EQ(parts.size(), 7u);
  EXPECT_EQ(parts.back().title, "Monate Teil VII");
  EXPECT_EQ(parts.back().png_path, "/out/M_VII.png");
  // With exactly 18 rows there is a single part, and it keeps its title and file name without a
  // numeral.
  const auto unsplit = split_by_rows(charts::MonthChartEntry{charts::MonthTable(18), "Monate", "/out/M.png"}, " Teil ");
  EXPECT_EQ(unsplit.front().title, "Monate");
  EXPECT_EQ(unsplit.front().png_path, "/out/M.png");
}

// 40 categories "c00".."c39" with two bookings each; the later categories hold far larger
// amounts, so that a part drawn with its own axis would get other limits.
charts::BookingChartEntry forty_categories(const std::filesystem::path& folder) {
  charts::BookingChartEntry entry{{}, "Boxplot für \"Giro\"", folder / "Boxplot.png"};
  for (int category = 0; category < 40; ++category) {
    // The leading zero gives the names equal length, so that c09 also sorts before c10.
    const std::string cat = (category < 10 ? "c0" : "c") + std::to_string(category);
    // The step at 22 matches the size of a part. Part one then ends with c21 at -220 and 110,
    // while part two reaches -16000 and 8000 with c39.
    const double scale = category < 22 ? 1.0 : 40.0;
    entry.table.push_back({cat, {-10.0 * (category + 1) * scale, 5.0 * (category + 1) * scale}});
  }
  return entry;
}

// A part takes 22 categories, so 40 make 22 and 18. The split is checked first without drawing,
// then plotsplitter draws the same entry and returns the axis limits of the parts it wrote.
TEST(SplitTest, FortyCategoriesAreDrawnInTwoNumberedPartsOnOneAxisHoldingBoth) {
  test::TempDir dir;
  const charts::BookingChartEntry entry = forty_categories(dir.path());

  const auto parts = split_by_categories(entry, " Teil ");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].table.size(), 22u);
  EXPECT_EQ(parts[1].table.size(), 18u);
  EXPECT_EQ(parts[0].table.back().cat, "c21");
  EXPECT_EQ(parts[1].table.front().cat, "c22");
  EXPECT_THAT(titles_of(parts), ElementsAre("Boxplot für \"Giro\" Teil I", "Boxplot für \"Giro\" Teil II"));
  EXPECT_EQ(parts[1].png_path, dir.path() / "Boxplot_II.png");
  EXPECT_EQ(roman_numeral(3), "III");
  EXPECT_EQ(roman_numeral(4), "IV");

  core::LanguageDictionary dictionary;
  const PlotData plots(dictionary.language("deu"), core::LocaleFormat(GERMAN));
  const auto limits = plots.plotsplitter(PlotKind::BoxPlot, {entry}, {{2024y / January / 1d, 0.0}});
  // One pair of limits per part, and both must be equal. The loop below then checks them against
  // the amounts of the whole entry, not just those of the first part.
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_EQ(limits[1], limits[0]);
  for (const auto& category : entry.table) {
    for (const double value : category.values) {
      EXPECT_LE(limits[0].low, value);
      EXPECT_GE(limits[0].high, value) << "the second part's larger amounts are on the axis";
    }
  }
  EXPECT_EQ(pngs_in(dir.path()), (std::set<std::string>{"Boxplot_I.png", "Boxplot_II.png"}));
}

// Thirteen full parts hold 286 categories, so the remaining 14 need a fourteenth part, numbered
// XIV.
TEST(SplitTest, EveryCategoryOfThreeHundredIsDrawnInPartsOfTwentyTwo) {
  charts::BookingChartEntry entry{{}, "Boxplot", "/out/Boxplot.png"};
  std::size_t amounts = 0;
  for (int category = 0; category < 300; ++category) {
    // Counting from 1000 keeps the names unique and equally long. Categories get one, two or three
    // amounts in turn, which makes 600 in all.
    entry.table.push_back({"c" + std::to_string(1000 + category),
                           std::vector<double>(static_cast<std::size_t>(1 + category % 3), -1.0 - category)});
    amounts += entry.table.back().values.size();
  }
  const auto parts = split_by_categories(entry, " Teil ");
  ASSERT_EQ(parts.size(), 14u);
  std::set<std::string> drawn;
  std::size_t drawn_amounts = 0;
  for (const auto& part : parts) {
    EXPECT_LE(part.table.size(), 22u) << part.title;
    for (const auto& category : part.table) {
      drawn.insert(category.cat);
      drawn_amounts += category.values.size();
    }
  }
  // The set of names shows that no category is lost. As a set hides repeats, the number of amounts
  // is compared as well: a category drawn twice would raise it.
  EXPECT_EQ(drawn.size(), 300u);
  EXPECT_EQ(drawn_amounts, amounts);
  EXPECT_EQ(parts.back().title, "Boxplot Teil XIV");
}

// The 40 months split into 18, 18 and 4. The one large amount sits at index 38 and so in the third
// part, which means the limits of the first part can reach 25000 only if they are taken from the
// months of all parts.
TEST(SplitTest, MonthPartsShareOneAxisThatHoldsTheMonthsOfEveryPart) {
  test::TempDir dir;
  charts::MonthTable months;
  for (int m = 0; m < 40; ++m) {
    // Adding months to a year_month carries over into the next years: index 38 from January 2021
    // is March 2024. The other months alternate between 310 and -240, which gives the axis a
    // negative side.
    months.push_back({sys_days((2021y / January + std::chrono::months(m)) / 1d),
                      m == 38 ? 25000.0 : (m % 2 == 0 ? 310.0 : -240.0)});
  }
  core::LanguageDictionary dictionary;
  const PlotData plots(dictionary.language("deu"), core::LocaleFormat(GERMAN));
  const auto limits = plots.plotsplitter({charts::MonthChartEntry{months, "Monate", dir.path() / "M.png"}}, months);
  ASSERT_EQ(limits.size(), 3u);
  EXPECT_EQ(limits[1], limits[0]);
  EXPECT_EQ(limits[2], limits[0]);
  EXPECT_GE(limits[0].high, 25000.0) << "the third part's month is on the first part's axis";
  EXPECT_LE(limits[0].low, -240.0);
  EXPECT_EQ(pngs_in(dir.path()), (std::set<std::string>{"M_I.png", "M_II.png", "M_III.png"}));
}

// A single dataset passes through prepare_plotdata, and its pies and overview bars are then read
// back from chart_data without drawing anything. The main costs are 900 for holidays, 805 for
// furniture, 700 for housing and 300 for Lebenshaltung, 2705 in total.
TEST(PieDataTest, CostPieSkipsHolidaysForTheBreakdownAndJoinsHyphenatedNames) {
  core::LanguageDictionary dictionary;
  PlotData plots(dictionary.language("deu"), core::LocaleFormat(GERMAN));
  const std::string balance = "Gesamtsaldo\nder Periode";
  const std::string holiday = "Urlaub &\nReisen";
  const std::string furniture = "Möbel & Wohn-\nbedarf";
  const std::string housing = "Wohnen & gr.\nAnschaffungen";
  CategoryTables tables;
  tables.categories = {{"Einkommen", "Gehalt", 3000, 3000},   {holiday, "Reise", -900, -900},
                       {furniture, "Sofa", -800, -800},        {housing, "Miete", -700, -700},
                       {"Lebenshaltung", "Essen", -300, -300}, {furniture, "Lampe", -5, -5},
                       {balance, balance, 295, 295}};
  tables.main_categories = SummaryTable{{std::nullopt, "Einkommen", 3000, 3000}, {std::nullopt, holiday, -900, -900},
                                        {std::nullopt, furniture, -805, -805},   {std::nullopt, housing, -700, -700},
                                        {std::nullopt, "Lebenshaltung", -300, -300}, {std::nullopt, balance, 295, 295}};
  // The rule marks Gehalt as income. With one income category the cost pie is the sole pie entry
  // expected.
  const std::vector<storage::Categories> rules{{0, "lohn", "Gehalt", "Einkommen", true, "deu"}};
  const ExportEntry entry{"Giro", {}, std::nullopt, "session", ChartScope::Complete};

  plots.prepare_plotdata("/out/Giro", entry, tables, {{2024y / January / 1d, 295}}, rules, "all_plots");
  const DatasetCharts* charts = plots.chart_data("Giro");
  ASSERT_NE(charts, nullptr);
  ASSERT_TRUE(charts->pie_entries);
  ASSERT_EQ(charts->pie_entries->size(), 1u) << "one income category gives no income pie";
  const charts::PieChartEntry& pie = charts->pie_entries->front();
  // Four pies take two rows: the overview of main costs and three breakdowns. In the subtitles a
  // line break after a hyphen vanishes together with the hyphen, while any other line break
  // becomes a space.
  EXPECT_EQ(pie.info.rows, 2);
  EXPECT_THAT(pie.info.subtitles,
              ElementsAre("Anteilsübersicht Hauptkostenkategorien", "Aufgliederung für \"Möbel & Wohnbedarf\"",
                          "Aufgliederung für \"Wohnen & gr. Anschaffungen\"",
                          "Aufgliederung für \"Lebenshaltung\""));
  EXPECT_EQ(pie.tables[0].front().cat, holiday) << "the holidays still count in the main-cost pie";
  // This is the furniture breakdown: Lampe is 5 of 805, about 0.6 percent, and so falls under the
  // limit for small shares. A lone small share gets the collective label too.
  ASSERT_EQ(pie.tables[1].size(), 2u);
  EXPECT_EQ(pie.tables[1][1].cat, "Restliche mit <2,5%");
  EXPECT_EQ(pie.info.png_path, "/out/Giro/Tortendiagramm Hauptkostenbereiche.png");

  ASSERT_TRUE(charts->overview);
  std::vector<std::string> left;
  for (const auto& row : charts->overview->left) left.push_back(row.cat);
  // Left are the income categories, a separator entry and the three largest main costs;
  // Lebenshaltung with 300 does not make it.
  EXPECT_THAT(left, ElementsAre("Gehalt", "separator_location", holiday, furniture, housing));
  std::vector<std::pair<std::string, double>> right;
  for (const auto& row : charts->overview->right) right.emplace_back(row.cat, row.val);
  // Housing has a bar of its own, so the remaining costs are 900 + 805 + 300 = 2005. The bars add
  // up: 3000 - 2005 - 700 = 295, the balance.
  EXPECT_THAT(right, ElementsAre(std::pair<std::string, double>{"Einkünfte inkl.\nInvestergebnis", 3000},
                                 std::pair<std::string, double>{"Restliche Kosten-\npositionen", 2005},
                                 std::pair<std::string, double>{housing, 700},
                                 std::pair<std::string, double>{balance, 295}));
}

// Two income categories are still too few for income charts and three are enough, so the cases sit
// on both sides of that limit.
TEST(PieDataTest, MoreThanTwoIncomeCategoriesGiveIncomeChartsWithoutWagesInTheSecondPie) {
  core::LanguageDictionary dictionary;
  PlotData plots(dictionary.language("deu"), core::LocaleFormat(GERMAN));
  const std::string balance = "Gesamtsaldo\nder Periode";
  const std::vector<storage::Categories> rules{{0, "lohn", "Gehalt", "Einkommen", true, "deu"},
                                               {0, "zins", "Zinsen", "Kapital", true, "deu"},
                                               {0, "miete", "Mieteinnahmen", "Einkommen", true, "deu"}};
  struct Case {
    std::vector<std::string> income;
    bool income_charts;
  };
  const Case CASES[] = {{{"Gehalt", "Zinsen"}, false}, {{"Gehalt", "Zinsen", "Mieteinnahmen"}, true}};
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.income.size());
    CategoryTables tables;
    tables.main_categories = SummaryTable{{std::nullopt, "Einkommen", 3000, 1500}, {std::nullopt, balance, 3000, 1500}};
    double amount = 1000;  // largest first, as the summaries give them
    for (const auto& cat : c.income) {
      // Amounts halve from 1000 to 500 and 250, which keeps the categories in descending order as
      // they are added.
      tables.categories.push_back({"Einkommen", cat, amount, amount / 2});
      amount /= 2;
    }
    tables.categories.push_back({balance, balance, 3000, 1500});
    const ExportEntry entry{"Giro", {}, std::nullopt, "session", ChartScope::Complete};
    // Both passes prepare the same dataset name on one PlotData, so the second must replace the
    // charts of the first.
    plots.prepare_plotdata("/out/Giro", entry, tables, {{2024y / January / 1d, 3000}}, rules, "all_plots");
    const DatasetCharts* charts = plots.chart_data("Giro");
    ASSERT_NE(charts, nullptr);

    std::vector<std::string> left;
    for (const auto& row : charts->overview->left) left.push_back(row.cat);
    std::vector<std::string> expected_left = c.income;
    expected_left.push_back("separator_location");
    EXPECT_EQ(left, expected_left);
    EXPECT_EQ(charts->pie_entries.has_value(), c.income_charts) << "no main costs, so no cost pie";
    // Without income charts there is no pie entry, and reading the first one below would be
    // invalid.
    if (!c.income_charts) continue;
    EXPECT_THAT(titles_of(charts->cost_entries),
                ElementsAre("Detaillierte Übersicht über die verschiedenen Einkommensquellen für \"Giro\""));
    const charts::PieChartEntry& pie = charts->pie_entries->front();
    EXPECT_EQ(pie.info.rows, 1);
    std::vector<std::string> without_wages;
    for (const auto& row : pie.tables[1]) without_wages.push_back(row.cat);
    // Gehalt is left out of the second pie, where it would otherwise dwarf the smaller sources.
    EXPECT_THAT(without_wages, ElementsAre("Zinsen", "Mieteinnahmen"));
    EXPECT_EQ(pie.info.png_path, "/out/Giro/Tortendiagramm Einkommensquellen.png");
  }
}

class PlotOutputTest : public ExportTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since it creates the tables that the extra rule is stored
    // in.
    ExportTest::SetUp();
    // A third income category, so that the account gets income charts.
    storage::add_categories(conn, {rule("rückzahlung", "Erstattung", "Einkommen", true)});
  }

  // Stops after PreparePlots, so that a test can change the dataset folders before it starts
  // OutputPlots itself.
  DataExport export_charts(const std::vector<std::string>& names, const std::string& plot_selection) {
    DataExport data_export = make_export();
    const auto classifier = categoriser();
    expect_success(data_export.prepare_exportdata(conn, out, names, plot_selection, 2024y / March / 14d));
    expect_success(data_export.output_data(ExportStage::AggregateData, conn, &classifier));
    expect_success(data_export.output_data(ExportStage::ExcelOutput, conn));
    expect_success(data_export.output_data(ExportStage::PreparePlots, conn));
    return data_export;
  }
};

// The comparison covers the complete set of PNG files in a folder, so an extra chart fails the
// test just as a missing one does. The holiday dataset gets the same two charts under both
// choices.
TEST_F(PlotOutputTest, ChartOutputChoiceDecidesWhichChartsAreWritten) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  add_dataset("Urlaub", "Girokonto", "session_holiday", giro_rows());
  const std::set<std::string> ACCOUNT_CHARTS{"Monatsaufstellung.png",
                                             "Komplettübersicht Einzelkostenkategorien.png",
                                             "Übersicht Hauptkostenkategorien.png",
                                             "Einkommensübersicht.png",
                                             "Boxplot.png",
                                             "Violinplot.png",
                                             "Tortendiagramm Hauptkostenbereiche.png",
                                             "Tortendiagramm Einkommensquellen.png",
                                             "TOP-Übersicht.png"};
  const std::set<std::string> HOLIDAY_CHARTS{"Übersicht Urlaubskosten.png", "Monatsaufstellung Urlaube.png"};

  struct Case {
    std::string selection;
    std::set<std::string> left_out;
  };
  // The entries are the files that a choice leaves out, so the expected set is the full account
  // list minus these.
  const Case CASES[] = {
      {"all_plots", {}},
      {"no_cat_vio", {"Komplettübersicht Einzelkostenkategorien.png", "Violinplot.png"}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.selection);
    DataExport data_export = export_charts({"Giro", "Urlaub"}, c.selection);
    expect_success(data_export.output_data(ExportStage::OutputPlots, conn));
    std::set<std::string> expected;
    for (const auto& file : ACCOUNT_CHARTS) {
      if (!c.left_out.contains(file)) expected.insert(file);
    }
    EXPECT_EQ(pngs_in(data_export.dataset_dir("Giro")), expected);
    EXPECT_EQ(pngs_in(data_export.dataset_dir("Urlaub")), HOLIDAY_CHARTS);
    // Charts of the first pass would otherwise still lie in the folder and hide that the second
    // choice leaves two of them out.
    std::filesystem::remove_all(out);
  }
}

// Losing some charts does not make the stage fail: the result is still a success, and the gap is
// reported on the error stream. The second dataset shows that the work goes on after the failure.
TEST_F(PlotOutputTest, FailingPieGivesUpOnlyThePieStepOfItsDataset) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  add_dataset("Giro2", "Girokonto", "session", giro_rows());
  DataExport data_export = export_charts({"Giro", "Giro2"}, "all_plots");
  // A folder where the cost pie should be written.
  std::filesystem::create_directories(data_export.dataset_dir("Giro") / "Tortendiagramm Hauptkostenbereiche.png");

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const StageResult result = data_export.output_data(ExportStage::OutputPlots, conn);
  // Both captures end before the first check, as gtest prints failed checks to standard output and
  // they would be swallowed.
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  const std::string console = ::testing::internal::GetCapturedStdout();

  expect_success(result);
  EXPECT_EQ(console, "");
  EXPECT_THAT(diagnostics, HasSubstr("dataset \"Giro\": pie and overview charts left out: "));
  // Every chart the failure leaves out is named, the failing one first.
  EXPECT_THAT(diagnostics, HasSubstr("; missing: Tortendiagramm Hauptkostenbereiche.png, "
                                     "Tortendiagramm Einkommensquellen.png, TOP-Übersicht.png\n"));
  // pngs_in also lists the directory placed above, so the name of the cost pie says nothing here
  // and is not checked for this dataset.
  const auto giro = pngs_in(data_export.dataset_dir("Giro"));
  EXPECT_TRUE(giro.contains("Violinplot.png")) << "drawn before the pies";
  EXPECT_FALSE(giro.contains("Tortendiagramm Einkommensquellen.png")) << "the rest of the pie step is skipped";
  EXPECT_FALSE(giro.contains("TOP-Übersicht.png"));
  const auto giro2 = pngs_in(data_export.dataset_dir("Giro2"));
  EXPECT_TRUE(giro2.contains("Tortendiagramm Hauptkostenbereiche.png"));
  EXPECT_TRUE(giro2.contains("Tortendiagramm Einkommensquellen.png"));
  EXPECT_TRUE(giro2.contains("TOP-Übersicht.png"));
}

}  // namespace
}  // namespace zuna::exporter::testing
