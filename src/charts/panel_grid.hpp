#pragma once

#include <cstddef>
#include <vector>

#include "charts/rect.hpp"

namespace zuna::charts {

struct GridSpacing {
  double column_gap = 0.0;
  double row_gap = 0.0;
  double min_left = 0.0;  // least room left of the first column's plot areas
};

// Plot areas of rows × columns panels inside `area` (row by row): the margins of panels in one
// column are lined up, and so are those in one row; the plot areas share the rest equally.
std::vector<Rect> grid_areas(const Rect& area, std::size_t rows, std::size_t columns,
                             const std::vector<Margins>& margins, const GridSpacing& spacing);

}  // namespace zuna::charts
