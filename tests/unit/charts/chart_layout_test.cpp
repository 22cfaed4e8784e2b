// Layout decisions that keep charts readable on real data: pie radius and names, percentages
// of thin slices, category names an axis can hold, room for value labels beyond the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "charts/axes.hpp"
#include "charts/bar_panel.hpp"
#include "charts/category_labels.hpp"
#include "charts/chart_texts.hpp"
#include "charts/figure.hpp"
#include "charts/panel_grid.hpp"
#include "charts/pie_chart.hpp"
#include "chart_samples.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"

namespace zuna::charts {
namespace {

// Both statics are built on the first call and in this order, so the dictionary is ready when its
// section is read for the texts, and it is destroyed after them.
const ChartTexts& german_texts() {
  static const core::LanguageDictionary dictionary;
  static const ChartTexts texts(core::section(dictionary.lang_deu, "Plotting_vars"),
                                core::LocaleFormat("de_DE.utf-8"));
  return texts;
}

// Words up to the given length, as a user might name a category.
std::string long_name(std::size_t length) {
  // The umlauts take two bytes each in UTF-8, so one round of these words is 71 bytes long and a
  // cut by bytes can fall inside a letter.
  const std::string words = "Beiträge für Hausrat Haftpflicht Rechtsschutz und Berufsunfähigkeit ";
  std::string name;
  while (name.size() < length) name += words;
  // The length counts bytes. Cutting at 6 leaves "Beitr" and half of the ä, which would be invalid
  // UTF-8 for the text drawing.
  name.resize(length);
  while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
  // The loop above has taken off trailing continuation bytes; this drops the lead byte they
  // belonged to. Lengths 6 and 7 both give "Beitr", so the result may be a little shorter than
  // asked for.
  if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  return name;
}

// All pies share one table whose shares add up to 100, so a test can change a single pie and put
// any difference in the layout down to that change.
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
  // The layout with short names is the yardstick for the radius below. It uses the same months,
  // texts and style, so the long name is the one thing that differs.
  const PieLayout plain = pie_layout(four_pies(), months, german_texts(), style);
  for (const std::size_t length : {60u, 80u, 200u}) {
    SCOPED_TRACE(length);
    PieChartEntry entry = four_pies();
    const std::string name = long_name(length);
    entry.tables[3][0].cat = name;
    const PieLayout layout = pie_layout(entry, months, german_texts(), style);
    // One long name may cost the pies at most a quarter of their radius.
    EXPECT_GE(layout.radius_px, 0.75 * plain.radius_px);
    const std::string& drawn = layout.slices[3][0].text;
    // Of the three lengths, 60 and 80 must be drawn in full and 200 must be cut. The bound of 150
    // just separates the two groups.
    if (length > 150) {
      EXPECT_TRUE(drawn.ends_with("…")) << drawn;
      EXPECT_LT(drawn.size(), name.size());
    } else {
      // The text must come back byte for byte, so a line break put in for wrapping would fail
      // here.
      EXPECT_EQ(drawn, name);
    }
  }
}

TEST(PieLayoutTest, APercentageThatDoesNotFitItsSliceStandsBelowTheNameOutside) {
  PieChartEntry entry;
  // The shares add up to 100 and run from a slice with ample room to one of 2.6%, too thin for its
  // own percentage. The two empty tables fill up the four places of the entry.
  entry.tables = {ShareTable{{"Miete", 80.0}, {"Essen", 14.4}, {"Kino", 2.6}, {"Restliche mit <2,5%", 3.0}},
                  ShareTable{{"Lohn", 50.0}, {"Zinsen", 50.0}},
                  {},
                  {}};
  entry.info = {"Torte", 1, "/nowhere.png", {"links", "rechts", "", ""}};
  const PieLayout layout = pie_layout(entry, samples::month_table(3), german_texts(), ChartStyle{});
  const auto& left = layout.slices[0];
  // The lines below index into the slices, so a wrong count has to end the test here.
  ASSERT_EQ(left.size(), 4u);
  EXPECT_FALSE(left[0].percent_outside);
  EXPECT_EQ(left[0].text, "Miete");
  EXPECT_TRUE(left[2].percent_outside);
  // A percentage moved outside becomes a second line of the name, written with the German decimal
  // comma. "Miete" above keeps its bare name because its percentage stays inside the slice.
  EXPECT_EQ(left[2].text, "Kino\n2,6%");
  for (const auto& slice : layout.slices[1]) EXPECT_FALSE(slice.percent_outside) << slice.text;
}

TEST(PieLayoutTest, NamesThatNeedMoreRoomThanTheFigureHasMakeItGrow) {
  PieChartEntry entry = four_pies();
  const PieLayout usual = pie_layout(entry, samples::month_table(3), german_texts(), ChartStyle{});
  EXPECT_DOUBLE_EQ(usual.width_in, 18.0);
  EXPECT_DOUBLE_EQ(usual.height_in, 15.0);

  ShareTable crowded;
  // 36 equal slices of about 2.8% each put 36 long names around one pie, more than the usual 15
  // inches of height can take.
  for (int i = 0; i < 36; ++i) crowded.push_back({"Kategorie mit Namen Nummer " + std::to_string(i), 100.0 / 36});
  entry.tables[1] = crowded;
  const PieLayout grown = pie_layout(entry, samples::month_table(3), german_texts(), ChartStyle{});
  EXPECT_GT(grown.height_in, 15.0);
  // Growing must leave the pies a usable size: the radius stays at one inch or more, converted to
  // pixels by the style.
  EXPECT_GE(grown.radius_px, ChartStyle{}.inches(1.0));
}

TEST(CategoryNamesTest, AnAxisWritesNoMoreNamesThanItsSlotsHold) {
  const ChartStyle style;
  const Figure figure(15.0, 20.0, style);
  const TextPainter& text = figure.text();
  struct Case {
    const char* what;
    ValueDirection direction;
    std::size_t count;
    std::string name;
    TextStyle label;
    Rect area;
  };
  // Within a case all names are equal, so each written name takes the same room and the spacing
  // check depends on nothing but the count, the style and the area.
  const Case cases[] = {
      {"235 names beside boxes", ValueDirection::Right, 235, "Kategorie", side_category_style(style),
       {300, 100, 1100, 1800}},
      {"22 long names beside boxes", ValueDirection::Right, 22, long_name(200), side_category_style(style),
       {300, 100, 1100, 1200}},
      {"18 long names under bars", ValueDirection::Up, 18, long_name(80), upright_category_style(style),
       {150, 100, 1100, 600}},
      {"120 month names", ValueDirection::Up, 120, "Jan\n2015", Axes(ValueDirection::Up, 1, style).tick_style(),
       {150, 100, 1100, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Axes axes(c.direction, c.count, style);
    axes.set_category_labels(std::vector<std::string>(c.count, c.name), c.label, 4.0);
    axes.set_area(c.area);
    const std::vector<std::string> fitted = axes.fitted_category_labels(text);
    // The result keeps one entry per category, and an empty string marks a slot whose name is left
    // out. Positions in the list therefore still match the slots.
    ASSERT_EQ(fitted.size(), c.count);
    std::size_t written = 0;
    // The first slot where the next name may stand without running into the previous one.
    std::size_t next = 0;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      if (fitted[i].empty()) continue;
      ++written;
      EXPECT_GE(i, next) << "names closer than the room they take";
      // Names take up room along the category axis: their width when bars go up and categories run
      // sideways, their height when bars go right and categories are stacked.
      const double extent = c.direction == ValueDirection::Up ? text.width(fitted[i], c.label)
                                                              : text.height(fitted[i], c.label);
      // The extent is rounded up to whole slots, with 5% of a slot forgiven. A 50 px name on 20 px
      // slots gives ceil(2.45) = 3, so the next name may stand three slots on; 20.5 px still
      // counts as one slot.
      next = i + static_cast<std::size_t>(std::ceil(extent / axes.slot_px() - 0.05));
    }
    // Without this, an axis that dropped all its names would pass the spacing check.
    EXPECT_GT(written, 0u);
  }
}

TEST(BarLabelsTest, LabelsBeyondThePanelGetRoomAboveAndBelowItAndCutBarsKeepTheirLabels) {
  const ChartStyle style;
  const Figure figure(15.0, 13.0, style);
  const TextPainter& text = figure.text();
  const ChartTexts& texts = german_texts();
  // Against the limits of -500 to 500 set below, the first and last bars are cut at the panel's
  // edge, one at each end, while the middle two fit.
  const std::vector<double> values{25000.0, 480.0, -120.0, -9000.0};
  std::vector<Bar> bars;
  for (const double value : values) bars.push_back({value, Colour::from_hex(0x006400), texts.value_label(value)});
  const BarPanel panel(bars, style);

  Axes axes(ValueDirection::Up, values.size(), style);
  axes.set_value_limits({-500.0, 500.0});
  const Rect body{100.0, 100.0, 1300.0, 1100.0};
  // Lays the panel out again from the current margins of the axes. It captures the axes by
  // reference, so each call sees the room reserved so far.
  const auto fit = [&] { axes.set_area(grid_areas(body, 1, 1, {axes.margins(text)}, {})[0]); };
  // The axes need an area before label room can be worked out; the same step is then handed over
  // so that the layout can be repeated.
  fit();
  reserve_label_room({{&axes, &panel}}, text, fit);

  // The first bar ends at the upper edge, so its label needs its full reach above the panel. Half
  // a pixel is allowed for rounding.
  EXPECT_GE(axes.reserved_top(), panel.label_reach(text, bars[0]) - 0.5) << "the cut bar's label above the panel";
  EXPECT_GE(axes.reserved_bottom(), panel.label_reach(text, bars[3]) - 0.5);
  // Measured again on the final layout, what still sticks out must fit into the reserved strips.
  const LabelOverhang left = panel.overhang(text, axes);
  EXPECT_LE(left.top, axes.reserved_top() + 0.5);
  EXPECT_LE(left.bottom, axes.reserved_bottom() + 0.5);
  EXPECT_GE(axes.area().top() - axes.reserved_top(), body.top() - 1e-6) << "labels stay below the title";
}

}  // namespace
}  // namespace zuna::charts
