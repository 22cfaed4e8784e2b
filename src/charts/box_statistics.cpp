/*
 * Computes quartiles, whisker ends and outliers from unordered values. box_statistics sorts its
 * copy once, and the quantiles, whisker searches and outlier list all rely on that order.
 */
#include "charts/box_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zuna::charts {

namespace {

constexpr double WHISKER_REACH = 1.5;

}  // namespace

double quantile_of_sorted(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) throw std::invalid_argument("quantile of no values");
  // For 10, 20, 30, 40 and p = 0.25, h is 0.75, so the result lies three quarters of the way from
  // 10 to 20: 17.5.
  const double h = static_cast<double>(sorted.size() - 1) * std::clamp(p, 0.0, 1.0);
  const auto below = static_cast<std::size_t>(std::floor(h));
  // At p = 1 `below` is already the last index; the min keeps `above` inside the vector.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (h - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

BoxStatistics box_statistics(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("box statistics of no values");
  std::sort(values.begin(), values.end());
  BoxStatistics box;
  box.q1 = quantile_of_sorted(values, 0.25);
  box.median = quantile_of_sorted(values, 0.5);
  box.q3 = quantile_of_sorted(values, 0.75);
  const double reach = WHISKER_REACH * (box.q3 - box.q1);
  const double low_fence = box.q1 - reach;
  const double high_fence = box.q3 + reach;
  // The box itself always lies within the fences, so both whiskers find a value.
  box.whisker_low =
      *std::find_if(values.begin(), values.end(), [&](double v) { return v >= low_fence; });
  box.whisker_high =
      *std::find_if(values.rbegin(), values.rend(), [&](double v) { return v <= high_fence; });
  for (double v : values) {
    // Strict comparisons mirror the whisker tests: a value exactly on a fence can end a whisker
    // and is no outlier.
    if (v < low_fence || v > high_fence) box.outliers.push_back(v);
  }
  return box;
}

}  // namespace zuna::charts
