/*
 * Checks a Gaussian density estimate against values worked out by hand: its bandwidth, its height
 * at a point, its total area and its behaviour when the samples do not vary.
 */
#include "charts/kernel_density.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace zuna::charts {
namespace {

// Trapezoidal rule: the two ends count half and the inner points in full.
double integral(const KernelDensity& density, double from, double to, int steps) {
  const double width = (to - from) / steps;
  double sum = (density(from) + density(to)) / 2.0;
  for (int i = 1; i < steps; ++i) sum += density(from + i * width);
  return sum * width;
}

TEST(KernelDensityTest, BandwidthIsScottsFactorTimesTheSampleStandardDeviation) {
  // Standard deviation with n - 1: sqrt(2.5); Scott's factor 5^(-1/5).
  EXPECT_NEAR(KernelDensity({3, 1, 5, 2, 4}).bandwidth(), 1.145977269496164, 1e-12);
  // 32 is 2 to the fifth, so its power of -1/5 is exactly one half.
  EXPECT_NEAR(scott_factor(32), 0.5, 1e-15);
}

TEST(KernelDensityTest, DensityIsTheMeanOfGaussianKernels) {
  // Two samples 0 and 2: bandwidth sqrt(2) * 2^(-1/5); at 1 both kernels are one unit away.
  const KernelDensity density({0.0, 2.0});
  EXPECT_NEAR(density.bandwidth(), 1.2311444133449163, 1e-12);
  EXPECT_NEAR(density(1.0), 0.23299001857548163, 1e-12);
  // The samples lie evenly about 1, so points four units to either side must have equal density.
  EXPECT_NEAR(density(-3.0), density(5.0), 1e-15);
}

TEST(KernelDensityTest, DensityIntegratesToOneForSkewedBookings) {
  const std::vector<double> samples{-12.5, -8.0, -7.99, -45.0, -3.2, -310.0, -15.0, -15.0, -9.9};
  const KernelDensity density(samples);
  // Twelve bandwidths beyond the outermost samples, the kernels' remaining tails are far below the
  // tolerance.
  const double reach = 12.0 * density.bandwidth();
  EXPECT_NEAR(integral(density, -310.0 - reach, -3.2 + reach, 20000), 1.0, 1e-6);
}

TEST(KernelDensityTest, SamplesWithoutSpreadAreDegenerate) {
  const KernelDensity one({42.0});
  EXPECT_TRUE(one.is_degenerate());
  // A degenerate density gives zero even at the sample itself, so callers should ask is_degenerate
  // first.
  EXPECT_EQ(one(42.0), 0.0);
  EXPECT_TRUE(KernelDensity({-900.0, -900.0, -900.0}).is_degenerate());
  EXPECT_FALSE(KernelDensity({-900.0, -899.0}).is_degenerate());
  // No samples at all is an error, unlike samples without spread.
  EXPECT_THROW(KernelDensity({}), std::invalid_argument);
}

}  // namespace
}  // namespace zuna::charts
