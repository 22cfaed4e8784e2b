/*
 * Draws the month bars with their average line, and finds one value range for several parts of a
 * split chart. Both paths build the same panel, which first lays itself out without a value range,
 * because the axis length in pixels is needed to work out how much range the value labels take.
 * Drawing then sets the limits, lays the panel out again around the new tick labels, and paints.
 * The range search stops after measuring and writes no image.
 */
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
    // The first bar and each January are flagged: a table from November to February passes true
    // for November and January, false for the other two.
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
  // Save and restore keep the dash pattern and line width from reaching whatever is drawn next.
  cairo_save(context);
  set_colour(context, AVERAGE_LINE);
  cairo_set_line_width(context, width);
  cairo_set_dash(context, dashes, 4, 0.0);
  cairo_move_to(context, axes.area().left(), y);
  cairo_line_to(context, axes.area().right(), y);
  cairo_stroke(context);
  cairo_restore(context);
}

// The month chart's panel with its labels, before its value range is known.
class MonthPanel {
 public:
  // Keeps references to the figure's style and text painter, so the figure must outlive the panel.
  // The average is initialised before the text made from it, which ties the field order. At the
  // end the panel is fitted once without value limits, so that value_length() can be asked for
  // before set_limits.
  MonthPanel(const MonthChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
             const Figure& figure)
      : style_(figure.style()),
        text_(figure.text()),
        has_average_(!months.empty()),
        average_(month_average(months)),
        average_caption_(texts.text("monthplot_extralabel", 0)),
        average_amount_(texts.average_label(average_)),
        body_(figure.area_below_title(texts.title_with_period(entry.title, months), TITLE_PT)),
        axes_(ValueDirection::Up, entry.table.size(), style_),
        bars_(month_bars(entry.table, texts), style_) {
    TextStyle tick_style = axes_.tick_style();
    tick_style.line_align = LineAlign::Centre;
    axes_.set_category_labels(month_ticks(entry.table, texts), tick_style, style_.px(MONTH_TICK_PAD_PT));
    axes_.set_value_axis_label(texts.text("monthplot_axes", 0), style_.px(VALUE_LABEL_PAD_PT));
    axes_.set_category_axis_label(texts.text("monthplot_axes", 1), style_.px(MONTH_LABEL_PAD_PT));
    axes_.set_frame(LEFT_AND_BOTTOM_FRAME);
    // Both average texts stand right of the plot area, so the wider one decides the room kept free
    // there.
    axes_.reserve_right(style_.px(AVERAGE_TEXT_GAP_PT) +
                        std::max(text_.width(average_caption_, average_text_style()),
                                 text_.width(average_amount_, average_text_style())));
    fit();
  }

  // Margins depend on the labels and ticks set at the time, so this must run again after a change
  // to them.
  void fit() { axes_.set_area(grid_areas(body_, 1, 1, {axes_.margins(text_)}, {})[0]); }

  // Fixes the value range and lays the panel out around it.
  void set_limits(const AxisLimits& limits, const ChartTexts& texts) {
    axes_.set_value_limits(limits);
    // The tick count comes from the axis length of the previous fit. The new tick labels can
    // change the margins, hence the fit that follows; only then is the width right for the
    // category range.
    axes_.set_value_ticks(currency_ticks(limits, tick_intervals(axes_.value_length(), style_.px(TICK_SPACING_PT)), texts));
    fit();
    const auto [low, high] = bars_.category_range(text_, axes_.area().width);
    axes_.set_category_range(low, high);
    // Receives fit as a callback, so that the layout can be redone while room for the labels is
    // being reserved.
    reserve_label_room({{&axes_, &bars_}}, text_, [this] { fit(); });
  }

  void draw(const Figure& figure) const {
    const AxisLimits& limits = axes_.value_limits();
    axes_.draw_grid(figure);
    bars_.draw_bars(figure, axes_);
    // Taking the smaller and the larger end accepts limits given in either order. An average
    // outside them is left out together with its texts, since its line would lie beyond the plot
    // area.
    if (has_average_ && average_ >= std::min(limits.low, limits.high) &&
        average_ <= std::max(limits.low, limits.high)) {
      draw_average_line(figure.context(), axes_, average_, style_);
      const double x = axes_.area().right() + style_.px(AVERAGE_TEXT_GAP_PT);
      const double y = axes_.value_px(average_);
      text_.draw(average_caption_, average_text_style(), x, y, HAlign::Left, VAlign::Bottom);
      text_.draw(average_amount_, average_text_style(), x, y, HAlign::Left, VAlign::Centre);
    }
    // Labels come after the average line, so that the line does not run over them.
    bars_.draw_labels(figure, axes_);
    axes_.draw_frame_and_labels(figure);
  }

  const Axes& axes() const { return axes_; }
  const BarPanel& bars() const { return bars_; }
  // The average as a value the range must hold; none without months.
  std::vector<double> average_values() const { return has_average_ ? std::vector{average_} : std::vector<double>{}; }

 private:
  const ChartStyle& style_;
  const TextPainter& text_;
  bool has_average_;
  double average_;
  std::string average_caption_;
  std::string average_amount_;
  Rect body_;
  Axes axes_;
  BarPanel bars_;
};

}  // namespace

Colour month_bar_colour(double balance) { return balance > 0.0 ? POSITIVE : NOT_POSITIVE; }

// Several rows may carry the same month, so the divisor is the number of different months, not of
// rows: 100 and 50 for March with 30 for April give 180 / 2 = 90.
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

AxisLimits month_chart_limits(const std::vector<MonthChartEntry>& parts, const MonthTable& months,
                              const ChartTexts& texts, const ChartStyle& style) {
  const Figure figure(WIDTH_IN, HEIGHT_IN, style, Figure::Use::Measure);
  std::vector<Bar> bars;
  double length = 0.0;
  for (const MonthChartEntry& part : parts) {
    const MonthPanel panel(part, months, texts, figure);
    const double part_length = panel.axes().value_length();
    // The shortest axis counts, as a label of fixed pixel height takes the largest share of the
    // range there: lengths of 700 and 650 give 650. While no bars are collected the part's own
    // length is taken, so the initial 0 does not enter the minimum.
    length = bars.empty() ? part_length : std::min(length, part_length);
    bars.insert(bars.end(), panel.bars().bars().begin(), panel.bars().bars().end());
  }
  // Pooling the bars of all parts into one panel makes the fit yield a single range for them.
  const BarPanel all(std::move(bars), style);
  const std::vector<double> average = months.empty() ? std::vector<double>{} : std::vector{month_average(months)};
  return fitting_bar_limits({&all}, figure.text(), length, average);
}

AxisLimits draw_month_chart(const MonthChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                            const MonthTable& months, const ChartTexts& texts,
                            const ChartStyle& style) {
  const Figure figure(WIDTH_IN, HEIGHT_IN, style);
  // The returned area is not needed: the panel works out the same one from the same title and
  // size, so both calls must keep using the same text and TITLE_PT.
  figure.draw_title(texts.title_with_period(entry.title, months), TITLE_PT);
  MonthPanel panel(entry, months, texts, figure);
  // Limits prescribed by the instruction are used as they are, without fitting them to the bars or
  // the average.
  const AxisLimits limits =
      axis.is_setval() ? *axis.limits()
                       : fitting_bar_limits({&panel.bars()}, figure.text(), panel.axes().value_length(),
                                            panel.average_values());
  panel.set_limits(limits, texts);
  panel.draw(figure);
  figure.save_png(entry.png_path);
  return limits;
}

}  // namespace zuna::charts
