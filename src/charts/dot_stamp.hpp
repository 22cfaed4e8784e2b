#pragma once

#include <cairo.h>

#include <vector>

#include "charts/rect.hpp"

namespace zuna::charts {

// One antialiased black disc, stamped straight into an image surface at each dot's pixel:
// thousands of dots cost a few blends each instead of a path to fill. Dots land on whole
// pixels; parts outside the clip rectangle are left out.
class DotStamp {
 public:
  explicit DotStamp(double diameter_px);

  // `surface` must be an ARGB32 image surface; the caller flushes it before and marks it
  // dirty after the dots.
  void stamp(cairo_surface_t* surface, double x, double y, const Rect& clip) const;

 private:
  int size_;
  std::vector<double> coverage_;  // size_ × size_, row by row
};

}  // namespace zuna::charts
