#pragma once

#include <string>

#include "charts/colour.hpp"

namespace zuna::charts {

// The look shared by all charts. Font sizes are in points; the charts' own sizes (titles 18,
// average labels 14, separator labels 12) stand apart from the base sizes, which the style
// scales by FONT_SCALE.
struct ChartStyle {
  static constexpr double FONT_SCALE = 1.2;

  double pixels_per_inch = 100.0;
  std::string font_family = "DejaVu Sans";

  double tick_label_pt = 11.0 * FONT_SCALE;
  double axis_label_pt = 12.0 * FONT_SCALE;
  double panel_title_pt = 12.0 * FONT_SCALE;
  double value_label_pt = 9.5 * FONT_SCALE;
  double pie_label_pt = 11.0 * FONT_SCALE;
  double pie_percent_pt = 9.5 * FONT_SCALE;

  Colour background = Colour::from_hex(0xFFFFFF);
  Colour text = Colour::from_hex(0x262626);
  Colour grid = Colour::from_hex(0xDDDDDD);
  Colour frame = Colour::from_hex(0x9A9A9A);
  Colour outline = Colour::from_hex(0x404040);  // box and violin outlines, whiskers, medians

  // Breathing room around the drawn content, as the tight bounding box leaves it.
  double figure_pad_in = 0.12;

  double px(double points) const { return points * pixels_per_inch / 72.0; }
  double inches(double in) const { return in * pixels_per_inch; }
};

}  // namespace zuna::charts
