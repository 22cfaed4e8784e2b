/*
 * Draws bars with slanted value labels and works out the room those labels take. Label size feeds
 * three calculations: the slot range (category_range), the value limits (fitting_bar_limits) and
 * the margins outside the plot area (overhang, used by reserve_label_room). Measuring and drawing
 * share label_style, LABEL_GAP_PT and the two cut tests, so a change to one side must be made on
 * the other. The axes need their limits and area set before overhang, draw_bars or draw_labels
 * reads them.
 */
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
// Upper bound for the widening loop; where labels need the whole axis or more, the range would
// otherwise grow without end.
constexpr int FITTING_ROUNDS = 40;
constexpr double RANGE_MARGIN = 0.02;
const Colour HALO = Colour::from_hex(0xFFFFFF);
const Colour BREAK = Colour::from_hex(0xFFFFFF);
constexpr double BREAK_WIDTH_PT = 2.5;
constexpr double BREAK_OFFSETS_PT[] = {7.0, 13.0};  // from the cut end
constexpr double BREAK_SLANT_PT = 3.0;
constexpr int ROOM_ROUNDS = 3;

// Limits may run either way, hence the max and min; a value exactly on a limit does not count as
// cut.
bool is_cut_above(double value, const AxisLimits& limits) { return value > std::max(limits.low, limits.high); }
bool is_cut_below(double value, const AxisLimits& limits) { return value < std::min(limits.low, limits.high); }

}  // namespace

BarPanel::BarPanel(std::vector<Bar> bars, const ChartStyle& style)
    : bars_(std::move(bars)), style_(style) {
  for (const Bar& bar : bars_) {
    // Infinity is refused along with NaN, since either would spread through the range and pixel
    // calculations below.
    if (!std::isfinite(bar.value)) throw ChartError("a bar's value is not a number");
  }
}

TextStyle BarPanel::label_style() const {
  TextStyle label;
  label.size_pt = style_.value_label_pt;
  label.colour = Colour::from_hex(0x000000);
  label.rotation_deg = LABEL_ROTATION_DEG;
  label.halo = HALO;
  return label;
}

double BarPanel::label_reach(const TextPainter& text, const Bar& bar) const {
  return style_.px(LABEL_GAP_PT) + text.height(bar.label, label_style());
}

// Starts from the default slot range and widens it where a label would stick out. With 5 bars and
// 520 px the range -0.6 … 4.6 gives slots of 100 px; a 60 px label with a 5 px gap under a
// negative first bar needs 65 px, so low moves to -0.65. Without bars the range is that of a
// single slot.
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
      // A label above a bar is centred and spreads half its width to either side; one below a
      // negative bar ends at the bar's centre, so its whole width lies to the left.
      const double reach_left = (above ? label_width / 2.0 : label_width) + gap;
      const double reach_right = (above ? label_width / 2.0 : 0.0) + gap;
      const double at = static_cast<double>(i);
      low = std::min(low, at - reach_left / slot);
      high = std::max(high, at + reach_right / slot);
    }
  }
  return {low, high};
}

LabelOverhang BarPanel::overhang(const TextPainter& text, const Axes& axes) const {
  const AxisLimits& limits = axes.value_limits();
  const Rect& area = axes.area();
  LabelOverhang overhang;
  for (const Bar& bar : bars_) {
    const double reach = label_reach(text, bar);
    // The label of a cut bar starts at the panel's edge, not at the bar's end, so its full reach
    // lies outside.
    if (is_cut_above(bar.value, limits)) {
      overhang.top = std::max(overhang.top, reach);
    } else if (is_cut_below(bar.value, limits)) {
      overhang.bottom = std::max(overhang.bottom, reach);
    } else if (bar.value >= 0.0) {
      // With the area's top at y 100, a bar ending at y 110 and a reach of 30 px, the label sticks
      // out by 100 - (110 - 30) = 20 px. A label that stays inside gives a negative number, which
      // the max discards.
      overhang.top = std::max(overhang.top, area.top() - (axes.value_px(bar.value) - reach));
    } else {
      overhang.bottom = std::max(overhang.bottom, axes.value_px(bar.value) + reach - area.bottom());
    }
  }
  return overhang;
}

void BarPanel::draw_bars(const Figure& figure, const Axes& axes) const {
  cairo_t* context = figure.context();
  const double half_width = BAR_WIDTH * axes.slot_px() / 2.0;
  // If zero lies outside the visible range, bars start from the nearest limit instead.
  const double base = axes.value_px(axes.clamped_value(0.0));
  const AxisLimits& limits = axes.value_limits();
  axes.clip(context);
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const double centre = axes.category_px(static_cast<double>(i));
    // Deliberately not clamped: the clip trims a cut bar at the panel's edge.
    const double end = axes.value_px(bars_[i].value);
    set_colour(context, bars_[i].colour);
    // Pixel y grows downwards, so the smaller of the two ends is the rectangle's top for positive
    // and negative bars alike.
    cairo_rectangle(context, centre - half_width, std::min(base, end), 2.0 * half_width,
                    std::fabs(end - base));
    cairo_fill(context);
    if (is_cut_above(bars_[i].value, limits)) draw_break(context, centre, half_width, axes.area().top(), true);
    if (is_cut_below(bars_[i].value, limits)) draw_break(context, centre, half_width, axes.area().bottom(), false);
  }
  // Undoes the state saved by axes.clip; left out, the clip would also swallow labels standing
  // outside the plot area.
  cairo_restore(context);
}

// Two slanted white gaps across the bar near the panel's edge, as a broken axis shows them.
void BarPanel::draw_break(cairo_t* context, double centre, double half_width, double edge,
                          bool at_top) const {
  const double slant = style_.px(BREAK_SLANT_PT);
  cairo_save(context);
  set_colour(context, BREAK);
  cairo_set_line_width(context, style_.px(BREAK_WIDTH_PT));
  for (const double offset : BREAK_OFFSETS_PT) {
    // Offsets count inwards from the edge where the bar is cut: down from the top, up from the
    // bottom.
    const double y = at_top ? edge + style_.px(offset) : edge - style_.px(offset);
    // One pixel past either side, so that no sliver of the bar's colour is left at the ends of the
    // gap.
    cairo_move_to(context, centre - half_width - 1.0, y + slant);
    cairo_line_to(context, centre + half_width + 1.0, y - slant);
  }
  cairo_stroke(context);
  cairo_restore(context);
}

// Follows the same four cases as overhang, which must reserve room for exactly these positions. It
// runs without a clip, because labels may stand beyond the panel.
void BarPanel::draw_labels(const Figure& figure, const Axes& axes) const {
  const double gap = style_.px(LABEL_GAP_PT);
  const AxisLimits& limits = axes.value_limits();
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const Bar& bar = bars_[i];
    const double centre = axes.category_px(static_cast<double>(i));
    if (is_cut_above(bar.value, limits)) {
      figure.text().draw(bar.label, label_style(), centre, axes.area().top() - gap, HAlign::Centre,
                         VAlign::Bottom);
    } else if (is_cut_below(bar.value, limits)) {
      figure.text().draw(bar.label, label_style(), centre, axes.area().bottom() + gap, HAlign::Right,
                         VAlign::Top);
    } else if (bar.value >= 0.0) {
      figure.text().draw(bar.label, label_style(), centre, axes.value_px(bar.value) - gap,
                         HAlign::Centre, VAlign::Bottom);
    } else {
      figure.text().draw(bar.label, label_style(), centre, axes.value_px(bar.value) + gap,
                         HAlign::Right, VAlign::Top);
    }
  }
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
  // Starting both ends at 0 keeps the zero line in the range.
  double low = 0.0;
  double high = 0.0;
  for (const BarPanel* panel : panels) {
    for (const Bar& bar : panel->bars()) {
      // The floor of one pixel prevents a division by zero for a plot area without height.
      needs.push_back({bar.value, panel->label_reach(text, bar) / std::max(length_px, 1.0)});
      low = std::min(low, bar.value);
      high = std::max(high, bar.value);
    }
  }
  // Extra values widen the range but carry no label, so they add no Need.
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


// Expects panels that are already laid out, as overhang reads their areas. Reservations only grow,
// and all panels are measured before refit runs, so one new layout serves them together. The
// half-pixel tolerance stops tiny differences from triggering another round.
void reserve_label_room(const std::vector<std::pair<Axes*, const BarPanel*>>& panels,
                        const TextPainter& text, const std::function<void()>& refit) {
  for (int round = 0; round < ROOM_ROUNDS; ++round) {
    bool grown = false;
    for (const auto& [axes, panel] : panels) {
      const LabelOverhang overhang = panel->overhang(text, *axes);
      if (overhang.top > axes->reserved_top() + 0.5) {
        axes->reserve_top(overhang.top);
        grown = true;
      }
      if (overhang.bottom > axes->reserved_bottom() + 0.5) {
        axes->reserve_bottom(overhang.bottom);
        grown = true;
      }
    }
    if (!grown) return;
    refit();
  }
}

}  // namespace zuna::charts
