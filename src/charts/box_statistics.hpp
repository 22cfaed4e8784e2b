#pragma once

#include <vector>

namespace zuna::charts {

// What a box of a box chart shows: quartiles (linear interpolation between the sorted values),
// whiskers at the farthest values within 1.5 interquartile ranges of the box, and the values
// beyond them, ascending.
struct BoxStatistics {
  double q1 = 0.0;
  double median = 0.0;
  double q3 = 0.0;
  double whisker_low = 0.0;
  double whisker_high = 0.0;
  std::vector<double> outliers;
};

// Throws std::invalid_argument for no values.
BoxStatistics box_statistics(std::vector<double> values);

// The p-quantile (0 to 1) of ascending values, interpolated linearly.
double quantile_of_sorted(const std::vector<double>& sorted, double p);

}  // namespace zuna::charts
