#pragma once

#include <vector>

#include "charts/axis_instruction.hpp"

namespace zuna::charts {

// Tick spacing for a value axis: steps of 1, 2, 2.5 or 5 times a power of ten, the smallest one
// that covers the range in at most max_intervals steps. Currency axes ask for whole steps (at
// least 1, never 2.5 below 10), so that the whole-number tick labels are exact.
struct NiceScale {
  AxisLimits limits;  // the range widened outwards to whole steps
  double step = 1.0;
};

// A range of zero width is widened by one unit on both sides; non-finite ends throw
// std::invalid_argument.
NiceScale nice_scale(double low, double high, int max_intervals, bool whole_steps);

// The multiples of step that lie within limits (ends included), ascending.
std::vector<double> ticks_within(const AxisLimits& limits, double step);

}  // namespace zuna::charts
