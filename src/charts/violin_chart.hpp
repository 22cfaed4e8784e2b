#pragma once

#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"

namespace zuna::charts {

// One horizontal violin per category (kernel density, all of the same greatest thickness,
// spanning the category's amounts), every booking a black dot over it in a non-overlapping
// swarm. Returns the amount-axis limits used.
AxisLimits draw_violin_chart(const BookingChartEntry& entry,
                             const AxisInstruction<AxisLimits>& axis, const MonthTable& months,
                             const ChartTexts& texts, const ChartStyle& style);

}  // namespace zuna::charts
