#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "charts/axis_instruction.hpp"
#include "charts/chart_style.hpp"
#include "charts/figure.hpp"
#include "charts/rect.hpp"
#include "charts/text_painter.hpp"

namespace zuna::charts {

// Which way the value axis runs: bars grow upwards, boxes and violins lie along the x axis
// (their categories then run down the y axis, the first one at the top).
enum class ValueDirection { Up, Right };

// The first and last slots keep a tenth of a slot to the frame: positions -0.6 … n - 0.4.
inline constexpr double CATEGORY_EDGE = 0.6;

struct Tick {
  double value;
  std::string label;
};

// Frame lines kept around the plot area.
struct FrameLines {
  bool left = true;
  bool bottom = true;
  bool top = true;
  bool right = true;
};
// Bar charts drop the top and right frame lines.
inline constexpr FrameLines LEFT_AND_BOTTOM_FRAME{true, true, false, false};

// One panel: a plot area with a category axis of n slots (positions 0 … n-1) and a value axis,
// their tick labels, axis labels, grid, frame lines and title. It reports the room its labels
// need (margins), so that a layout can size the plot area before anything is drawn.
class Axes {
 public:
  Axes(ValueDirection direction, std::size_t categories, const ChartStyle& style);

  void set_value_limits(const AxisLimits& limits) { limits_ = limits; }
  void set_value_ticks(std::vector<Tick> ticks) { value_ticks_ = std::move(ticks); }
  void hide_value_tick_labels() { show_value_tick_labels_ = false; }
  void set_category_range(double low, double high);
  void set_category_labels(std::vector<std::string> labels, TextStyle style, double pad_px);
  void set_value_axis_label(std::string label, double pad_px);
  void set_category_axis_label(std::string label, double pad_px);
  void set_title(std::string title, TextStyle style, double pad_px);
  void set_frame(FrameLines frame) { frame_ = frame; }
  // Room for labels drawn beside, above or below the plot area by the chart itself; the
  // panel's own labels stand beyond it.
  void reserve_right(double px) { extra_right_ = px; }
  void reserve_top(double px) { extra_top_ = px; }
  void reserve_bottom(double px) { extra_bottom_ = px; }
  double reserved_top() const { return extra_top_; }
  double reserved_bottom() const { return extra_bottom_; }

  Margins margins(const TextPainter& text) const;
  // Distance from the plot area to the far side of the category names.
  double category_labels_depth(const TextPainter& text) const;
  // The category names as the slots hold them: cut to the lines a slot holds, or, where not
  // even one line fits, only every n-th name (the others empty).
  std::vector<std::string> fitted_category_labels(const TextPainter& text) const;
  void set_area(const Rect& area) { area_ = area; }
  const Rect& area() const { return area_; }

  ValueDirection direction() const { return direction_; }
  std::size_t categories() const { return categories_; }
  const AxisLimits& value_limits() const { return limits_; }
  // Length of the value axis and of one category slot, in pixels.
  double value_length() const;
  double slot_px() const;

  double value_px(double value) const;
  double category_px(double position) const;
  // Where a value lies clamped to the visible range.
  double clamped_value(double value) const;

  TextStyle tick_style() const;
  TextStyle axis_label_style() const;

  void draw_grid(const Figure& figure) const;
  void draw_frame_and_labels(const Figure& figure) const;
  // Confines later drawing to the plot area until cairo_restore.
  void clip(cairo_t* context) const;

 private:
  double widest_value_tick(const TextPainter& text) const;
  double tallest_value_tick(const TextPainter& text) const;
  double widest_category_label(const TextPainter& text) const;
  double tallest_category_label(const TextPainter& text) const;
  double value_tick_pad() const;

  void draw_value_ticks(const TextPainter& text) const;
  void draw_category_labels(const TextPainter& text) const;
  void draw_axis_labels(const TextPainter& text) const;
  void draw_frame(cairo_t* context) const;

  ValueDirection direction_;
  std::size_t categories_;
  const ChartStyle& style_;
  Rect area_;
  AxisLimits limits_;
  double category_low_;
  double category_high_;
  std::vector<Tick> value_ticks_;
  bool show_value_tick_labels_ = true;
  std::vector<std::string> category_labels_;
  TextStyle category_label_style_;
  double category_label_pad_ = 0.0;
  std::string value_axis_label_;
  double value_axis_label_pad_ = 0.0;
  std::string category_axis_label_;
  double category_axis_label_pad_ = 0.0;
  std::string title_;
  TextStyle title_style_;
  double title_pad_ = 0.0;
  FrameLines frame_;
  double extra_right_ = 0.0;
  double extra_top_ = 0.0;
  double extra_bottom_ = 0.0;
};

}  // namespace zuna::charts
