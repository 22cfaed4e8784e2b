/*
 * Draws four bar panels in a 2 × 2 grid, with a dashed separator between income and costs in the
 * left column. Panels in a row share a value range and panels in a column share their slots, so
 * tick and category labels are needed only at the left and the bottom. Layout runs in a fixed
 * order: labels, fit, value ranges, fit again, slots. Each step uses pixel sizes from the one
 * before, and drawing starts only when all are settled.
 */
#include "charts/overview_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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

constexpr double WIDTH_IN = 14.0;
constexpr double HEIGHT_IN = 13.0;
constexpr double TITLE_PT = 18.0;
constexpr double PANEL_TITLE_PAD_PT = 60.0;
constexpr double LEFT_MARGIN_SHARE = 0.15;
constexpr double VALUE_LABEL_PAD_PT = 6.0;
constexpr double CATEGORY_LABEL_PAD_PT = 4.5;
constexpr double CATEGORY_AXIS_LABEL_PAD_PT = 10.0;
constexpr double COLUMN_GAP_IN = 0.45;
constexpr double ROW_GAP_IN = 0.3;
constexpr double TICK_SPACING_PT = 40.0;

const Colour SEPARATOR = Colour::from_hex(0x808080);
constexpr double SEPARATOR_WIDTH_PT = 2.0;
constexpr double SEPARATOR_TEXT_PT = 12.0;
constexpr int SEPARATOR_TEXT_WEIGHT = 800;
// Measured in slots from the separator line: the first text ends 0.05 to its left, the second
// starts 0.07 to its right.
constexpr double REVENUES_OFFSET = -0.05;
constexpr double COSTS_OFFSET = 0.07;
// Both bounds cap loops that could otherwise keep raising the range when the texts need too much
// of a short axis.
constexpr int SEPARATOR_ROOM_ROUNDS = 40;
constexpr int SEPARATOR_FIT_ROUNDS = 4;

struct SplitTable {
  BarTable rows;
  std::optional<double> separator;  // slot position between income and costs
};

// Takes the first marker row out of the table and remembers its place as a half slot. With two
// rows before the marker the result is 2 - 0.5 = 1.5, midway between slots 1 and 2; a leading
// marker gives -0.5. Later marker rows stay in as ordinary rows.
SplitTable split_at_separator(const BarTable& table) {
  SplitTable split;
  for (const BarRow& row : table) {
    if (row.cat == SEPARATOR_LOCATION && !split.separator) {
      split.separator = static_cast<double>(split.rows.size()) - 0.5;
    } else {
      split.rows.push_back(row);
    }
  }
  return split;
}

TextStyle separator_text_style() {
  TextStyle label;
  label.size_pt = SEPARATOR_TEXT_PT;
  label.weight = SEPARATOR_TEXT_WEIGHT;
  label.colour = SEPARATOR;
  label.rotation_deg = 90.0;
  return label;
}

// Widens a panel's slot range so that the separator's two texts stay inside it.
std::pair<double, double> with_separator_texts(std::pair<double, double> range, double separator,
                                               const std::array<std::string, 2>& names,
                                               const TextPainter& text, double width_px) {
  const TextStyle label = separator_text_style();
  // Widening the range makes each slot narrower, so the texts then cover more slots and a second
  // round corrects for it. With 500 px for -0.5 to 4.5, a separator at 1.5 and a first text of 220
  // px, the lower end moves to -0.85 and then to about -1.00.
  for (int round = 0; round < 2; ++round) {
    const double slot = width_px / (range.second - range.first);
    range.first = std::min(range.first,
                           separator + REVENUES_OFFSET - text.width(names[0], label) / slot - 0.1);
    range.second =
        std::max(range.second, separator + COSTS_OFFSET + text.width(names[1], label) / slot + 0.1);
  }
  return range;
}

void draw_separator(const Figure& figure, const Axes& axes, double separator,
                    const std::array<std::string, 2>& names) {
  cairo_t* context = figure.context();
  const ChartStyle& style = figure.style();
  const double width = style.px(SEPARATOR_WIDTH_PT);
  // Drawn and skipped lengths alternate, giving one long dash and two dots: 12, 4 and 4 px for a 4
  // px line, with 4 px gaps.
  const double dashes[] = {3 * width, width, width, width, width, width};
  const double x = axes.category_px(separator);
  // Reads the panel's value limits and slot positions, so both ranges must be set before the
  // separator is drawn.
  const double top = axes.value_px(axes.value_limits().high);
  cairo_save(context);
  set_colour(context, SEPARATOR);
  cairo_set_line_width(context, width);
  cairo_set_dash(context, dashes, 6, 0.0);
  cairo_move_to(context, x, axes.value_px(axes.value_limits().low));
  cairo_line_to(context, x, top);
  cairo_stroke(context);
  cairo_restore(context);
  const TextStyle label = separator_text_style();
  figure.text().draw(names[0], label, axes.category_px(separator + REVENUES_OFFSET), top,
                     HAlign::Right, VAlign::Top);
  figure.text().draw(names[1], label, axes.category_px(separator + COSTS_OFFSET), top, HAlign::Left,
                     VAlign::Top);
}

using Panels = std::array<Axes, 4>;  // row by row: top left, top right, bottom left, bottom right
using PanelBars = std::array<BarPanel, 4>;
constexpr std::size_t TOP_LEFT = 0;
constexpr std::size_t TOP_RIGHT = 1;
constexpr std::size_t BOTTOM_LEFT = 2;
constexpr std::size_t BOTTOM_RIGHT = 3;

// Sets all texts known before the value ranges, so that the first fit already sees their margins.
// The category labels must be set before their depth is measured further down.
void label_panels(Panels& axes, const OverviewChartInfo& info, const SplitTable& left,
                  const BarTable& right, const ChartTexts& texts, const Figure& figure,
                  double title_width) {
  const ChartStyle& style = figure.style();
  const TextPainter& text = figure.text();
  TextStyle panel_title = figure.title_style(style.panel_title_pt);
  // Replaces the wrap width of the whole content area with that of one column, so that a long
  // panel title does not run into its neighbour.
  panel_title.wrap_px = title_width;
  axes[TOP_LEFT].set_title(info.left_title, panel_title, style.px(PANEL_TITLE_PAD_PT));
  axes[TOP_RIGHT].set_title(info.right_title, panel_title, style.px(PANEL_TITLE_PAD_PT));
  axes[TOP_LEFT].set_value_axis_label(texts.text("costplot_yaxes", 0),
                                      style.px(VALUE_LABEL_PAD_PT));
  axes[BOTTOM_LEFT].set_value_axis_label(texts.text("costplot_yaxes", 1),
                                         style.px(VALUE_LABEL_PAD_PT));
  // The right panels get the same range and ticks as the left ones in their row, whose labels
  // serve for both.
  axes[TOP_RIGHT].hide_value_tick_labels();
  axes[BOTTOM_RIGHT].hide_value_tick_labels();
  axes[BOTTOM_LEFT].set_category_labels(category_names(left.rows), upright_category_style(style),
                                        style.px(CATEGORY_LABEL_PAD_PT));
  axes[BOTTOM_RIGHT].set_category_labels(category_names(right), upright_category_style(style),
                                         style.px(CATEGORY_LABEL_PAD_PT));
  // Both category axis labels of the bottom row stand on one line.
  const double deepest = std::max(axes[BOTTOM_LEFT].category_labels_depth(text),
                                  axes[BOTTOM_RIGHT].category_labels_depth(text));
  for (std::size_t i : {BOTTOM_LEFT, BOTTOM_RIGHT}) {
    // The panel with the shallower labels gets the difference as extra padding: depths of 80 and
    // 50 px add 0 and 30, so both axis labels start 80 px plus the pad below the axis.
    axes[i].set_category_axis_label(
        texts.category_axis_label(),
        style.px(CATEGORY_AXIS_LABEL_PAD_PT) + deepest - axes[i].category_labels_depth(text));
  }
  for (Axes& panel : axes) panel.set_frame(LEFT_AND_BOTTOM_FRAME);
}

// Raises the top of the range until the bars beside the separator end, with their labels, below
// the separator's texts hanging from the top.
AxisLimits below_separator_texts(AxisLimits limits, const BarPanel& bars, double separator,
                                 const std::array<std::string, 2>& names, const TextPainter& text,
                                 double length_px) {
  const TextStyle label = separator_text_style();
  const double hanging = std::max(text.height(names[0], label), text.height(names[1], label));
  std::vector<double> needs;  // the value of each neighbouring bar's end plus its label, in pixels
  std::vector<double> values;
  // For a separator at 1.5 these are slots 1 and 2, the bars on either side.
  for (const double position : {std::floor(separator), std::ceil(separator)}) {
    // A separator at -0.5 has no bar on its left; the test must precede the cast, as a negative
    // value does not convert to an unsigned index.
    if (position < 0.0) continue;
    const auto i = static_cast<std::size_t>(position);
    // There is no right neighbour when the separator follows the last bar. Negative bars grow away
    // from the texts at the top and need no room.
    if (i >= bars.bars().size() || bars.bars()[i].value < 0.0) continue;
    values.push_back(bars.bars()[i].value);
    needs.push_back(hanging + bars.label_reach(text, bars.bars()[i]));
  }
  for (int round = 0; round < SEPARATOR_ROOM_ROUNDS; ++round) {
    double high = limits.high;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Turns the pixels needed into value units at the present scale. Raising the top coarsens
      // that scale, so the result is approached in rounds: a bar of 800 needing 100 of 500 px
      // above a low of 0 takes a top of 900 to 980, then 996, and on towards 1000.
      high = std::max(high, values[i] + needs[i] / std::max(length_px, 1.0) * (high - limits.low));
    }
    if (high <= limits.high) break;
    limits.high = high;
  }
  return limits;
}

// The two panels of a row get one value range that holds both, and room for the separator's
// texts above the bars beside it.
void share_row_ranges(Panels& axes, const PanelBars& bars, const SplitTable& left,
                      const std::array<std::string, 2>& separator_names, const ChartTexts& texts,
                      const Figure& figure) {
  // Row holds the index of the left panel, and row + 1 is its right neighbour. The axis lengths
  // read here come from the preceding fit.
  for (std::size_t row : {TOP_LEFT, BOTTOM_LEFT}) {
    const double length = axes[row].value_length();
    const int intervals = tick_intervals(length, figure.style().px(TICK_SPACING_PT));
    AxisLimits shared = fitting_bar_limits({&bars[row], &bars[row + 1]}, figure.text(), length);
    // The raised top widens the range, which the labels below zero must fit again.
    for (int round = 0; left.separator && round < SEPARATOR_FIT_ROUNDS; ++round) {
      // Only the left panel's bars stand beside the separator, but the top it needs is applied to
      // both panels.
      const double high =
          below_separator_texts(shared, bars[row], *left.separator, separator_names, figure.text(), length).high;
      if (high <= shared.high) break;
      // Passing the raised top as a value to hold fits the bars and labels of both panels anew.
      // The loop ends as soon as the texts ask for nothing higher.
      shared = fitting_bar_limits({&bars[row], &bars[row + 1]}, figure.text(), length, {high});
    }
    for (std::size_t i : {row, row + 1}) {
      axes[i].set_value_limits(shared);
      axes[i].set_value_ticks(currency_ticks(shared, intervals, texts));
    }
  }
}

// Upper and lower panels of a column share their slots, so that their bars line up.
void share_column_slots(Panels& axes, const PanelBars& bars, const SplitTable& left,
                        const std::array<std::string, 2>& separator_names,
                        const TextPainter& text) {
  // The panel below is at column + 2. Both panels of a column are built from the same rows, so a
  // slot means the same category in each, and the wider of the two ranges leaves room for the
  // labels of both.
  for (std::size_t column : {TOP_LEFT, TOP_RIGHT}) {
    const double width = axes[column].area().width;
    const auto upper = bars[column].category_range(text, width);
    const auto lower = bars[column + 2].category_range(text, width);
    std::pair range{std::min(upper.first, lower.first), std::max(upper.second, lower.second)};
    // Done on the joined range, so that the separator stands at the same x in the upper and the
    // lower panel.
    if (column == TOP_LEFT && left.separator) {
      range = with_separator_texts(range, *left.separator, separator_names, text, width);
    }
    axes[column].set_category_range(range.first, range.second);
    axes[column + 2].set_category_range(range.first, range.second);
  }
}

}  // namespace

void draw_overview_chart(const BarTable& left, const BarTable& right, const MonthTable& months,
                         const OverviewChartInfo& info, const ChartTexts& texts,
                         const ChartStyle& style) {
  const SplitTable split = split_at_separator(left);
  const std::array<std::string, 2> separator_names{texts.text("overviewplot_extralabel", 0),
                                                   texts.text("overviewplot_extralabel", 1)};

  Figure figure(WIDTH_IN, HEIGHT_IN, style);
  const TextPainter& text = figure.text();
  const Rect body = figure.draw_title(texts.title_with_period(info.title, months), TITLE_PT);

  Panels axes{Axes(ValueDirection::Up, split.rows.size(), style),
              Axes(ValueDirection::Up, right.size(), style),
              Axes(ValueDirection::Up, split.rows.size(), style),
              Axes(ValueDirection::Up, right.size(), style)};
  // Same order as the axes: bars[i] is measured and drawn with axes[i] throughout.
  const PanelBars bars{BarPanel(rainbow_bars(split.rows, false, texts), style),
                       BarPanel(rainbow_bars(right, false, texts), style),
                       BarPanel(rainbow_bars(split.rows, true, texts), style),
                       BarPanel(rainbow_bars(right, true, texts), style)};
  label_panels(axes, info, split, right, texts, figure,
               (body.width - style.inches(COLUMN_GAP_IN)) / 2.0);

  const GridSpacing spacing{style.inches(COLUMN_GAP_IN), style.inches(ROW_GAP_IN),
                            LEFT_MARGIN_SHARE * figure.width()};
  // Collects the margins of all four panels before placing any, because the grid is worked out
  // from them together. It reads the labels and ticks set at the time of the call.
  const auto fit = [&] {
    std::vector<Margins> margins;
    for (const Axes& panel : axes) margins.push_back(panel.margins(text));
    const auto areas = grid_areas(body, 2, 2, margins, spacing);
    for (std::size_t i = 0; i < axes.size(); ++i) axes[i].set_area(areas[i]);
  };
  // The first fit supplies the axis lengths from which ranges and ticks are chosen. Their tick
  // labels change the margins, so the second fit must follow before the slots are shared, which
  // depends on the final panel widths.
  fit();
  share_row_ranges(axes, bars, split, separator_names, texts, figure);
  fit();
  share_column_slots(axes, bars, split, separator_names, text);

  // Later layers cover earlier ones: the grid lies under the bars, and the separator is drawn
  // before the value labels so that its line does not cross them out.
  for (std::size_t i = 0; i < axes.size(); ++i) {
    axes[i].draw_grid(figure);
    bars[i].draw_bars(figure, axes[i]);
    if ((i == TOP_LEFT || i == BOTTOM_LEFT) && split.separator) {
      draw_separator(figure, axes[i], *split.separator, separator_names);
    }
    bars[i].draw_labels(figure, axes[i]);
    axes[i].draw_frame_and_labels(figure);
  }
  // Errors from the drawing above surface here as a ChartError, so a failed chart does not reach
  // its final path.
  figure.save_png(info.png_path);
}

}  // namespace zuna::charts
