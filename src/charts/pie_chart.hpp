#pragma once

#include <array>
#include <string>
#include <vector>

#include "charts/chart_colours.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"

namespace zuna::charts {

// A figure of two or four pies: slices pulled out (small ones further), percentages inside,
// names outside, a drop shadow, the sub-title above each pie. Long names wrap and are cut
// after a few lines; a percentage that does not fit inside its slice stands below the slice's
// name, and a name standing apart from its slice gets a leader line. All pies share one radius,
// never below a readable least radius; where the pies and names need more room, the figure
// grows. An empty table leaves its pie out; a negative or non-finite share, or shares that sum
// to 0, throw ChartError and nothing is written.
void draw_pie_chart(const PieChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
                    const ChartStyle& style);

// How a pie figure is laid out: the radius of its pies in pixels, its size and each slice's name
// as drawn (by PiePosition, only the pies drawn).
struct PieLayout {
  struct SliceLabel {
    std::string text;
    bool percent_outside = false;
  };
  double radius_px = 0.0;
  double width_in = 0.0;
  double height_in = 0.0;
  std::array<std::vector<SliceLabel>, 4> slices;
};

// Throws ChartError as draw_pie_chart does.
PieLayout pie_layout(const PieChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
                     const ChartStyle& style);

// The schemes of the three breakdown pies of a cost pie figure: positions 1 to 5 of the top-left
// table, skipping the two excluded main categories, each position giving the scheme of its
// number (blue, orange, green, red, purple); positions beyond the table count too.
std::array<SequentialScheme, 3> breakdown_schemes(const ShareTable& top_left,
                                                  const std::string& excluded_first,
                                                  const std::string& excluded_second);

// The slice colours of the four pies, by PiePosition.
std::array<std::vector<Colour>, 4> pie_colours(const PieChartEntry& entry, const ChartTexts& texts);

// Start angles of the four pies, by PiePosition, in degrees counter-clockwise from 3 o'clock.
inline constexpr std::array<double, 4> PIE_START_ANGLES{180.0, 75.0, 245.0, 0.0};

}  // namespace zuna::charts
