/*
 * Measures and draws what surrounds a chart's plot area: grid, frame, tick labels, category names,
 * axis labels and title. The margin calculation adds up the room these need outside the area, and
 * the drawing methods step outwards from the area's edges by the same pads and text sizes, so a
 * change to one side has to be made on the other too. Values and category positions become pixels
 * through the area, the value limits and the category range, which must therefore be set before
 * anything is drawn. The direction decides which axis runs across: with Up, values rise vertically
 * and categories run from left to right; otherwise values run to the right and categories
 * downwards.
 */
#include "charts/axes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zuna::charts {

namespace {

constexpr double TICK_PAD_PT = 4.5;
constexpr double GRID_WIDTH_PT = 0.8;
constexpr double FRAME_WIDTH_PT = 1.0;
// Relative to the span of the limits, so that rounding in a computed tick value does not drop the
// label at either end.
constexpr double OUTSIDE_TOLERANCE = 1e-6;
constexpr double SLOT_FILL = 0.95;  // of a slot that a category name may take

}  // namespace

// Category i sits at position i, with CATEGORY_EDGE of room beyond the first and last: four
// categories span -CATEGORY_EDGE to 3 + CATEGORY_EDGE. Zero categories count as one, which keeps
// the span at twice CATEGORY_EDGE.
Axes::Axes(ValueDirection direction, std::size_t categories, const ChartStyle& style)
    : direction_(direction),
      categories_(categories),
      style_(style),
      category_low_(-CATEGORY_EDGE),
      category_high_(static_cast<double>(std::max<std::size_t>(categories, 1)) - 1.0 +
                     CATEGORY_EDGE) {}

// The two bounds must differ, because slot_px() and category_px() divide by their distance.
void Axes::set_category_range(double low, double high) {
  category_low_ = low;
  category_high_ = high;
}

// The label at index i is drawn at category position i, so a category without a name needs an
// empty string to hold its place. The pad is in pixels already, unlike the point sizes that go
// through style_.px().
void Axes::set_category_labels(std::vector<std::string> labels, TextStyle style, double pad_px) {
  category_labels_ = std::move(labels);
  category_label_style_ = std::move(style);
  category_label_pad_ = pad_px;
}

void Axes::set_value_axis_label(std::string label, double pad_px) {
  value_axis_label_ = std::move(label);
  value_axis_label_pad_ = pad_px;
}

void Axes::set_category_axis_label(std::string label, double pad_px) {
  category_axis_label_ = std::move(label);
  category_axis_label_pad_ = pad_px;
}

void Axes::set_title(std::string title, TextStyle style, double pad_px) {
  title_ = std::move(title);
  title_style_ = std::move(style);
  title_pad_ = pad_px;
}

TextStyle Axes::tick_style() const {
  TextStyle tick;
  tick.size_pt = style_.tick_label_pt;
  tick.colour = style_.text;
  return tick;
}

TextStyle Axes::axis_label_style() const {
  TextStyle label;
  label.size_pt = style_.axis_label_pt;
  label.weight = 700;
  label.colour = style_.text;
  // Affects labels of several lines; with values running to the right the default alignment stays.
  if (direction_ == ValueDirection::Up) label.line_align = LineAlign::Centre;
  return label;
}

double Axes::value_tick_pad() const { return style_.px(TICK_PAD_PT); }

// Goes through all ticks, including those that draw_value_ticks() leaves out for lying beyond the
// limits, so the reserved room can be larger than the drawn labels need. Without ticks the result
// is 0.
double Axes::widest_value_tick(const TextPainter& text) const {
  double widest = 0.0;
  for (const Tick& tick : value_ticks_) {
    widest = std::max(widest, text.width(tick.label, tick_style()));
  }
  return widest;
}

double Axes::tallest_value_tick(const TextPainter& text) const {
  double tallest = 0.0;
  for (const Tick& tick : value_ticks_) {
    tallest = std::max(tallest, text.height(tick.label, tick_style()));
  }
  return tallest;
}

double Axes::widest_category_label(const TextPainter& text) const {
  double widest = 0.0;
  for (const auto& label : category_labels_) {
    widest = std::max(widest, text.width(label, category_label_style_));
  }
  return widest;
}

double Axes::tallest_category_label(const TextPainter& text) const {
  double tallest = 0.0;
  for (const auto& label : category_labels_) {
    tallest = std::max(tallest, text.height(label, category_label_style_));
  }
  return tallest;
}

// Room needed on each side of the plot area, in pixels. Each text adds its pad and its size only
// when it is present, so an empty label costs nothing. Category names are measured in full, not as
// shortened by fitted_category_labels().
Margins Axes::margins(const TextPainter& text) const {
  const bool value_ticks_shown = show_value_tick_labels_ && !value_ticks_.empty();
  const double title_room = title_.empty() ? 0.0 : title_pad_ + text.height(title_, title_style_);
  TextStyle vertical_label = axis_label_style();
  vertical_label.rotation_deg = 90.0;
  Margins m;
  m.bottom = extra_bottom_;
  if (direction_ == ValueDirection::Up) {
    if (value_ticks_shown) m.left += value_tick_pad() + widest_value_tick(text);
    if (!value_axis_label_.empty()) {
      m.left += value_axis_label_pad_ + text.width(value_axis_label_, vertical_label);
    }
    if (!category_labels_.empty()) m.bottom += category_label_pad_ + tallest_category_label(text);
    if (!category_axis_label_.empty()) {
      m.bottom += category_axis_label_pad_ + text.height(category_axis_label_, axis_label_style());
    }
    // Tick labels are centred on their grid line, so one at the upper limit sticks out by half its
    // height. That half shares the space with the title instead of adding to it: a label 14 px
    // tall needs 7 px, and a title room of 30 px already covers it.
    m.top = std::max(value_ticks_shown ? tallest_value_tick(text) / 2.0 : 0.0, extra_top_ + title_room);
    m.right = extra_right_;
  } else {
    if (!category_labels_.empty()) m.left += category_label_pad_ + widest_category_label(text);
    if (!category_axis_label_.empty()) {
      m.left += category_axis_label_pad_ + text.width(category_axis_label_, vertical_label);
    }
    if (value_ticks_shown) m.bottom += value_tick_pad() + tallest_value_tick(text);
    if (!value_axis_label_.empty()) {
      m.bottom += value_axis_label_pad_ + text.height(value_axis_label_, axis_label_style());
    }
    m.top = extra_top_ + title_room;
    // The label at the right-hand limit is centred on its tick and reaches half its width past the
    // area.
    m.right = extra_right_ + (value_ticks_shown ? widest_value_tick(text) / 2.0 : 0.0);
  }
  return m;
}

// The part of margins() taken by the category names alone: pad plus deepest name, without
// extra_bottom_ or the axis label.
double Axes::category_labels_depth(const TextPainter& text) const {
  if (category_labels_.empty()) return 0.0;
  return category_label_pad_ + (direction_ == ValueDirection::Up ? tallest_category_label(text)
                                                                 : widest_category_label(text));
}

double Axes::value_length() const {
  return direction_ == ValueDirection::Up ? area_.height : area_.width;
}

// Pixels per unit of category position, which is the distance between the centres of two
// neighbouring categories.
double Axes::slot_px() const {
  const double length = direction_ == ValueDirection::Up ? area_.width : area_.height;
  return length / (category_high_ - category_low_);
}

// Maps a value linearly into the area without clamping, so a value beyond the limits lands outside
// it. Pixel rows count downwards, hence the subtraction for Up: with limits 0 to 200, a height of
// 400 and the bottom at 450, the value 50 gives t = 0.25 and y = 350.
double Axes::value_px(double value) const {
  const double span = limits_.high - limits_.low;
  // Limits without a positive span would divide by zero or flip the axis; every value then sits in
  // the middle.
  const double t = span > 0.0 ? (value - limits_.low) / span : 0.5;
  return direction_ == ValueDirection::Up ? area_.bottom() - t * area_.height
                                          : area_.left() + t * area_.width;
}

double Axes::category_px(double position) const {
  const double t = (position - category_low_) / (category_high_ - category_low_);
  // For horizontal bars position 0 is at the top, so categories read downwards in the order given.
  return direction_ == ValueDirection::Up ? area_.left() + t * area_.width
                                          : area_.top() + t * area_.height;
}

double Axes::clamped_value(double value) const {
  // std::clamp requires its lower bound not to exceed the upper one, so the limits are put in
  // order first.
  return std::clamp(value, std::min(limits_.low, limits_.high),
                    std::max(limits_.low, limits_.high));
}

// Saves the context and leaves it clipped to the plot area; the caller must balance this with
// cairo_restore(). Labels lie outside the area and would vanish if drawn before that.
void Axes::clip(cairo_t* context) const {
  cairo_save(context);
  cairo_rectangle(context, area_.x, area_.y, area_.width, area_.height);
  cairo_clip(context);
}

void Axes::draw_grid(const Figure& figure) const {
  cairo_t* context = figure.context();
  cairo_save(context);
  set_colour(context, style_.grid);
  cairo_set_line_width(context, style_.px(GRID_WIDTH_PT));
  for (const Tick& tick : value_ticks_) {
    const double at = value_px(tick.value);
    if (direction_ == ValueDirection::Up) {
      cairo_move_to(context, area_.left(), at);
      cairo_line_to(context, area_.right(), at);
    } else {
      cairo_move_to(context, at, area_.top());
      cairo_line_to(context, at, area_.bottom());
    }
  }
  cairo_stroke(context);
  cairo_restore(context);
}

void Axes::draw_frame(cairo_t* context) const {
  cairo_save(context);
  set_colour(context, style_.frame);
  cairo_set_line_width(context, style_.px(FRAME_WIDTH_PT));
  // The sides are separate segments; square caps extend each by half the line width, which fills
  // the corners where two of them meet.
  cairo_set_line_cap(context, CAIRO_LINE_CAP_SQUARE);
  const auto line = [&](double x0, double y0, double x1, double y1) {
    cairo_move_to(context, x0, y0);
    cairo_line_to(context, x1, y1);
  };
  if (frame_.left) line(area_.left(), area_.top(), area_.left(), area_.bottom());
  if (frame_.bottom) line(area_.left(), area_.bottom(), area_.right(), area_.bottom());
  if (frame_.top) line(area_.left(), area_.top(), area_.right(), area_.top());
  if (frame_.right) line(area_.right(), area_.top(), area_.right(), area_.bottom());
  cairo_stroke(context);
  cairo_restore(context);
}

void Axes::draw_value_ticks(const TextPainter& text) const {
  if (!show_value_tick_labels_) return;
  // With limits 0 to 200 the tolerance is 0.0002, so a tick at 200.0001 keeps its label and one at
  // 200.001 loses it. Spans below 1 use the bare 1e-6.
  const double tolerance = OUTSIDE_TOLERANCE * std::max(1.0, std::fabs(limits_.high - limits_.low));
  for (const Tick& tick : value_ticks_) {
    if (tick.value < std::min(limits_.low, limits_.high) - tolerance ||
        tick.value > std::max(limits_.low, limits_.high) + tolerance) {
      continue;
    }
    const double at = value_px(tick.value);
    if (direction_ == ValueDirection::Up) {
      text.draw(tick.label, tick_style(), area_.left() - value_tick_pad(), at, HAlign::Right,
                VAlign::Centre);
    } else {
      text.draw(tick.label, tick_style(), at, area_.bottom() + extra_bottom_ + value_tick_pad(),
                HAlign::Centre, VAlign::Top);
    }
  }
}

// Returns one entry per category name, adapted to the width of a slot. If all names fit, they come
// back unchanged. Otherwise names whose lines stack along the axis are shortened to the number of
// lines a slot holds, and where even that is impossible only every step-th name is kept. Dropped
// names become empty strings, so the indices still match the category positions.
std::vector<std::string> Axes::fitted_category_labels(const TextPainter& text) const {
  const double slot = SLOT_FILL * slot_px();
  const auto along_axis = [&](const std::string& label) {
    return direction_ == ValueDirection::Up ? text.width(label, category_label_style_)
                                            : text.height(label, category_label_style_);
  };
  double longest = 0.0;
  for (const auto& label : category_labels_) longest = std::max(longest, along_axis(label));
  if (longest <= slot) return category_labels_;

  // Lines stack along the axis for upright names under bars and level names beside boxes.
  const bool lines_along_axis =
      (direction_ == ValueDirection::Up) == (std::fmod(std::fabs(category_label_style_.rotation_deg), 180.0) > 45.0);
  // The extent of a single line along the axis; the sample has both a tall letter and a descender.
  const double line = along_axis("Ag");
  std::vector<std::string> fitted;
  fitted.reserve(category_labels_.size());
  if (lines_along_axis && line <= slot) {
    // A slot of 40 px leaves 38 after SLOT_FILL; with lines of 15 px that allows two. The
    // condition above guarantees at least one.
    const int lines = static_cast<int>(slot / line);
    for (const auto& label : category_labels_) fitted.push_back(text.shortened(label, category_label_style_, lines));
    return fitted;
  }
  const double needed = lines_along_axis ? line : longest;
  // Names 90 px long in a usable slot of 38 px give ceil(2.37) = 3, so names 0, 3, 6 and so on
  // remain. The floor of 1 px keeps a vanishing slot from dividing by zero.
  const auto step = static_cast<std::size_t>(std::ceil(needed / std::max(slot, 1.0)));
  for (std::size_t i = 0; i < category_labels_.size(); ++i) {
    if (i % step != 0) {
      fitted.emplace_back();
    } else {
      fitted.push_back(lines_along_axis ? text.shortened(category_labels_[i], category_label_style_, 1)
                                        : category_labels_[i]);
    }
  }
  return fitted;
}

void Axes::draw_category_labels(const TextPainter& text) const {
  const std::vector<std::string> labels = fitted_category_labels(text);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    const double at = category_px(static_cast<double>(i));
    if (direction_ == ValueDirection::Up) {
      text.draw(labels[i], category_label_style_, at, area_.bottom() + extra_bottom_ + category_label_pad_,
                HAlign::Centre, VAlign::Top);
    } else {
      text.draw(labels[i], category_label_style_, area_.left() - category_label_pad_, at, HAlign::Right,
                VAlign::Centre);
    }
  }
}

// Places each axis label beyond the ticks or names on its side, repeating the sums of margins().
// It uses the full category names as well, so the label stays put when the drawn names are
// shortened.
void Axes::draw_axis_labels(const TextPainter& text) const {
  TextStyle vertical_label = axis_label_style();
  vertical_label.rotation_deg = 90.0;
  const bool value_ticks_shown = show_value_tick_labels_ && !value_ticks_.empty();
  if (direction_ == ValueDirection::Up) {
    if (!value_axis_label_.empty()) {
      const double ticks = value_ticks_shown ? value_tick_pad() + widest_value_tick(text) : 0.0;
      text.draw(value_axis_label_, vertical_label, area_.left() - ticks - value_axis_label_pad_,
                area_.centre_y(), HAlign::Right, VAlign::Centre);
    }
    if (!category_axis_label_.empty()) {
      const double labels =
          category_labels_.empty() ? 0.0 : category_label_pad_ + tallest_category_label(text);
      text.draw(category_axis_label_, axis_label_style(), area_.centre_x(),
                area_.bottom() + extra_bottom_ + labels + category_axis_label_pad_, HAlign::Centre,
                VAlign::Top);
    }
  } else {
    if (!value_axis_label_.empty()) {
      const double ticks = value_ticks_shown ? value_tick_pad() + tallest_value_tick(text) : 0.0;
      text.draw(value_axis_label_, axis_label_style(), area_.centre_x(),
                area_.bottom() + extra_bottom_ + ticks + value_axis_label_pad_, HAlign::Centre,
                VAlign::Top);
    }
    if (!category_axis_label_.empty()) {
      const double labels =
          category_labels_.empty() ? 0.0 : category_label_pad_ + widest_category_label(text);
      text.draw(category_axis_label_, vertical_label,
                area_.left() - labels - category_axis_label_pad_, area_.centre_y(), HAlign::Right,
                VAlign::Centre);
    }
  }
  if (!title_.empty()) {
    // Anchored at its bottom edge, so a title of several lines grows upwards, away from the plot.
    text.draw(title_, title_style_, area_.centre_x(), area_.top() - extra_top_ - title_pad_,
              HAlign::Centre, VAlign::Bottom);
  }
}

// Leaves out the grid, which has its own call and can thus go beneath the data while frame and
// labels go on top. Must run without the clipping of clip() in force.
void Axes::draw_frame_and_labels(const Figure& figure) const {
  draw_frame(figure.context());
  draw_value_ticks(figure.text());
  draw_category_labels(figure.text());
  draw_axis_labels(figure.text());
}

}  // namespace zuna::charts
