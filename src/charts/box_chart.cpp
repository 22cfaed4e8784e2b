/*
 * Draws one horizontal box with whiskers and outliers for each set of values it is handed.
 * draw_distribution_chart receives the chart's sizes and a callback; the callback turns the values
 * into BoxStatistics and passes them to draw_box, which maps them to x pixels while the category's
 * centre gives y.
 */
#include "charts/box_chart.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/axes.hpp"
#include "charts/box_statistics.hpp"
#include "charts/chart_colours.hpp"
#include "charts/distribution_panel.hpp"
#include "charts/figure.hpp"

namespace zuna::charts {

namespace {

constexpr double WIDTH_IN = 15.0;
constexpr double HEIGHT_IN = 20.0;
constexpr double VALUE_LABEL_PAD_PT = 10.0;
constexpr double CATEGORY_LABEL_PAD_PT = 6.0;
constexpr double OUTLINE_PT = 1.1;
constexpr double MEDIAN_PT = 2.0;
constexpr double OUTLIER_PT = 3.2;
constexpr double BOX_SHARE = 0.85;  // of the thickness a violin would take

// The order of painting matters: whiskers first, then the filled box, then the median, which the
// fill would otherwise cover.
void draw_box(cairo_t* context, const Axes& axes, const BoxStatistics& box, double centre,
              const Colour& colour, const ChartStyle& style) {
  const double half = BOX_SHARE * distribution_half_width(axes);
  const double q1 = axes.value_px(box.q1);
  const double q3 = axes.value_px(box.q3);
  const double low = axes.value_px(box.whisker_low);
  const double high = axes.value_px(box.whisker_high);

  cairo_set_line_width(context, style.px(OUTLINE_PT));
  set_colour(context, style.outline);
  // The whisker line is drawn in two pieces that stop at the quartiles; the end caps are half as
  // tall as the box.
  cairo_move_to(context, low, centre);
  cairo_line_to(context, q1, centre);
  cairo_move_to(context, q3, centre);
  cairo_line_to(context, high, centre);
  for (double end : {low, high}) {
    cairo_move_to(context, end, centre - half / 2.0);
    cairo_line_to(context, end, centre + half / 2.0);
  }
  cairo_stroke(context);

  cairo_rectangle(context, std::min(q1, q3), centre - half, std::fabs(q3 - q1), 2.0 * half);
  set_colour(context, colour);
  // Keeps the rectangle as the current path, so that the stroke below can outline it; a plain fill
  // would clear it.
  cairo_fill_preserve(context);
  set_colour(context, style.outline);
  cairo_stroke(context);

  const double median = axes.value_px(box.median);
  cairo_set_line_width(context, style.px(MEDIAN_PT));
  cairo_move_to(context, median, centre - half);
  cairo_line_to(context, median, centre + half);
  cairo_stroke(context);

  const double size = style.px(OUTLIER_PT);
  // Each outlier becomes a closed diamond reaching `size` pixels from its centre. They gather in
  // one path and are filled together in the outline colour still set from the box.
  for (double outlier : box.outliers) {
    const double x = axes.value_px(outlier);
    cairo_move_to(context, x - size, centre);
    cairo_line_to(context, x, centre - size);
    cairo_line_to(context, x + size, centre);
    cairo_line_to(context, x, centre + size);
    cairo_close_path(context);
  }
  cairo_fill(context);
}

}  // namespace

AxisLimits draw_box_chart(const BookingChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                          const MonthTable& months, const ChartTexts& texts,
                          const ChartStyle& style) {
  // box_statistics throws for an empty list, so the callback needs at least one value. It sorts
  // its own copy, which leaves the caller's order alone.
  return draw_distribution_chart(
      entry, axis, months, texts, style, {WIDTH_IN, HEIGHT_IN, {"", VALUE_LABEL_PAD_PT, CATEGORY_LABEL_PAD_PT}},
      [&](cairo_t* context, const Axes& axes, std::size_t index, std::size_t, const std::vector<double>& values,
          double centre) { draw_box(context, axes, box_statistics(values), centre, cycle_colour(index), style); });
}

}  // namespace zuna::charts
