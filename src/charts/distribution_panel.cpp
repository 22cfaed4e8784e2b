/*
 * Groups bookings by category, derives the amount range and draws the frame shared by charts that
 * show one distribution per category. The drawing function checks the amounts, lays out the panel
 * and then calls back once for each category that has amounts, leaving the shape itself to the
 * caller. Layout runs twice, because the tick labels depend on the panel's length and in turn
 * change its margins.
 */
#include "charts/distribution_panel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "charts/category_labels.hpp"
#include "charts/chart_error.hpp"
#include "charts/panel_grid.hpp"
#include "charts/value_ticks.hpp"

namespace zuna::charts {

namespace {

constexpr double TITLE_PT = 18.0;
constexpr double TITLE_PAD_PT = 25.0;
constexpr double CATEGORY_TICK_PAD_PT = 4.5;
constexpr double RANGE_MARGIN = 0.04;  // of the amount range, on both sides
constexpr double TICK_SPACING_PT = 80.0;
constexpr double THICKNESS = 0.8;  // of a slot

// Infinite amounts are refused as well as NaN, since either would spoil the range. A category
// without amounts passes.
void check_amounts(const std::vector<CategoryValues>& groups) {
  for (const CategoryValues& group : groups) {
    if (!std::all_of(group.values.begin(), group.values.end(), [](double value) { return std::isfinite(value); })) {
      throw ChartError("the amount of a booking of \"" + group.cat + "\" is not a number");
    }
  }
}

}  // namespace

AxisLimits distribution_limits(const std::vector<CategoryValues>& groups) {
  check_amounts(groups);
  // Starting from an inverted range lets the first amount set both ends; if low still exceeds high
  // at the end, there was no amount.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const CategoryValues& group : groups) {
    for (double value : group.values) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  if (low > high) return {0.0, 1.0};
  // Amounts from 10 to 110 get a margin of 4 and the range 6 to 114. If all amounts equal 50, the
  // margin of 1 gives 49 to 51, so the range never collapses to zero width.
  const double margin = high > low ? RANGE_MARGIN * (high - low) : 1.0;
  return {low - margin, high + margin};
}

std::vector<CategoryValues> values_by_category(const core::TransactionTable& table) {
  std::vector<CategoryValues> groups;
  // Keys view the table's own texts, which stay put while the groups grow.
  std::unordered_map<std::string_view, std::size_t> index;
  for (const core::Booking& booking : table) {
    const std::string_view cat = booking.cat ? std::string_view(*booking.cat) : std::string_view();
    // The candidate index is the position the new group takes in the push_back that follows, so
    // index and groups stay in step.
    const auto [found, added] = index.try_emplace(cat, groups.size());
    if (added) groups.push_back({std::string(cat), {}});
    // Comes after the group is created, so a category whose bookings all lack an amount still
    // keeps its empty row.
    if (booking.val) groups[found->second].values.push_back(*booking.val);
  }
  return groups;
}

AxisLimits layout_distribution_panel(Axes& axes, const Figure& figure,
                                     const std::vector<CategoryValues>& groups,
                                     const AxisInstruction<AxisLimits>& axis,
                                     const DistributionLabels& labels, const ChartTexts& texts) {
  const ChartStyle& style = figure.style();
  const TextPainter& text = figure.text();
  std::vector<std::string> names;
  for (const CategoryValues& group : groups) names.push_back(group.cat);
  axes.set_category_labels(std::move(names), side_category_style(style),
                           style.px(CATEGORY_TICK_PAD_PT));
  axes.set_category_axis_label(texts.category_axis_label(), style.px(labels.category_label_pad_pt));
  axes.set_value_axis_label(texts.text("box_violplot_xaxis", 0),
                            style.px(labels.value_label_pad_pt));
  axes.set_title(labels.title, figure.title_style(TITLE_PT), style.px(TITLE_PAD_PT));

  const Rect area = figure.content_area();
  const auto fit = [&] { axes.set_area(grid_areas(area, 1, 1, {axes.margins(text)}, {})[0]); };
  const auto intervals = [&] {
    return tick_intervals(axes.value_length(), style.px(TICK_SPACING_PT));
  };
  // A first layout without value ticks, needed because the number of tick intervals is computed
  // from the panel's length.
  fit();
  // With given limits the amounts are not looked at here, so distribution_limits() does not check
  // them either.
  const AxisLimits limits = axis.is_setval() ? *axis.limits() : distribution_limits(groups);
  axes.set_value_limits(limits);
  axes.set_value_ticks(currency_ticks(limits, intervals(), texts));
  fit();
  return limits;
}

// A slot of 50 pixels gives a thickness of 40 and so a half width of 20.
double distribution_half_width(const Axes& axes) { return THICKNESS * axes.slot_px() / 2.0; }

AxisLimits draw_distribution_chart(const BookingChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                                   const MonthTable& months, const ChartTexts& texts, const ChartStyle& style,
                                   DistributionFigure figure_spec, const DrawCategory& draw_category) {
  const std::vector<CategoryValues>& groups = entry.table;
  // Checked up front because limits set by the instruction bypass the check in
  // distribution_limits().
  check_amounts(groups);
  Figure figure(figure_spec.width_in, figure_spec.height_in, style);
  Axes axes(ValueDirection::Right, groups.size(), style);
  // The spec was passed by value, so filling in the title does not touch the caller's copy.
  figure_spec.labels.title = texts.title_with_period(entry.title, months);
  const AxisLimits limits = layout_distribution_panel(axes, figure, groups, axis, figure_spec.labels, texts);

  axes.draw_grid(figure);
  cairo_t* context = figure.context();
  axes.clip(context);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Skips only the drawing: the category keeps its slot and label, and the callback can rely on
    // at least one value.
    if (groups[i].values.empty()) continue;
    draw_category(context, axes, i, groups.size(), groups[i].values, axes.category_px(static_cast<double>(i)));
  }
  // Ends the clipping before the frame and labels, which reach beyond the panel's area.
  cairo_restore(context);
  axes.draw_frame_and_labels(figure);
  figure.save_png(entry.png_path);
  return limits;
}

}  // namespace zuna::charts
