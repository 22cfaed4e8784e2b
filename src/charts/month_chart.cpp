#include "charts/month_chart.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "charts/axes.hpp"
#include "charts/bar_panel.hpp"
#include "charts/figure.hpp"
#include "charts/panel_grid.hpp"
#include "charts/value_ticks.hpp"

namespace zuna::charts {

namespace {

constexpr double WIDTH_IN = 15.0;
constexpr double HEIGHT_IN = 13.0;
constexpr double TITLE_PT = 18.0;
constexpr double MONTH_TICK_PAD_PT = 25.0;
constexpr double MONTH_LABEL_PAD_PT = 10.0;
constexpr double VALUE_LABEL_PAD_PT = 6.0;
constexpr double AVERAGE_LINE_PT = 3.0;
constexpr double AVERAGE_TEXT_PT = 14.0;
constexpr int AVERAGE_TEXT_WEIGHT = 800;
constexpr double AVERAGE_TEXT_GAP_PT = 4.0;
constexpr double TICK_SPACING_PT = 40.0;
const Colour POSITIVE = Colour::from_hex(0x006400);
const Colour NOT_POSITIVE = Colour::from_hex(0xFF0000);
const Colour AVERAGE_LINE = Colour::from_hex(0x24407A);

bool is_january(std::chrono::sys_days month) {
  return std::chrono::year_month_day(month).month() == std::chrono::January;
}

std::vector<std::string> month_ticks(const MonthTable& table, const ChartTexts& texts) {
  std::vector<std::string> ticks;
  for (std::size_t i = 0; i < table.size(); ++i) {
    ticks.push_back(texts.month_tick(table[i].month, i == 0 || is_january(table[i].month)));
  }
  return ticks;
}

std::vector<Bar> month_bars(const MonthTable& table, const ChartTexts& texts) {
  std::vector<Bar> bars;
  for (const MonthRow& row : table) {
    bars.push_back({row.val, month_bar_colour(row.val), texts.value_label(row.val)});
  }
  return bars;
}

TextStyle average_text_style() {
  TextStyle average;
  average.size_pt = AVERAGE_TEXT_PT;
  average.weight = AVERAGE_TEXT_WEIGHT;
  average.colour = AVERAGE_LINE;
  return average;
}

// Dash-dot in line widths, as the common plotting libraries draw it.
void draw_average_line(cairo_t* context, const Axes& axes, double average,
                       const ChartStyle& style) {
  const double width = style.px(AVERAGE_LINE_PT);
  const double dashes[] = {6.4 * width, 1.6 * width, 1.0 * width, 1.6 * width};
  const double y = axes.value_px(average);
  cairo_save(context);
  set_colour(context, AVERAGE_LINE);
  cairo_set_line_width(context, width);
  cairo_set_dash(context, dashes, 4, 0.0);
  cairo_move_to(context, axes.area().left(), y);
  cairo_line_to(context, axes.area().right(), y);
  cairo_stroke(context);
  cairo_restore(context);
}

}  // namespace

Colour month_bar_colour(double balance) { return balance > 0.0 ? POSITIVE : NOT_POSITIVE; }

double month_average(const MonthTable& months) {
  if (months.empty()) return 0.0;
  std::set<std::chrono::sys_days> distinct;
  double sum = 0.0;
  for (const MonthRow& row : months) {
    sum += row.val;
    distinct.insert(row.month);
  }
  return sum / static_cast<double>(distinct.size());
}

AxisLimits draw_month_chart(const MonthChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                            const MonthTable& months, const ChartTexts& texts,
                            const ChartStyle& style) {
  const double average = month_average(months);
  const std::string average_caption = texts.text("monthplot_extralabel", 0);
  const std::string average_amount = texts.average_label(average);

  Figure figure(WIDTH_IN, HEIGHT_IN, style);
  const TextPainter& text = figure.text();
  const Rect body = figure.draw_title(texts.title_with_period(entry.title, months), TITLE_PT);

  Axes axes(ValueDirection::Up, entry.table.size(), style);
  TextStyle tick_style = axes.tick_style();
  tick_style.line_align = LineAlign::Centre;
  axes.set_category_labels(month_ticks(entry.table, texts), tick_style,
                           style.px(MONTH_TICK_PAD_PT));
  axes.set_value_axis_label(texts.text("monthplot_axes", 0), style.px(VALUE_LABEL_PAD_PT));
  axes.set_category_axis_label(texts.text("monthplot_axes", 1), style.px(MONTH_LABEL_PAD_PT));
  axes.set_frame(LEFT_AND_BOTTOM_FRAME);
  const TextStyle average_style = average_text_style();
  axes.reserve_right(style.px(AVERAGE_TEXT_GAP_PT) +
                     std::max(text.width(average_caption, average_style),
                              text.width(average_amount, average_style)));

  const BarPanel panel(month_bars(entry.table, texts), style);
  const auto fit = [&] { axes.set_area(grid_areas(body, 1, 1, {axes.margins(text)}, {})[0]); };
  const auto intervals = [&] {
    return tick_intervals(axes.value_length(), style.px(TICK_SPACING_PT));
  };

  fit();
  const AxisLimits limits =
      axis.is_setval() ? *axis.limits()
                       : fitting_bar_limits({&panel}, text, axes.value_length(), {average});
  axes.set_value_limits(limits);
  axes.set_value_ticks(currency_ticks(limits, intervals(), texts));
  fit();
  const auto [low, high] = panel.category_range(text, axes.area().width);
  axes.set_category_range(low, high);

  axes.draw_grid(figure);
  panel.draw_bars(figure, axes);
  if (!months.empty() && average >= std::min(limits.low, limits.high) &&
      average <= std::max(limits.low, limits.high)) {
    draw_average_line(figure.context(), axes, average, style);
    const double x = axes.area().right() + style.px(AVERAGE_TEXT_GAP_PT);
    const double y = axes.value_px(average);
    text.draw(average_caption, average_style, x, y, HAlign::Left, VAlign::Bottom);
    text.draw(average_amount, average_style, x, y, HAlign::Left, VAlign::Centre);
  }
  panel.draw_labels(figure, axes);
  axes.draw_frame_and_labels(figure);
  figure.save_png(entry.png_path);
  return limits;
}

}  // namespace zuna::charts
