#include "charts/cost_chart.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "charts/axes.hpp"
#include "charts/bar_panel.hpp"
#include "charts/category_labels.hpp"
#include "charts/figure.hpp"
#include "charts/panel_grid.hpp"
#include "charts/value_ticks.hpp"

namespace zuna::charts {

namespace {

constexpr double WIDTH_IN = 15.0;
constexpr double HEIGHT_IN = 15.0;
constexpr double TITLE_PT = 18.0;
constexpr double LEFT_MARGIN_SHARE = 0.15;
constexpr double VALUE_LABEL_PAD_PT = 6.0;
constexpr double CATEGORY_LABEL_PAD_PT = 4.5;
constexpr double CATEGORY_AXIS_LABEL_PAD_PT = 6.0;
constexpr double ROW_GAP_IN = 0.35;
constexpr double TICK_SPACING_PT = 40.0;

}  // namespace

CostAxisLimits draw_cost_chart(const CostChartEntry& entry,
                               const AxisInstruction<CostAxisLimits>& axis,
                               const MonthTable& months, const ChartTexts& texts,
                               const ChartStyle& style) {
  Figure figure(WIDTH_IN, HEIGHT_IN, style);
  const TextPainter& text = figure.text();
  const Rect body = figure.draw_title(texts.title_with_period(entry.title, months), TITLE_PT);

  const std::size_t n = entry.table.size();
  Axes upper(ValueDirection::Up, n, style);
  Axes lower(ValueDirection::Up, n, style);
  upper.set_value_axis_label(texts.text("costplot_yaxes", 0), style.px(VALUE_LABEL_PAD_PT));
  lower.set_value_axis_label(texts.text("costplot_yaxes", 1), style.px(VALUE_LABEL_PAD_PT));
  lower.set_category_labels(category_names(entry.table), upright_category_style(style),
                            style.px(CATEGORY_LABEL_PAD_PT));
  lower.set_category_axis_label(texts.category_axis_label(), style.px(CATEGORY_AXIS_LABEL_PAD_PT));
  for (Axes* axes : {&upper, &lower}) {
    axes->set_frame(LEFT_AND_BOTTOM_FRAME);
  }
  const BarPanel upper_bars(rainbow_bars(entry.table, false, texts), style);
  const BarPanel lower_bars(rainbow_bars(entry.table, true, texts), style);

  const GridSpacing spacing{0.0, style.inches(ROW_GAP_IN), LEFT_MARGIN_SHARE * figure.width()};
  const auto fit = [&] {
    const auto areas = grid_areas(body, 2, 1, {upper.margins(text), lower.margins(text)}, spacing);
    upper.set_area(areas[0]);
    lower.set_area(areas[1]);
  };
  const auto intervals = [&](const Axes& axes) {
    return tick_intervals(axes.value_length(), style.px(TICK_SPACING_PT));
  };

  fit();
  CostAxisLimits limits;
  if (axis.is_setval()) {
    limits = *axis.limits();
  } else {
    limits.total = fitting_bar_limits({&upper_bars}, text, upper.value_length());
    limits.monthly = fitting_bar_limits({&lower_bars}, text, lower.value_length());
  }
  upper.set_value_limits(limits.total);
  lower.set_value_limits(limits.monthly);
  upper.set_value_ticks(currency_ticks(limits.total, intervals(upper), texts));
  lower.set_value_ticks(currency_ticks(limits.monthly, intervals(lower), texts));
  fit();
  const auto [upper_low, upper_high] = upper_bars.category_range(text, upper.area().width);
  const auto [lower_low, lower_high] = lower_bars.category_range(text, lower.area().width);
  for (Axes* axes : {&upper, &lower}) {
    axes->set_category_range(std::min(upper_low, lower_low), std::max(upper_high, lower_high));
  }

  for (const auto& [axes, bars] :
       {std::pair{&upper, &upper_bars}, std::pair{&lower, &lower_bars}}) {
    axes->draw_grid(figure);
    bars->draw_bars(figure, *axes);
    bars->draw_labels(figure, *axes);
    axes->draw_frame_and_labels(figure);
  }
  figure.save_png(entry.png_path);
  return limits;
}

}  // namespace zuna::charts
