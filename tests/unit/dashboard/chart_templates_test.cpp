/*
 * Builds the chart layouts for a German and an English locale and checks the number format,
 * currency placement and titles they carry. The locale decides separators and the euro or dollar
 * sign, and the text table decides the words. A second test pins the order in which bars take
 * their colours.
 */
#include "dashboard/chart_templates.hpp"

#include <gtest/gtest.h>

#include "dashboard/chart_figures.hpp"
#include "dashboard_test_data.hpp"

namespace zuna::dashboard {
namespace {

TEST(ChartTemplatesTest, NumbersAndCurrencyFollowTheLocale) {
  struct Case {
    const char* locale;
    const char* language;
    const char* separators;
    const char* tick_2_5;
    const char* tick_1000;
    const char* tick_25000;
    const char* prefix;
    const char* suffix;
  };
  // In the separators the first character is the decimal mark and the second the thousands mark,
  // as Plotly reads them. Tick texts are whole amounts, so 2.5 appears as 3.
  const Case cases[] = {{"de_DE.UTF-8", "deu", ", ", "3 €", "1 000 €", "25 000 €", "", " €"},
                        {"en_US.UTF-8", "eng", ". ", "$3", "$1 000", "$25 000", "$", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const ChartTemplates templates(core::LocaleFormat(c.locale), test_data::texts(c.language));
    for (const auto* layout : {&templates.BARPLOT_LAYOUT, &templates.PIEPLOT_LAYOUT, &templates.MONTHPLOT_LAYOUT}) {
      EXPECT_EQ((*layout)["separators"], c.separators);
      EXPECT_EQ((*layout)["paper_bgcolor"], "#effff5");
      EXPECT_EQ((*layout)["hovermode"], "closest");
    }
    const auto& xaxis = templates.BARPLOT_LAYOUT["xaxis"];
    EXPECT_EQ(xaxis["type"], "log");
    ASSERT_EQ(xaxis["tickvals"].size(), 36u);
    EXPECT_EQ(xaxis["tickvals"][12], 1000.0);
    EXPECT_EQ(xaxis["tickvals"][35], 750'000'000.0);
    EXPECT_EQ(xaxis["ticktext"][12], c.tick_1000);
    EXPECT_EQ(xaxis["ticktext"][17], c.tick_25000);
    EXPECT_EQ(xaxis["ticktext"][1], c.tick_2_5);
    const auto& yaxis = templates.MONTHPLOT_LAYOUT["yaxis"];
    EXPECT_EQ(yaxis["dtick"], 500);
    // The empty default lets a layout pass that leaves the prefix out instead of setting it empty.
    EXPECT_EQ(yaxis.value("tickprefix", ""), c.prefix);
    EXPECT_EQ(yaxis.value("ticksuffix", ""), c.suffix);
  }
  const ChartTemplates german(core::LocaleFormat("de_DE.UTF-8"), test_data::texts());
  EXPECT_EQ(german.BARPLOT_LAYOUT["xaxis"]["title"]["text"], "<b>Betrag<br>(logarithmische Darstellung)</b>");
  EXPECT_EQ(german.MONTHPLOT_LAYOUT["title"]["text"], "<b>Monatssaldo</b>");
}

// Colours are counted back from the last bar, and the list repeats after 24. With 26 bars, bar 25
// takes the first colour, bar 1 is 24 places further and takes it again, and bar 0 takes the
// second.
TEST(ChartTemplatesTest, BarColoursRunFromTheTopAndRepeatBeyondTheList) {
  EXPECT_EQ(bar_colour(0, 1), "#007bb7");
  EXPECT_EQ(bar_colour(23, 24), "#007bb7");
  EXPECT_EQ(bar_colour(0, 24), "#841009");
  EXPECT_EQ(bar_colour(25, 26), "#007bb7");
  EXPECT_EQ(bar_colour(1, 26), "#007bb7");
  EXPECT_EQ(bar_colour(0, 26), "#ff7e00");
}

}  // namespace
}  // namespace zuna::dashboard
