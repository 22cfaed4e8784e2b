/*
 * Builds the two text styles for category names from the chart's style. Both right-align their
 * lines and share size and colour; they differ in rotation and in the length at which names wrap.
 */
#include "charts/category_labels.hpp"

namespace zuna::charts {

namespace {

constexpr double UPRIGHT_WRAP_IN = 2.6;
constexpr double SIDE_WRAP_IN = 2.8;

}  // namespace

TextStyle upright_category_style(const ChartStyle& style) {
  TextStyle label;
  label.size_pt = style.tick_label_pt;
  label.colour = style.text;
  label.rotation_deg = 90.0;
  label.line_align = LineAlign::Right;
  label.wrap_px = style.inches(UPRIGHT_WRAP_IN);
  return label;
}

TextStyle side_category_style(const ChartStyle& style) {
  TextStyle label;
  label.size_pt = style.tick_label_pt;
  label.colour = style.text;
  label.line_align = LineAlign::Right;
  label.wrap_px = style.inches(SIDE_WRAP_IN);
  return label;
}

}  // namespace zuna::charts
