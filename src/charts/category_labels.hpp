#pragma once

#include "charts/chart_style.hpp"
#include "charts/text_painter.hpp"

namespace zuna::charts {

// Category names under bars, turned by 90° to read upwards; their lines end at the axis and
// names longer than a few words wrap.
TextStyle upright_category_style(const ChartStyle& style);

// Category names beside boxes and violins, lines right-aligned towards the axis.
TextStyle side_category_style(const ChartStyle& style);

}  // namespace zuna::charts
