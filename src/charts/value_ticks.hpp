#pragma once

#include <vector>

#include "charts/axes.hpp"
#include "charts/axis_instruction.hpp"
#include "charts/chart_texts.hpp"

namespace zuna::charts {

// How many tick intervals an axis of this length holds with labels at least min_spacing_px
// apart (2 to 10).
int tick_intervals(double length_px, double min_spacing_px);

// Whole-number ticks within the limits, labelled as currency without decimals.
std::vector<Tick> currency_ticks(const AxisLimits& limits, int max_intervals,
                                 const ChartTexts& texts);

}  // namespace zuna::charts
