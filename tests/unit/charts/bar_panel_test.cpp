/*
 * Checks that value labels reaching past the panel get room reserved above and below it. Four bars
 * are laid out on an axis far too short for two of them, the label room is reserved, and the
 * remaining overhang is compared with that room.
 */
#include "charts/bar_panel.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "chart_test_texts.hpp"
#include "charts/axes.hpp"
#include "charts/figure.hpp"
#include "charts/panel_grid.hpp"

namespace zuna::charts {
namespace {

using chart_tests::german_texts;

TEST(BarLabelsTest, LabelsBeyondThePanelGetRoomAboveAndBelowItAndCutBarsKeepTheirLabels) {
  const ChartStyle style;
  const Figure figure(15.0, 13.0, style);
  const TextPainter& text = figure.text();
  const ChartTexts& texts = german_texts();
  // Against limits of -500 to 500 the first and last bar are cut off, one at each end; the checks
  // below pick them as bars[0] and bars[3].
  const std::vector<double> values{25000.0, 480.0, -120.0, -9000.0};
  std::vector<Bar> bars;
  for (const double value : values) bars.push_back({value, Colour::from_hex(0x006400), texts.value_label(value)});
  const BarPanel panel(bars, style);

  Axes axes(ValueDirection::Up, values.size(), style);
  axes.set_value_limits({-500.0, 500.0});
  const Rect body{100.0, 100.0, 1300.0, 1100.0};
  // Recomputes the panel's area from the current margins. It is run once to give the axes an area,
  // then handed on so that the layout can be repeated.
  const auto fit = [&] { axes.set_area(grid_areas(body, 1, 1, {axes.margins(text)}, {})[0]); };
  fit();
  reserve_label_room({{&axes, &panel}}, text, fit);

  EXPECT_GE(axes.reserved_top(), panel.label_reach(text, bars[0]) - 0.5) << "the cut bar's label above the panel";
  EXPECT_GE(axes.reserved_bottom(), panel.label_reach(text, bars[3]) - 0.5);
  const LabelOverhang left = panel.overhang(text, axes);
  EXPECT_LE(left.top, axes.reserved_top() + 0.5);
  EXPECT_LE(left.bottom, axes.reserved_bottom() + 0.5);
  EXPECT_GE(axes.area().top() - axes.reserved_top(), body.top() - 1e-6) << "labels stay below the title";
}

}  // namespace
}  // namespace zuna::charts
