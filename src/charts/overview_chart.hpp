#pragma once

#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"

namespace zuna::charts {

// The two-by-two overview: income and top main costs (left, split by a dashed separator) beside
// the aggregates (right); period sums above, monthly averages below, each row on one range.
void draw_overview_chart(const BarTable& left, const BarTable& right, const MonthTable& months,
                         const OverviewChartInfo& info, const ChartTexts& texts,
                         const ChartStyle& style);

}  // namespace zuna::charts
