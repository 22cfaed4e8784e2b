/*
 * Turns one margin per panel into equally sized plot areas: the widest margins of each column and
 * row, and the gaps between panels, are taken off the area, and the rest is divided evenly.
 * Margins and results are both ordered row by row, so result i belongs to margins[i].
 */
#include "charts/panel_grid.hpp"

#include <algorithm>
#include <stdexcept>

namespace zuna::charts {

std::vector<Rect> grid_areas(const Rect& area, std::size_t rows, std::size_t columns,
                             const std::vector<Margins>& margins, const GridSpacing& spacing) {
  if (rows == 0 || columns == 0 || margins.size() != rows * columns) {
    throw std::invalid_argument("panel grid needs one margin per panel");
  }
  std::vector<double> left(columns, 0.0), right(columns, 0.0), top(rows, 0.0), bottom(rows, 0.0);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const Margins& m = margins[r * columns + c];
      left[c] = std::max(left[c], m.left);
      right[c] = std::max(right[c], m.right);
      top[r] = std::max(top[r], m.top);
      bottom[r] = std::max(bottom[r], m.bottom);
    }
  }
  // min_left counts from x = 0, not from the area's left edge: with area.x at 20 and min_left at
  // 60, the first column's left margin is at least 40.
  left[0] = std::max(left[0], spacing.min_left - area.x);

  double fixed_width = spacing.column_gap * static_cast<double>(columns - 1);
  for (std::size_t c = 0; c < columns; ++c) fixed_width += left[c] + right[c];
  double fixed_height = spacing.row_gap * static_cast<double>(rows - 1);
  for (std::size_t r = 0; r < rows; ++r) fixed_height += top[r] + bottom[r];
  // The floor of 1 keeps the sizes positive when margins and gaps use up the whole area.
  const double cell_width = std::max(area.width - fixed_width, 1.0) / static_cast<double>(columns);
  const double cell_height = std::max(area.height - fixed_height, 1.0) / static_cast<double>(rows);

  std::vector<Rect> areas;
  areas.reserve(rows * columns);
  double y = area.y;
  for (std::size_t r = 0; r < rows; ++r) {
    y += top[r];
    double x = area.x;
    for (std::size_t c = 0; c < columns; ++c) {
      x += left[c];
      areas.push_back({x, y, cell_width, cell_height});
      x += cell_width + right[c] + spacing.column_gap;
    }
    y += cell_height + bottom[r] + spacing.row_gap;
  }
  return areas;
}

}  // namespace zuna::charts
