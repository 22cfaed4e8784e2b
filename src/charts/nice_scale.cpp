/*
 * Chooses round tick steps for a value range and lists the ticks inside given limits. The search
 * tries steps in ascending order and takes the first that is allowed and covers the range in few
 * enough intervals. Both functions count in whole steps, with a small tolerance against rounding
 * noise.
 */
#include "charts/nice_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace zuna::charts {

namespace {

constexpr std::array<double, 4> MANTISSAS{1.0, 2.0, 2.5, 5.0};
// Absorbs rounding noise such as 0.30000000000000004 / 0.1.
constexpr double EPSILON = 1e-9;

double step_floor(double value, double step) { return std::floor(value / step + EPSILON); }
double step_ceil(double value, double step) { return std::ceil(value / step - EPSILON); }

bool is_allowed(double mantissa, double step, bool whole_steps) {
  if (!whole_steps) return true;
  if (step < 1.0 - EPSILON) return false;
  return mantissa != 2.5 || step >= 10.0;
}

}  // namespace

NiceScale nice_scale(double low, double high, int max_intervals, bool whole_steps) {
  if (!std::isfinite(low) || !std::isfinite(high)) {
    throw std::invalid_argument("value axis range is not finite");
  }
  if (low > high) std::swap(low, high);
  // A zero width has no usable logarithm below; 7 to 7 becomes 6 to 8.
  if (high - low < EPSILON * std::max(1.0, std::fabs(high))) {
    low -= 1.0;
    high += 1.0;
  }
  max_intervals = std::max(max_intervals, 1);
  const double rough = (high - low) / max_intervals;
  // Starts a decade below the rough step, then climbs. For 0 to 47 in 5 whole steps, rough is 9.4;
  // 1, 2 and 5 need too many intervals, and 10 gives 0 to 50.
  int exponent = static_cast<int>(std::floor(std::log10(rough))) - 1;
  for (;; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (double mantissa : MANTISSAS) {
      const double step = mantissa * power;
      if (!is_allowed(mantissa, step, whole_steps)) continue;
      const double first = step_floor(low, step);
      const double last = step_ceil(high, step);
      if (last - first <= max_intervals) return {{first * step, last * step}, step};
    }
  }
}

std::vector<double> ticks_within(const AxisLimits& limits, double step) {
  std::vector<double> ticks;
  if (!(step > 0.0) || !std::isfinite(limits.low) || !std::isfinite(limits.high)) return ticks;
  const double first = step_ceil(limits.low, step);
  const double last = step_floor(limits.high, step);
  // Multiplying a counter avoids the error that adding step repeatedly would build up. The zero
  // case turns a negative zero into a plain one.
  for (double i = first; i <= last; i += 1.0) ticks.push_back(i == 0.0 ? 0.0 : i * step);
  return ticks;
}

}  // namespace zuna::charts
