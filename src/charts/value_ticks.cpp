/*
 * Works out how many tick intervals fit an axis and builds its currency ticks: nice_scale supplies
 * the step, ticks_within the positions inside the limits.
 */
#include "charts/value_ticks.hpp"

#include <algorithm>
#include <cmath>

#include "charts/nice_scale.hpp"

namespace zuna::charts {

namespace {

constexpr int FEWEST_INTERVALS = 2;
constexpr int MOST_INTERVALS = 10;

}  // namespace

int tick_intervals(double length_px, double min_spacing_px) {
  // Written as a negation so that NaN is caught along with zero and negative spacings.
  if (!(min_spacing_px > 0.0)) return MOST_INTERVALS;
  // 500 px at 80 px spacing gives 6; 100 px gives 1, raised to 2. Clamping before the cast keeps
  // huge quotients within int.
  const double fitting = std::floor(length_px / min_spacing_px);
  return static_cast<int>(std::clamp(fitting, static_cast<double>(FEWEST_INTERVALS),
                                     static_cast<double>(MOST_INTERVALS)));
}

std::vector<Tick> currency_ticks(const AxisLimits& limits, int max_intervals,
                                 const ChartTexts& texts) {
  const NiceScale scale = nice_scale(limits.low, limits.high, max_intervals, true);
  std::vector<Tick> ticks;
  for (double value : ticks_within(limits, scale.step)) {
    ticks.push_back({value, texts.currency_tick(value)});
  }
  return ticks;
}

}  // namespace zuna::charts
