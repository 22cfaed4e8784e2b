#pragma once

#include <vector>

#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"
#include "charts/colour.hpp"

namespace zuna::charts {

// The month chart: one bar per month (dark green above 0, red otherwise), the average month of
// the whole month table as a dash-dot line with its labels. Returns the value-axis limits used.
AxisLimits draw_month_chart(const MonthChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                            const MonthTable& months, const ChartTexts& texts,
                            const ChartStyle& style);

// The value range that holds every bar, value label and the average of all parts of a split
// month chart, so that the parts can be compared.
AxisLimits month_chart_limits(const std::vector<MonthChartEntry>& parts, const MonthTable& months,
                              const ChartTexts& texts, const ChartStyle& style);

// Dark green for a balance above 0, red otherwise (0 included).
Colour month_bar_colour(double balance);

// Sum of all months over the number of distinct months; 0 without months.
double month_average(const MonthTable& months);

}  // namespace zuna::charts
