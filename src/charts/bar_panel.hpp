#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "charts/axes.hpp"
#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"
#include "charts/colour.hpp"
#include "charts/figure.hpp"
#include "charts/text_painter.hpp"

namespace zuna::charts {

struct Bar {
  double value = 0.0;
  Colour colour;
  std::string label;  // drawn at the bar's end, rotated 45°
};

// How far labels reach beyond the top and the bottom of a plot area, in pixels.
struct LabelOverhang {
  double top = 0.0;
  double bottom = 0.0;
};

// The bars of one panel with their value labels: a label stands above the end of a bar of 0 or
// more and hangs right-aligned below the end of a negative one; white rims keep labels readable
// over grid and average lines. A bar cut off by the value range shows a break near its cut end,
// and its label stands just outside the panel beyond the cut, clear of the bar.
class BarPanel {
 public:
  // Throws ChartError for a value that is not a number.
  BarPanel(std::vector<Bar> bars, const ChartStyle& style);

  const std::vector<Bar>& bars() const { return bars_; }
  TextStyle label_style() const;
  // Distance in pixels from a bar's end to the far side of its label.
  double label_reach(const TextPainter& text, const Bar& bar) const;

  // Slot positions (low, high) that keep every label inside a plot area width_px wide.
  std::pair<double, double> category_range(const TextPainter& text, double width_px) const;

  // Where the labels reach beyond the plot area of the axes at its value range.
  LabelOverhang overhang(const TextPainter& text, const Axes& axes) const;

  void draw_bars(const Figure& figure, const Axes& axes) const;
  void draw_labels(const Figure& figure, const Axes& axes) const;

 private:
  void draw_break(cairo_t* context, double centre, double half_width, double edge, bool at_top) const;

  std::vector<Bar> bars_;
  const ChartStyle& style_;
};

// The bars of a table in rainbow colours: its sums, or its monthly averages.
std::vector<Bar> rainbow_bars(const BarTable& table, bool monthly, const ChartTexts& texts);
std::vector<std::string> category_names(const BarTable& table);

// The value range of panels that share one range and one plot height (length_px): it holds
// zero, every bar and the extra values, and leaves room for every label inside the panel.
AxisLimits fitting_bar_limits(const std::vector<const BarPanel*>& panels, const TextPainter& text,
                              double length_px, const std::vector<double>& extra_values = {});

// Reserves room above and below the plot area for the labels that reach beyond it; `refit` lays
// the panels out again. A few rounds settle it, as the room taken shortens the value axis.
void reserve_label_room(const std::vector<std::pair<Axes*, const BarPanel*>>& panels,
                        const TextPainter& text, const std::function<void()>& refit);

}  // namespace zuna::charts
