#include "dashboard/chart_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zuna::dashboard {
namespace {

TEST(AmountTickStep, KeepsTheTemplateStepForSmallRangesAndWidensItForLargeOnes) {
  struct StepCase {
    double low;
    double high;
    double step;
  };
  const StepCase cases[] = {
      {0.0, 0.0, 500.0},          {-1200.0, 3000.0, 500.0},   {0.0, 5000.0, 500.0},
      {0.0, 5001.0, 1000.0},      {-4000.0, 6000.0, 1000.0},  {-30000.0, 12000.0, 5000.0},
      {-2'500'000.0, 0.0, 500'000.0}, {0.0, 99'000'000.0, 10'000'000.0}, {0.0, NAN, 500.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
    const double step = amount_tick_step(c.low, c.high);
    EXPECT_DOUBLE_EQ(step, c.step);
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
  EXPECT_EQ(figure["layout"]["yaxis"]["dtick"], 20'000.0);
  EXPECT_EQ(layout_template["yaxis"]["dtick"], 500) << "the template stays as it is";
}

}  // namespace
}  // namespace zuna::dashboard
