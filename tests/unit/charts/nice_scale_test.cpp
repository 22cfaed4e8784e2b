/*
 * Checks how a value range is widened to round limits with a round step, and which ticks then fall
 * inside given limits. A table of ranges covers reversed ends, zero width, fractions and the
 * whole-number rule; separate tests cover refused input and ticks whose limits are not multiples
 * of the step.
 */
#include "charts/nice_scale.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuna::charts {
namespace {

// The first four fields are the input and the rest the result. max_intervals is an upper bound on
// the steps between the limits, and whole_steps rules out fractional steps.
struct ScaleCase {
  double low;
  double high;
  int max_intervals;
  bool whole_steps;
  double expected_low;
  double expected_high;
  double expected_step;
};

TEST(NiceScaleTest, TheSmallestRoundStepCoversTheRangeWithinTheIntervalBudget) {
  // For 0 to 14 in at most 6 intervals, a step of 2 would need 7, so 2.5 is taken and the top
  // moves to 15. With whole steps 2.5 is ruled out and 5 follows, while 25 stays allowed because
  // it is whole.
  const ScaleCase cases[] = {
      {0.0, 100.0, 8, false, 0.0, 100.0, 20.0},
      {100.0, 0.0, 8, false, 0.0, 100.0, 20.0},  // ends given the wrong way round
      {12.0, 97.0, 5, false, 0.0, 100.0, 20.0},
      {-1234.0, 5678.0, 8, true, -2000.0, 6000.0, 1000.0},
      {0.0, 10800.0, 8, true, 0.0, 12000.0, 2000.0},
      {-7.5, 7.5, 6, false, -7.5, 7.5, 2.5},
      {-7.5, 7.5, 6, true, -10.0, 10.0, 5.0},  // 2.5 would cut tick labels to 2 and 7
      {0.0, 14.0, 6, false, 0.0, 15.0, 2.5},
      {0.0, 14.0, 6, true, 0.0, 15.0, 5.0},
      {0.0, 0.37, 8, false, 0.0, 0.4, 0.05},
      {0.0, 0.37, 8, true, 0.0, 1.0, 1.0},  // currency ticks never go below one unit
      {-0.3, 0.45, 10, false, -0.3, 0.5, 0.1},
      {3.0, 3.0, 8, true, 2.0, 4.0, 1.0},  // no width: one unit either side
      {0.0, 250.0, 10, true, 0.0, 250.0, 25.0},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high) + " in " +
                 std::to_string(c.max_intervals) + (c.whole_steps ? " whole" : ""));
    const NiceScale scale = nice_scale(c.low, c.high, c.max_intervals, c.whole_steps);
    EXPECT_DOUBLE_EQ(scale.step, c.expected_step);
    // The limits are multiples of steps such as 0.1 and carry rounding errors; a fixed tolerance
    // also works where zero is expected.
    EXPECT_NEAR(scale.limits.low, c.expected_low, 1e-12);
    EXPECT_NEAR(scale.limits.high, c.expected_high, 1e-12);
  }
}

TEST(NiceScaleTest, NonFiniteRangesAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Either end alone is enough to refuse the range.
  EXPECT_THROW(nice_scale(nan, 1.0, 8, true), std::invalid_argument);
  EXPECT_THROW(nice_scale(0.0, inf, 8, true), std::invalid_argument);
}

TEST(NiceScaleTest, TicksAreTheStepMultiplesInsideTheLimitsEndsIncluded) {
  // The limits are not multiples of 5, so the ticks start at the first multiple inside, -5, and
  // not at -7.5.
  EXPECT_EQ(ticks_within({-7.5, 7.5}, 5.0), (std::vector<double>{-5.0, 0.0, 5.0}));
  EXPECT_EQ(ticks_within({-2000.0, 6000.0}, 2000.0),
            (std::vector<double>{-2000.0, 0.0, 2000.0, 4000.0, 6000.0}));
  // 0.3 / 0.1 is 2.9999999999999996 in binary; the end still counts.
  const std::vector<double> tenths = ticks_within({0.0, 0.3}, 0.1);
  // Stops the test before back() could be called on an empty list.
  ASSERT_EQ(tenths.size(), 4u);
  EXPECT_NEAR(tenths.back(), 0.3, 1e-12);
  // No multiple of 1 lies between 0.2 and 0.8, and an empty list is a valid answer.
  EXPECT_TRUE(ticks_within({0.2, 0.8}, 1.0).empty());
}

}  // namespace
}  // namespace zuna::charts
