/*
 * Checks the two rules behind the month chart: how the average is taken over months and which
 * colour a bar gets from its sign. The rows are built by a helper that dates each on the first of
 * its month.
 */
#include "charts/month_chart.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace zuna::charts {
namespace {

using namespace std::chrono;

MonthRow month(year_month ym, double val) { return {sys_days(ym / 1), val}; }

TEST(MonthChartTest, AverageIsTheSumOverTheNumberOfDistinctMonths) {
  EXPECT_DOUBLE_EQ(month_average({month(2023y / May, -12.5)}), -12.5);
  // (100 - 40 + 0) / 3 = 20: a month with a zero balance still counts in the divisor.
  EXPECT_DOUBLE_EQ(month_average({month(2023y / May, 100.0), month(2023y / June, -40.0),
                                  month(2023y / July, 0.0)}),
                   20.0);
  // Two rows of one month count as one month.
  EXPECT_DOUBLE_EQ(
      month_average({month(2023y / May, 30.0), month(2023y / May, 30.0), month(2023y / June, 0.0)}),
      30.0);
  // An empty table gives zero instead of dividing by a count of zero.
  EXPECT_DOUBLE_EQ(month_average({}), 0.0);
}

TEST(MonthChartTest, BarsAreDarkGreenAboveZeroAndRedFromZeroDown) {
  const Colour dark_green = Colour::from_hex(0x006400);
  const Colour red = Colour::from_hex(0xFF0000);
  EXPECT_EQ(month_bar_colour(0.01), dark_green);
  EXPECT_EQ(month_bar_colour(2500.0), dark_green);
  EXPECT_EQ(month_bar_colour(0.0), red);
  // Negative zero compares equal to zero, so it must not get a colour of its own.
  EXPECT_EQ(month_bar_colour(-0.0), red);
  EXPECT_EQ(month_bar_colour(-12.5), red);
}

}  // namespace
}  // namespace zuna::charts
