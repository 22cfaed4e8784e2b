#pragma once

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

}  // namespace zuna::charts
