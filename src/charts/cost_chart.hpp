#pragma once

#include <vector>

#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"

namespace zuna::charts {

// The cost chart: period sums above, monthly averages below, one rainbow-coloured bar per row
// on a shared category axis. Returns the limits of both value axes.
CostAxisLimits draw_cost_chart(const CostChartEntry& entry,
                               const AxisInstruction<CostAxisLimits>& axis,
                               const MonthTable& months, const ChartTexts& texts,
                               const ChartStyle& style);

// The value ranges (one per panel) that hold every bar and value label of all parts of a split
// cost chart, so that the parts can be compared.
CostAxisLimits cost_chart_limits(const std::vector<CostChartEntry>& parts, const MonthTable& months,
                                 const ChartTexts& texts, const ChartStyle& style);

}  // namespace zuna::charts
