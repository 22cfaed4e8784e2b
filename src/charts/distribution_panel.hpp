#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "charts/axes.hpp"
#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_texts.hpp"
#include "charts/figure.hpp"
#include "core/transaction_table.hpp"

namespace zuna::charts {

// Categories in the order of their first booking, each with its amounts in booking order;
// bookings without an amount are left out, a missing `cat` counts as the empty category name.
std::vector<CategoryValues> values_by_category(const core::TransactionTable& table);

// The amount range of a box or violin chart: every amount with a small margin; [0, 1] without
// amounts. Given all parts of a split chart, every part shows all its amounts. An amount that
// is not a number throws ChartError.
AxisLimits distribution_limits(const std::vector<CategoryValues>& groups);

struct DistributionLabels {
  std::string title;
  double value_label_pad_pt = 4.0;
  double category_label_pad_pt = 4.0;
};

// Sets up the one panel of a box or violin chart (categories down the left, amounts across,
// the title above the panel), lays it out in the figure and fixes its amount axis by the
// instruction. Returns the limits used.
AxisLimits layout_distribution_panel(Axes& axes, const Figure& figure,
                                     const std::vector<CategoryValues>& groups,
                                     const AxisInstruction<AxisLimits>& axis,
                                     const DistributionLabels& labels, const ChartTexts& texts);

// Half the thickness of a box or violin, in pixels.
double distribution_half_width(const Axes& axes);

struct DistributionFigure {
  double width_in = 0.0;
  double height_in = 0.0;
  DistributionLabels labels;  // the title is the entry's, with the period
};

// Draws the amounts of category `index` of `count` around `centre`, pixels across the panel.
using DrawCategory = std::function<void(cairo_t* context, const Axes& axes, std::size_t index, std::size_t count,
                                        const std::vector<double>& values, double centre)>;

// A whole box or violin chart: the panel, its grid, every category that has amounts, the frame
// and labels; saved as the entry's PNG. Returns the amount limits used.
AxisLimits draw_distribution_chart(const BookingChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                                   const MonthTable& months, const ChartTexts& texts, const ChartStyle& style,
                                   DistributionFigure figure_spec, const DrawCategory& draw_category);

}  // namespace zuna::charts
