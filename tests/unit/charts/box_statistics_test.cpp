/*
 * Checks quartiles, whiskers and outliers of a box plot against values worked out by hand,
 * including the edges of the outlier rule and very small inputs. Each case goes through
 * box_statistics() once and is compared field by field.
 */
#include "charts/box_statistics.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zuna::charts {
namespace {

// `expected` lists q1, median, q3, lower whisker, upper whisker and then the outliers.
struct BoxCase {
  const char* what;
  std::vector<double> values;
  BoxStatistics expected;
};

TEST(BoxStatisticsTest, QuartilesWhiskersAndOutliersFollowTheOneAndAHalfIqrRule) {
  // Quartiles interpolate between sorted values at (n - 1) times the fraction: for 1, 2, 3, 4 q1
  // lies at 0.75, giving 1.75. With quartiles 0 and 4 the upper fence is 4 + 1.5 * 4 = 10, so 10
  // is inside and 10.01 outside.
  const BoxCase cases[] = {
      {"five evenly spaced values", {5, 1, 4, 2, 3}, {2, 3, 4, 1, 5, {}}},
      {"even count interpolates", {1, 2, 3, 4}, {1.75, 2.5, 3.25, 1, 4, {}}},
      {"one far value is an outlier", {1, 2, 3, 4, 100}, {2, 3, 4, 1, 4, {100}}},
      {"outliers on both sides, whiskers at the last values inside",
       {20, -10, -50, -9, -7, -8, -12.5},
       {-11.25, -9, -7.5, -12.5, -7, {-50, 20}}},
      {"a value exactly on the fence is no outlier", {0, 0, 4, 4, 10}, {0, 4, 4, 0, 10, {}}},
      {"a value just beyond the fence is one", {0, 0, 4, 4, 10.01}, {0, 4, 4, 0, 4, {10.01}}},
      {"one booking", {-42.5}, {-42.5, -42.5, -42.5, -42.5, -42.5, {}}},
      {"two bookings", {10, 20}, {12.5, 15, 17.5, 10, 20, {}}},
      {"equal bookings and one other",
       {-900, -900, -900, -900, -850},
       {-900, -900, -900, -900, -900, {-850}}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BoxStatistics box = box_statistics(c.values);
    EXPECT_DOUBLE_EQ(box.q1, c.expected.q1);
    EXPECT_DOUBLE_EQ(box.median, c.expected.median);
    EXPECT_DOUBLE_EQ(box.q3, c.expected.q3);
    EXPECT_DOUBLE_EQ(box.whisker_low, c.expected.whisker_low);
    EXPECT_DOUBLE_EQ(box.whisker_high, c.expected.whisker_high);
    // Compares order as well: outliers are expected ascending, whatever the order of the input.
    EXPECT_EQ(box.outliers, c.expected.outliers);
  }
}

TEST(BoxStatisticsTest, NoValuesHaveNoBox) {
  EXPECT_THROW(box_statistics({}), std::invalid_argument);
}

}  // namespace
}  // namespace zuna::charts
