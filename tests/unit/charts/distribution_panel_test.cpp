/*
 * Checks how bookings are collected into one group of amounts per category and how the axis limits
 * follow from those groups. Small helpers build bookings with missing fields and print groups
 * readably when a comparison fails.
 */
#include "charts/distribution_panel.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "charts/chart_error.hpp"

namespace zuna::charts {

// The test library finds this printer through the namespace of its argument, so it must stay
// outside the unnamed namespace below.
void PrintTo(const CategoryValues& group, std::ostream* out) {
  *out << '"' << group.cat << "\" {";
  for (const double value : group.values) *out << ' ' << value;
  *out << " }";
}

namespace {

core::Booking booking(std::optional<std::string> cat, std::optional<double> val) {
  core::Booking row;
  row.cat = std::move(cat);
  row.val = val;
  return row;
}

// Enough categories that the groups' own storage moves while they are collected.
TEST(DistributionPanelTest, AmountsAreGroupedByCategoryInBookingOrder) {
  core::TransactionTable table = {booking("Miete", -900), booking(std::nullopt, -5), booking("Lohn", 3000),
                                  booking("Miete", -950), booking("Gebühren", std::nullopt), booking("", -7)};
  // Groups stand in order of first appearance. A missing category and an empty one share a group,
  // and a booking without an amount still opens its group.
  std::vector<CategoryValues> expected = {
      {"Miete", {-900, -950}}, {"", {-5, -7}}, {"Lohn", {3000}}, {"Gebühren", {}}};
  for (int i = 0; i < 40; ++i) {
    const std::string cat = "Kategorie mit einem langen Namen " + std::to_string(i);
    table.push_back(booking(cat, i));
    table.push_back(booking("Miete", -1000 - i));
    expected.push_back({cat, {static_cast<double>(i)}});
    // Reached by index, because the push_back above may move the vector's elements and leave a
    // kept reference dangling.
    expected[0].values.push_back(-1000 - i);
  }
  EXPECT_EQ(values_by_category(table), expected);
}

TEST(DistributionPanelTest, LimitsHoldEveryAmountAndRefuseOneThatIsNoNumber) {
  // The empty group must neither fail nor affect the limits.
  const AxisLimits limits = distribution_limits({{"a", {-100, 20}}, {"b", {}}, {"c", {300}}});
  EXPECT_LT(limits.low, -100);
  EXPECT_GT(limits.high, 300);
  for (const double wrong : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(distribution_limits({{"a", {1}}, {"Miete", {-900, wrong}}}), ChartError);
  }
}

}  // namespace
}  // namespace zuna::charts
