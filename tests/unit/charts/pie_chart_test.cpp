#include "charts/pie_chart.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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
  entry.tables = {shares({"Wohnen", HOLIDAYS, "Mobilität", "Essen"}), {}, {}, {}};
  entry.info.rows = 2;
  entry.info.subtitles = {"Anteilsübersicht Hauptkostenkategorien", "a", "b", "c"};

  const auto cost = pie_colours(entry, texts);
  EXPECT_EQ(cost[0].front(), DEFAULT_COLOUR_CYCLE.front());
  EXPECT_EQ(cost[1], breakdown_colours(BLUE));
  EXPECT_EQ(cost[2], breakdown_colours(GREEN));
  EXPECT_EQ(cost[3], breakdown_colours(RED));

  entry.info.subtitles[0] = "Anteilsübersicht mit Lohn / Gehalt";
  for (const auto& colours : pie_colours(entry, texts)) {
    EXPECT_EQ(colours.front(), DEFAULT_COLOUR_CYCLE.front());
  }
}

}  // namespace
}  // namespace zuna::charts
