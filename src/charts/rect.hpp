#pragma once

#include <algorithm>

namespace zuna::charts {

// An axis-parallel rectangle in pixels, y downwards.
struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  double left() const { return x; }
  double right() const { return x + width; }
  double top() const { return y; }
  double bottom() const { return y + height; }
  double centre_x() const { return x + width / 2.0; }
  double centre_y() const { return y + height / 2.0; }

  Rect united(const Rect& other) const {
    const double l = std::min(left(), other.left());
    const double t = std::min(top(), other.top());
    return {l, t, std::max(right(), other.right()) - l, std::max(bottom(), other.bottom()) - t};
  }
  bool intersects(const Rect& other) const {
    return left() < other.right() && other.left() < right() && top() < other.bottom() &&
           other.top() < bottom();
  }
};

// Room a panel needs around its plot area for its labels, in pixels.
struct Margins {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

}  // namespace zuna::charts
