#include "charts/bar_panel.hpp"

#include <algorithm>
#include <cmath>

#include "charts/chart_colours.hpp"
#include "charts/chart_error.hpp"

namespace zuna::charts {

namespace {

constexpr double BAR_WIDTH = 0.8;  // of a slot
constexpr double LABEL_ROTATION_DEG = 45.0;
constexpr double LABEL_GAP_PT = 2.5;
constexpr int FITTING_ROUNDS = 40;
constexpr double RANGE_MARGIN = 0.02;
const Colour BACKDROP = Colour::from_hex(0xFFFFFF, 0.8);

}  // namespace

BarPanel::BarPanel(std::vector<Bar> bars, const ChartStyle& style)
    : bars_(std::move(bars)), style_(style) {
  for (const Bar& bar : bars_) {
    if (!std::isfinite(bar.value)) throw ChartError("a bar's value is not a number");
  }
}

TextStyle BarPanel::label_style() const {
  TextStyle label;
  label.size_pt = style_.value_label_pt;
  label.colour = Colour::from_hex(0x000000);
  label.rotation_deg = LABEL_ROTATION_DEG;
  return label;
}

double BarPanel::label_reach(const TextPainter& text, const Bar& bar) const {
  return style_.px(LABEL_GAP_PT) + text.height(bar.label, label_style());
}

std::pair<double, double> BarPanel::category_range(const TextPainter& text, double width_px) const {
  const double n = static_cast<double>(std::max<std::size_t>(bars_.size(), 1));
  double low = -CATEGORY_EDGE;
  double high = n - 1.0 + CATEGORY_EDGE;
  const double gap = style_.px(LABEL_GAP_PT);
  // The slot width depends on the range; two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    const double slot = width_px / (high - low);
    for (std::size_t i = 0; i < bars_.size(); ++i) {
      const double label_width = text.width(bars_[i].label, label_style());
      const bool above = bars_[i].value >= 0.0;
      const double reach_left = (above ? label_width / 2.0 : label_width) + gap;
      const double reach_right = (above ? label_width / 2.0 : 0.0) + gap;
      const double at = static_cast<double>(i);
      low = std::min(low, at - reach_left / slot);
      high = std::max(high, at + reach_right / slot);
    }
  }
  return {low, high};
}

void BarPanel::draw_bars(const Figure& figure, const Axes& axes) const {
  cairo_t* context = figure.context();
  const double half_width = BAR_WIDTH * axes.slot_px() / 2.0;
  const double base = axes.value_px(axes.clamped_value(0.0));
  axes.clip(context);
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const double centre = axes.category_px(static_cast<double>(i));
    const double end = axes.value_px(bars_[i].value);
    set_colour(context, bars_[i].colour);
    cairo_rectangle(context, centre - half_width, std::min(base, end), 2.0 * half_width,
                    std::fabs(end - base));
    cairo_fill(context);
  }
  cairo_restore(context);
}

void BarPanel::draw_labels(const Figure& figure, const Axes& axes) const {
  const double gap = style_.px(LABEL_GAP_PT);
  const AxisLimits& limits = axes.value_limits();
  const double top = std::max(limits.low, limits.high);
  const double bottom = std::min(limits.low, limits.high);
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const Bar& bar = bars_[i];
    const double centre = axes.category_px(static_cast<double>(i));
    if (bar.value > top || bar.value < bottom) {
      draw_cut_label(figure, bar, centre, axes.value_px(bar.value > top ? top : bottom),
                     bar.value > top);
    } else if (bar.value >= 0.0) {
      figure.text().draw(bar.label, label_style(), centre, axes.value_px(bar.value) - gap,
                         HAlign::Centre, VAlign::Bottom);
    } else {
      figure.text().draw(bar.label, label_style(), centre, axes.value_px(bar.value) + gap,
                         HAlign::Right, VAlign::Top);
    }
  }
}

// A bar cut off by the value range keeps its label inside the panel, on a light backdrop over
// the bar, so that it neither leaves the panel nor hides.
void BarPanel::draw_cut_label(const Figure& figure, const Bar& bar, double centre, double edge,
                              bool at_top) const {
  const double gap = style_.px(LABEL_GAP_PT);
  const double anchor = at_top ? edge + 2.0 * gap : edge - 2.0 * gap;
  const VAlign align = at_top ? VAlign::Top : VAlign::Bottom;
  const Rect box =
      figure.text().place(bar.label, label_style(), centre, anchor, HAlign::Centre, align);
  cairo_t* context = figure.context();
  set_colour(context, BACKDROP);
  cairo_rectangle(context, box.x - gap, box.y - gap, box.width + 2.0 * gap, box.height + 2.0 * gap);
  cairo_fill(context);
  figure.text().draw(bar.label, label_style(), centre, anchor, HAlign::Centre, align);
}

std::vector<Bar> rainbow_bars(const BarTable& table, bool monthly, const ChartTexts& texts) {
  const std::vector<Colour> colours = rainbow_colours(table.size());
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double value = monthly ? table[i].val_month : table[i].val;
    bars.push_back({value, colours[i], texts.value_label(value)});
  }
  return bars;
}

std::vector<std::string> category_names(const BarTable& table) {
  std::vector<std::string> names;
  for (const BarRow& row : table) names.push_back(row.cat);
  return names;
}

AxisLimits fitting_bar_limits(const std::vector<const BarPanel*>& panels, const TextPainter& text,
                              double length_px, const std::vector<double>& extra_values) {
  struct Need {
    double value;
    double share;  // of the axis length the label takes beyond the bar's end
  };
  std::vector<Need> needs;
  double low = 0.0;
  double high = 0.0;
  for (const BarPanel* panel : panels) {
    for (const Bar& bar : panel->bars()) {
      needs.push_back({bar.value, panel->label_reach(text, bar) / std::max(length_px, 1.0)});
      low = std::min(low, bar.value);
      high = std::max(high, bar.value);
    }
  }
  for (double value : extra_values) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  if (high - low <= 0.0) {  // only bars of 0: the zero line in the middle
    low -= 1.0;
    high += 1.0;
  }
  // Each round widens the range by what the labels lack at its current span; it settles
  // geometrically as long as the labels take less than the whole axis.
  for (int round = 0; round < FITTING_ROUNDS; ++round) {
    const double span = high - low;
    double wanted_low = low;
    double wanted_high = high;
    for (const Need& need : needs) {
      if (need.value >= 0.0) {
        wanted_high = std::max(wanted_high, need.value + need.share * span);
      } else {
        wanted_low = std::min(wanted_low, need.value - need.share * span);
      }
    }
    if (wanted_low >= low && wanted_high <= high) break;
    low = wanted_low;
    high = wanted_high;
  }
  // Bars stand on the frame when nothing reaches below zero.
  const double margin = RANGE_MARGIN * (high - low);
  return {low < 0.0 ? low - margin : low, high > 0.0 ? high + margin : high};
}

}  // namespace zuna::charts
