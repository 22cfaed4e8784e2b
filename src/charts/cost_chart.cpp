/*
 * Lays out and draws two bar panels, one above the other, and finds common value ranges for charts
 * split into parts. Both entry points build the panels on a figure, which settles a first layout
 * without value ticks. From that layout come the value ranges, either per chart or over all parts.
 * Drawing then fixes the ranges, which changes the layout again, before anything of the panels is
 * painted.
 */
#include "charts/cost_chart.hpp"

#include <algorithm>
#include <utility>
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
// Share of the figure's width: 0.15 of 15 inches gives 2.25 inches.
constexpr double LEFT_MARGIN_SHARE = 0.15;
constexpr double VALUE_LABEL_PAD_PT = 6.0;
constexpr double CATEGORY_LABEL_PAD_PT = 4.5;
constexpr double CATEGORY_AXIS_LABEL_PAD_PT = 6.0;
constexpr double ROW_GAP_IN = 0.35;
constexpr double TICK_SPACING_PT = 40.0;

// The two panels of a cost chart with their labels, before their value ranges are known.
class CostPanels {
 public:
  // The figure must outlive this object, which keeps references to its style and text painter.
  // Those two are declared first because the later members are initialised from them. Labels and
  // frames are set before the closing fit(), since the margins are measured from them; afterwards
  // the panels have the value lengths that own_limits() and cost_chart_limits() read.
  CostPanels(const CostChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
             const Figure& figure)
      : style_(figure.style()),
        text_(figure.text()),
        body_(figure.area_below_title(texts.title_with_period(entry.title, months), TITLE_PT)),
        spacing_{0.0, style_.inches(ROW_GAP_IN), LEFT_MARGIN_SHARE * figure.width()},
        upper_(ValueDirection::Up, entry.table.size(), style_),
        lower_(ValueDirection::Up, entry.table.size(), style_),
        upper_bars_(rainbow_bars(entry.table, false, texts), style_),
        lower_bars_(rainbow_bars(entry.table, true, texts), style_) {
    upper_.set_value_axis_label(texts.text("costplot_yaxes", 0), style_.px(VALUE_LABEL_PAD_PT));
    lower_.set_value_axis_label(texts.text("costplot_yaxes", 1), style_.px(VALUE_LABEL_PAD_PT));
    lower_.set_category_labels(category_names(entry.table), upright_category_style(style_),
                               style_.px(CATEGORY_LABEL_PAD_PT));
    lower_.set_category_axis_label(texts.category_axis_label(), style_.px(CATEGORY_AXIS_LABEL_PAD_PT));
    upper_.set_frame(LEFT_AND_BOTTOM_FRAME);
    lower_.set_frame(LEFT_AND_BOTTOM_FRAME);
    fit();
  }

  // Divides the body between the panels by their current margins. It has to run again after each
  // change that alters a margin, and it handles both panels together because they share the body.
  void fit() {
    const auto areas = grid_areas(body_, 2, 1, {upper_.margins(text_), lower_.margins(text_)}, spacing_);
    upper_.set_area(areas[0]);
    lower_.set_area(areas[1]);
  }

  // Fixes both value ranges and lays the panels out around them.
  void set_limits(const CostAxisLimits& limits, const ChartTexts& texts) {
    upper_.set_value_limits(limits.total);
    lower_.set_value_limits(limits.monthly);
    // The number of ticks follows from the panel length before the tick labels exist. The labels
    // then change the margins, hence the fit() after both panels have their ticks.
    upper_.set_value_ticks(currency_ticks(limits.total, intervals(upper_), texts));
    lower_.set_value_ticks(currency_ticks(limits.monthly, intervals(lower_), texts));
    fit();
    // Read only after that fit(), because the range depends on the final panel width.
    const auto [upper_low, upper_high] = upper_bars_.category_range(text_, upper_.area().width);
    const auto [lower_low, lower_high] = lower_bars_.category_range(text_, lower_.area().width);
    // Both panels take the union of the two ranges, so a category stands at the same place above
    // and below: -0.6 to 5.5 and -0.8 to 5.4 become -0.8 to 5.5.
    for (Axes* axes : {&upper_, &lower_}) {
      axes->set_category_range(std::min(upper_low, lower_low), std::max(upper_high, lower_high));
    }
    // The layout is passed as a callback because a new layout must cover both panels, not just
    // one.
    reserve_label_room({{&upper_, &upper_bars_}, {&lower_, &lower_bars_}}, text_, [this] { fit(); });
  }

  // Each panel's own range.
  CostAxisLimits own_limits() const {
    return {fitting_bar_limits({&upper_bars_}, text_, upper_.value_length()),
            fitting_bar_limits({&lower_bars_}, text_, lower_.value_length())};
  }

  // Needs set_limits() first. Later steps paint over earlier ones: bars cover the grid, and the
  // value labels, frame and axis texts stay on top.
  void draw(const Figure& figure) const {
    for (const auto& [axes, bars] : {std::pair{&upper_, &upper_bars_}, std::pair{&lower_, &lower_bars_}}) {
      axes->draw_grid(figure);
      bars->draw_bars(figure, *axes);
      bars->draw_labels(figure, *axes);
      axes->draw_frame_and_labels(figure);
    }
  }

  const Axes& upper() const { return upper_; }
  const Axes& lower() const { return lower_; }
  const BarPanel& upper_bars() const { return upper_bars_; }
  const BarPanel& lower_bars() const { return lower_bars_; }

 private:
  int intervals(const Axes& axes) const { return tick_intervals(axes.value_length(), style_.px(TICK_SPACING_PT)); }

  const ChartStyle& style_;
  const TextPainter& text_;
  Rect body_;
  GridSpacing spacing_;
  Axes upper_;
  Axes lower_;
  BarPanel upper_bars_;
  BarPanel lower_bars_;
};

}  // namespace

// Builds every part's panels only to measure them, then fits one range per panel to the bars of
// all parts together.
CostAxisLimits cost_chart_limits(const std::vector<CostChartEntry>& parts, const MonthTable& months,
                                 const ChartTexts& texts, const ChartStyle& style) {
  const Figure figure(WIDTH_IN, HEIGHT_IN, style, Figure::Use::Measure);
  std::vector<Bar> totals;
  std::vector<Bar> monthly;
  double total_length = 0.0;
  double monthly_length = 0.0;
  for (const CostChartEntry& part : parts) {
    const CostPanels panels(part, months, texts, figure);
    // Until bars have been gathered, a part replaces the lengths instead of taking the minimum,
    // because the initial 0.0 would win every comparison. After that the shortest panel counts:
    // lengths of 900 and 850 give 850, so the labels are fitted to the part with the least room.
    const bool first = totals.empty() && monthly.empty();
    total_length = first ? panels.upper().value_length() : std::min(total_length, panels.upper().value_length());
    monthly_length = first ? panels.lower().value_length() : std::min(monthly_length, panels.lower().value_length());
    totals.insert(totals.end(), panels.upper_bars().bars().begin(), panels.upper_bars().bars().end());
    monthly.insert(monthly.end(), panels.lower_bars().bars().begin(), panels.lower_bars().bars().end());
  }
  const BarPanel all_totals(std::move(totals), style);
  const BarPanel all_monthly(std::move(monthly), style);
  return {fitting_bar_limits({&all_totals}, figure.text(), total_length),
          fitting_bar_limits({&all_monthly}, figure.text(), monthly_length)};
}

CostAxisLimits draw_cost_chart(const CostChartEntry& entry,
                               const AxisInstruction<CostAxisLimits>& axis,
                               const MonthTable& months, const ChartTexts& texts,
                               const ChartStyle& style) {
  const Figure figure(WIDTH_IN, HEIGHT_IN, style);
  figure.draw_title(texts.title_with_period(entry.title, months), TITLE_PT);
  CostPanels panels(entry, months, texts, figure);
  // Limits are read from the instruction only in the setval case; otherwise they are fitted to
  // this chart's own bars, using the layout from the constructor.
  const CostAxisLimits limits = axis.is_setval() ? *axis.limits() : panels.own_limits();
  panels.set_limits(limits, texts);
  panels.draw(figure);
  // Saved last, so an exception in layout or drawing leaves before the PNG is written.
  figure.save_png(entry.png_path);
  return limits;
}

}  // namespace zuna::charts
