/*
 * Checks how pie figures pick their colours and how they place names, percentages and figure size,
 * without writing a picture. The colour tests go from an ordered list of names to schemes, then
 * through a whole PieChartEntry to one colour list per pie. The layout tests hand entries to
 * pie_layout and read back radius, slice texts and size, two of them against the layout of an
 * unchanged entry. Within an entry, the same index in tables and subtitles belongs to the same
 * pie.
 */
#include "charts/pie_chart.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart_samples.hpp"
#include "chart_test_texts.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"

namespace zuna::charts {
namespace {

using Schemes = std::array<SequentialScheme, 3>;
constexpr auto BLUE = SequentialScheme::Blue;
constexpr auto ORANGE = SequentialScheme::Orange;
constexpr auto GREEN = SequentialScheme::Green;
constexpr auto RED = SequentialScheme::Red;
constexpr auto PURPLE = SequentialScheme::Purple;

// The line breaks are part of the names. HOLIDAYS must also equal the name that ChartTexts takes
// from the German dictionary, because the figure test below expects pie_colours to recognise it.
const std::string HOLIDAYS = "Urlaub &\nReisen";
const std::string PROPOSED = "Vorgeschlagene\nKategorien";

ShareTable shares(const std::vector<std::string>& names) {
  ShareTable table;
  for (const auto& name : names) table.push_back({name, 10.0});
  return table;
}

TEST(PieChartTest, BreakdownPiesSkipTheHolidayAndMachineProposalPositions) {
  struct SchemeCase {
    const char* what;
    ShareTable top_left;
    Schemes expected;
  };
  // Position i of the table owns colour i in the order blue, orange, green, red, purple, and the
  // three breakdowns take the first three positions that are not excluded. With both names
  // excluded, positions 0 and 2 drop out, so 1, 3 and 4 give orange, red and purple. Positions
  // past the end still count: two names with the first excluded give 1, 2 and 3.
  const SchemeCase cases[] = {
      {"holidays second",
       shares({"Wohnen", HOLIDAYS, "Mobilität", "Essen", "Freizeit"}),
       {BLUE, GREEN, RED}},
      {"nothing excluded",
       shares({"Wohnen", "Essen", "Mobilität", "Freizeit"}),
       {BLUE, ORANGE, GREEN}},
      {"both excluded",
       shares({PROPOSED, "Wohnen", HOLIDAYS, "Essen", "Freizeit"}),
       {ORANGE, RED, PURPLE}},
      {"positions beyond the table count", shares({HOLIDAYS, "Wohnen"}), {ORANGE, GREEN, RED}},
      {"names compared exactly, line break included",
       shares({"Urlaub & Reisen", "Wohnen", "Essen"}),
       {BLUE, ORANGE, GREEN}},
  };
  for (const SchemeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(breakdown_schemes(c.top_left, HOLIDAYS, PROPOSED), c.expected);
  }
}

TEST(PieChartTest, OnlyTheCostPieFigureColoursItsBreakdownsWithSchemes) {
  const core::LanguageDictionary dictionary;
  const ChartTexts texts(core::section(dictionary.lang_deu, "Plotting_vars"),
                         core::LocaleFormat("de_DE.utf-8"));
  PieChartEntry entry;
  // The holiday name stands at position 1, so the breakdown pies 1 to 3 take the colours of
  // positions 0, 2 and 3.
  entry.tables = {shares({"Wohnen", HOLIDAYS, "Mobilität", "Essen"}), {}, {}, {}};
  entry.info.rows = 2;
  entry.info.subtitles = {"Anteilsübersicht Hauptkostenkategorien", "a", "b", "c"};

  const auto cost = pie_colours(entry, texts);
  EXPECT_EQ(cost[0].front(), DEFAULT_COLOUR_CYCLE.front());
  EXPECT_EQ(cost[1], breakdown_colours(BLUE));
  EXPECT_EQ(cost[2], breakdown_colours(GREEN));
  EXPECT_EQ(cost[3], breakdown_colours(RED));

  // Changing the first subtitle alone is enough to move every pie, breakdowns included, back to
  // the default cycle.
  entry.info.subtitles[0] = "Anteilsübersicht mit Lohn / Gehalt";
  for (const auto& colours : pie_colours(entry, texts)) {
    EXPECT_EQ(colours.front(), DEFAULT_COLOUR_CYCLE.front());
  }
}

using chart_tests::german_texts;
using chart_tests::long_name;

PieChartEntry four_pies() {
  const ShareTable table{{"Wohnen", 40.0}, {"Essen", 30.0}, {"Mobilität", 20.0}, {"Freizeit", 10.0}};
  PieChartEntry entry;
  entry.tables = {table, table, table, table};
  entry.info = {"Tortendiagramm", 2, "/nowhere.png", {"Übersicht", "Wohnen", "Essen", "Mobilität"}};
  return entry;
}

TEST(PieLayoutTest, ALongCategoryNameWrapsAndIsCutInsteadOfShrinkingEveryPie) {
  const ChartStyle style;
  const MonthTable months = samples::month_table(12);
  const PieLayout plain = pie_layout(four_pies(), months, german_texts(), style);
  // One radius serves all four pies, so a long name in the last one could shrink them all; at most
  // a quarter may be lost. Names of 60 and 80 must survive whole, while 200 must end in an
  // ellipsis.
  for (const std::size_t length : {60u, 80u, 200u}) {
    SCOPED_TRACE(length);
    PieChartEntry entry = four_pies();
    const std::string name = long_name(length);
    entry.tables[3][0].cat = name;
    const PieLayout layout = pie_layout(entry, months, german_texts(), style);
    EXPECT_GE(layout.radius_px, 0.75 * plain.radius_px);
    const std::string& drawn = layout.slices[3][0].text;
    if (length > 150) {
      EXPECT_TRUE(drawn.ends_with("…")) << drawn;
      EXPECT_LT(drawn.size(), name.size());
    } else {
      EXPECT_EQ(drawn, name);
    }
  }
}

TEST(PieLayoutTest, APercentageThatDoesNotFitItsSliceStandsBelowTheNameOutside) {
  PieChartEntry entry;
  // The 2.6% slice spans about 9.4 degrees, too little for its label, so the percentage moves into
  // the outside text below the name, with a German decimal comma. The 80% slice spans 288 degrees
  // and keeps its percentage inside.
  entry.tables = {ShareTable{{"Miete", 80.0}, {"Essen", 14.4}, {"Kino", 2.6}, {"Restliche mit <2,5%", 3.0}},
                  ShareTable{{"Lohn", 50.0}, {"Zinsen", 50.0}},
                  {},
                  {}};
  entry.info = {"Torte", 1, "/nowhere.png", {"links", "rechts", "", ""}};
  const PieLayout layout = pie_layout(entry, samples::month_table(3), german_texts(), ChartStyle{});
  const auto& left = layout.slices[0];
  ASSERT_EQ(left.size(), 4u);
  EXPECT_FALSE(left[0].percent_outside);
  EXPECT_EQ(left[0].text, "Miete");
  EXPECT_TRUE(left[2].percent_outside);
  EXPECT_EQ(left[2].text, "Kino\n2,6%");
  for (const auto& slice : layout.slices[1]) EXPECT_FALSE(slice.percent_outside) << slice.text;
}

TEST(PieLayoutTest, NamesThatNeedMoreRoomThanTheFigureHasMakeItGrow) {
  PieChartEntry entry = four_pies();
  const PieLayout usual = pie_layout(entry, samples::month_table(3), german_texts(), ChartStyle{});
  EXPECT_DOUBLE_EQ(usual.width_in, 18.0);
  EXPECT_DOUBLE_EQ(usual.height_in, 15.0);

  ShareTable crowded;
  // Each of the 36 equal shares spans 10 degrees, which crowds the names around one pie while the
  // other three keep four slices.
  for (int i = 0; i < 36; ++i) crowded.push_back({"Kategorie mit Namen Nummer " + std::to_string(i), 100.0 / 36});
  entry.tables[1] = crowded;
  const PieLayout grown = pie_layout(entry, samples::month_table(3), german_texts(), ChartStyle{});
  EXPECT_GT(grown.height_in, 15.0);
  EXPECT_GE(grown.radius_px, ChartStyle{}.inches(1.0));
}

}  // namespace
}  // namespace zuna::charts
