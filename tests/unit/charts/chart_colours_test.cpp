#include "charts/chart_colours.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace zuna::charts {
namespace {

void expect_colour(const Colour& actual, double r, double g, double b) {
  EXPECT_NEAR(actual.red, r, 1e-9);
  EXPECT_NEAR(actual.green, g, 1e-9);
  EXPECT_NEAR(actual.blue, b, 1e-9);
}

TEST(ChartColoursTest, BreakdownSchemesAreReadFromTheDarkEndAtSteps50To350Of256) {
  const std::vector<Colour> blues = breakdown_colours(SequentialScheme::Blue);
  ASSERT_EQ(blues.size(), 13u);
  // Step 50 lies at 1 - 50/255 of the light-to-dark ramp: between its 7th (#2171B5) and
  // 8th (#08519C) colour.
  expect_colour(blues[0], 0.08712033833141097, 0.38900422914263744, 0.6675124951941561);
  // Steps 275 to 350 lie beyond the scale and take its lightest colour.
  const Colour lightest = Colour::from_hex(0xF7FBFF);
  for (std::size_t i = 9; i < blues.size(); ++i) {
    SCOPED_TRACE(i);
    expect_colour(blues[i], lightest.red, lightest.green, lightest.blue);
  }
  EXPECT_NE(blues[8], lightest);  // step 250 is still inside
}

TEST(ChartColoursTest, EverySchemeGetsLighterStepByStep) {
  for (SequentialScheme scheme :
       {SequentialScheme::Blue, SequentialScheme::Orange, SequentialScheme::Green,
        SequentialScheme::Red, SequentialScheme::Purple}) {
    SCOPED_TRACE(static_cast<int>(scheme));
    const std::vector<Colour> colours = breakdown_colours(scheme);
    for (std::size_t i = 1; i < 9; ++i) {
      EXPECT_GT(colours[i].luminance(), colours[i - 1].luminance()) << "step " << 50 + 25 * i;
    }
    EXPECT_EQ(scheme_colour_from_dark(scheme, 0), scheme_colour_from_dark(scheme, -10));
    EXPECT_EQ(scheme_colour_from_dark(scheme, 255), scheme_colour_from_dark(scheme, 350));
  }
}

TEST(ChartColoursTest, RainbowSpreadsBarsEvenlyAndLeavesOutBothEnds) {
  const double half_root = std::sqrt(0.5);
  // One bar sits in the middle of the scale.
  const auto one = rainbow_colours(1);
  ASSERT_EQ(one.size(), 1u);
  expect_colour(one[0], 0.5, 1.0, half_root);
  // Three bars at a quarter, a half and three quarters.
  const auto three = rainbow_colours(3);
  ASSERT_EQ(three.size(), 3u);
  expect_colour(three[0], 0.0, half_root, std::cos(std::numbers::pi / 8.0));
  expect_colour(three[2], 1.0, half_root, std::cos(3.0 * std::numbers::pi / 8.0));
  for (std::size_t n : {1u, 2u, 18u}) {
    for (const Colour& colour : rainbow_colours(n)) {
      EXPECT_NE(colour, rainbow_at(0.0));
      EXPECT_NE(colour, rainbow_at(1.0));
    }
  }
  EXPECT_TRUE(rainbow_colours(0).empty());
  // The scale runs from violet to red.
  expect_colour(rainbow_at(0.0), 0.5, 0.0, 1.0);
  expect_colour(rainbow_at(1.0), 1.0, 0.0, 0.0);
}

}  // namespace
}  // namespace zuna::charts
