#pragma once

#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"

namespace zuna::charts {

// One horizontal box per category: quartiles, median, whiskers at 1.5 interquartile ranges and
// the bookings beyond them as points. Returns the amount-axis limits used.
AxisLimits draw_box_chart(const BookingChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                          const MonthTable& months, const ChartTexts& texts,
                          const ChartStyle& style);

}  // namespace zuna::charts
