/*
 * Paints the body of a violin chart, while draw_distribution_chart handles the figure around it
 * and calls back once per category. Values run along x through axes.value_px, and centre is the y
 * of the category's row. Each callback draws the violin first and the dots after it, so the dots
 * stay on top. Both take their room on either side of centre from distribution_half_width.
 */
#include "charts/violin_chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "charts/axes.hpp"
#include "charts/chart_colours.hpp"
#include "charts/distribution_panel.hpp"
#include "charts/dot_stamp.hpp"
#include "charts/dot_swarm.hpp"
#include "charts/figure.hpp"
#include "charts/kernel_density.hpp"

namespace zuna::charts {

namespace {

constexpr double WIDTH_IN = 17.0;
constexpr double HEIGHT_IN = 20.0;
constexpr double VALUE_LABEL_PAD_PT = 4.0;
constexpr double CATEGORY_LABEL_PAD_PT = 10.0;
constexpr double OUTLINE_PT = 1.1;
constexpr double DOT_PT = 6.0;
constexpr int DENSITY_POINTS = 100;

void draw_violin(cairo_t* context, const Axes& axes, const std::vector<double>& values,
                 double centre, const Colour& colour, const ChartStyle& style) {
  const KernelDensity density(values);
  const double half = distribution_half_width(axes);
  // A degenerate density has no curve to sample, so the category becomes a single line across its
  // row at the smallest value.
  if (density.is_degenerate()) {
    const double x = axes.value_px(density.min_sample());
    cairo_move_to(context, x, centre - half);
    cairo_line_to(context, x, centre + half);
  } else {
    std::vector<double> xs;
    std::vector<double> thickness;
    double peak = 0.0;
    const double low = density.min_sample();
    // 100 points include both ends, hence 99 steps: amounts from 0 to 198 are sampled every 2.
    const double step = (density.max_sample() - low) / (DENSITY_POINTS - 1);
    for (int i = 0; i < DENSITY_POINTS; ++i) {
      const double value = low + step * i;
      xs.push_back(axes.value_px(value));
      thickness.push_back(density(value));
      peak = std::max(peak, thickness.back());
    }
    // Each violin is scaled by its own peak: with a peak of 0.02 and a half width of 40 px, a
    // density of 0.01 becomes 20 px. Thickness therefore can't be compared between categories.
    for (double& t : thickness) t = t / peak * half;
    cairo_move_to(context, xs.front(), centre - thickness.front());
    for (std::size_t i = 1; i < xs.size(); ++i) {
      cairo_line_to(context, xs[i], centre - thickness[i]);
    }
    // Returns along the other edge from right to left, so the two edges form one closed outline.
    // The index is tested before it is decremented, which lets an unsigned counter reach 0.
    for (std::size_t i = xs.size(); i-- > 0;) {
      cairo_line_to(context, xs[i], centre + thickness[i]);
    }
    cairo_close_path(context);
    set_colour(context, colour);
    // The path is preserved because the stroke below, shared with the degenerate case, still needs
    // it.
    cairo_fill_preserve(context);
  }
  set_colour(context, style.outline);
  cairo_set_line_width(context, style.px(OUTLINE_PT));
  cairo_stroke(context);
}

void draw_dots(cairo_t* context, const Axes& axes, const std::vector<double>& values, double centre,
               const ChartStyle& style) {
  const double diameter = style.px(DOT_PT);
  std::vector<double> positions;
  for (double value : values) positions.push_back(axes.value_px(value));
  const std::vector<double> offsets =
      swarm_offsets(positions, diameter, distribution_half_width(axes));
  const DotStamp dot(diameter);
  cairo_surface_t* surface = cairo_get_target(context);
  // The dots are stamped on the surface itself, not through the context, so cairo must finish its
  // pending drawing first and be told of the change afterwards.
  cairo_surface_flush(surface);
  // Dots squeezed onto the same pixel look like one; stamping each again only costs time.
  std::unordered_set<std::uint64_t> spots;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double y = centre + offsets[i];
    const auto spot_x = static_cast<std::uint32_t>(std::lround(positions[i]));
    const auto spot_y = static_cast<std::uint32_t>(std::lround(y));
    // The rounded x fills the upper 32 bits and y the lower, so different pixels get different
    // keys. Dots at x 9.8 and 10.2 in the same pixel row share one, and the second is skipped.
    if (!spots.insert(std::uint64_t{spot_x} << 32 | spot_y).second) continue;
    dot.stamp(surface, positions[i], y, axes.area());
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

AxisLimits draw_violin_chart(const BookingChartEntry& entry,
                             const AxisInstruction<AxisLimits>& axis, const MonthTable& months,
                             const ChartTexts& texts, const ChartStyle& style) {
  std::vector<Colour> colours;
  return draw_distribution_chart(
      entry, axis, months, texts, style, {WIDTH_IN, HEIGHT_IN, {"", VALUE_LABEL_PAD_PT, CATEGORY_LABEL_PAD_PT}},
      [&](cairo_t* context, const Axes& axes, std::size_t index, std::size_t count, const std::vector<double>& values,
          double centre) {
        // The number of categories is first known inside the callback. The palette is built there
        // once and reused while the count stays the same.
        if (colours.size() != count) colours = rainbow_colours(count);
        draw_violin(context, axes, values, centre, colours[index], style);
        draw_dots(context, axes, values, centre, style);
      });
}

}  // namespace zuna::charts
