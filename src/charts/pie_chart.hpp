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
// names outside, a drop shadow, the sub-title above each pie. An empty table leaves its pie
// out; a negative or non-finite share, or shares that sum to 0, throw ChartError and nothing
// is written.
void draw_pie_chart(const PieChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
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
