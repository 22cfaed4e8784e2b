/*
 * Checks how chart axes choose their ticks. The month chart gets an even step that grows with the
 * range of amounts, and the bar chart's log axis gets a thinned selection of prepared ticks.
 * MAX_AMOUNT_TICKS bounds the density in both cases.
 */
#include "dashboard/chart_figures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zuna::dashboard {
namespace {

TEST(AmountTickStep, KeepsTheTemplateStepForSmallRangesAndWidensItForLargeOnes) {
  struct StepCase {
    double low;
    double high;
    double step;
  };
  // A range of 5000 in steps of 500 gives 10 and keeps the template step; 5001 would exceed that
  // and moves to 1000. From -30000 to 12000 the range is 42000, which 5000 divides into 8.4. A
  // bound that is not a number falls back to 500.
  const StepCase cases[] = {
      {0.0, 0.0, 500.0},          {-1200.0, 3000.0, 500.0},   {0.0, 5000.0, 500.0},
      {0.0, 5001.0, 1000.0},      {-4000.0, 6000.0, 1000.0},  {-30000.0, 12000.0, 5000.0},
      {-2'500'000.0, 0.0, 500'000.0}, {0.0, 99'000'000.0, 10'000'000.0}, {0.0, NAN, 500.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
    const double step = amount_tick_step(c.low, c.high);
    EXPECT_DOUBLE_EQ(step, c.step);
    // Any comparison with NaN is false, so the ratio can be checked for finite ranges only.
    if (std::isfinite(c.high)) {
      EXPECT_LE((c.high - c.low) / step, MAX_AMOUNT_TICKS);
    }
  }
}

TEST(MonthFigure, TickStepFollowsTheMonthsAndTheAverage) {
  SortedData sorted;
  sorted.months = {{std::chrono::sys_days{std::chrono::year{2024} / 1 / 1}, -90'000.0},
                   {std::chrono::sys_days{std::chrono::year{2024} / 2 / 1}, 30'000.0}};
  sorted.month_hovertexts = {"a", "b"};
  const Json layout_template = {{"yaxis", {{"dtick", 500}}}};
  const auto figure = month_figure(sorted, layout_template, -30'000.0, "red", "label");
  // The months span 120,000, so 20,000 gives 6 steps where 10,000 would give 12. The average of
  // -30,000 lies inside and does not widen the range.
  EXPECT_EQ(figure["layout"]["yaxis"]["dtick"], 20'000.0);
  EXPECT_EQ(layout_template["yaxis"]["dtick"], 500) << "the template stays as it is";
}

// The bar chart's log axis: however many decades the amounts span, neighbouring labels keep a
// tenth of the axis apart, and the amounts still get ticks to read them by.
TEST(FitLogTicks, NeighbouringTicksNeverCrowdAndTheAmountsKeepTicks) {
  struct SpanCase {
    std::vector<double> amounts;
    std::size_t least_ticks_inside;
  };
  const SpanCase cases[] = {
      {{40.0}, 1},                     // one bar
      {{12.0, 80.0}, 2},               // within a decade
      {{3.0, 45.0, 900.0}, 3},         // three decades
      {{0.5, 20.0, 7'000.0, 740'000.0}, 4},  // from cents to a house: the fault's case
      {{-5.0, 0.0, 100.0, 2'000.0}, 2},      // nothing drawn for the amounts not above zero
      {{300'000.0, 4'200'000.0}, 2},         // a long-term dataset's sums
  };
  const auto values = barplot_tick_values();
  Json template_axis = {{"tickvals", Json::array()}, {"ticktext", Json::array()}};
  for (const double value : values) {
    template_axis["tickvals"].push_back(value);
    // The text is derived from the value, so the loop below can tell whether values and texts were
    // thinned together.
    template_axis["ticktext"].push_back(std::to_string(value));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amounts.back());
    Json axis = template_axis;
    fit_log_ticks(axis, c.amounts);
    const auto& kept = axis["tickvals"];
    ASSERT_EQ(kept.size(), axis["ticktext"].size());
    double low = 1e300;
    double high = 0.0;
    for (const double amount : c.amounts) {
      // Amounts at or below zero have no logarithm and must not set the span.
      if (amount > 0.0) {
        low = std::min(low, amount);
        high = std::max(high, amount);
      }
    }
    // A single bar would have a span of zero, so one decade is the minimum. From 0.5 to 740,000
    // the span is about 6.17 decades; a tenth of it means neighbours at least a factor of about
    // 4.1 apart.
    const double span = std::max(std::log10(high / low), 1.0);
    std::size_t inside = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const double value = kept[i].get<double>();
      EXPECT_EQ(axis["ticktext"][i], std::to_string(value)) << "each value keeps its own text";
      // Ticks up to a factor of two outside the amounts count too: for the single 40 that is 20 to
      // 80.
      if (value >= low / 2 && value <= high * 2) ++inside;
      if (i > 0) {
        EXPECT_GE(std::log10(value / kept[i - 1].get<double>()), span / MAX_AMOUNT_TICKS - 1e-9);
      }
    }
    EXPECT_GE(inside, c.least_ticks_inside);
  }
}

}  // namespace
}  // namespace zuna::dashboard
