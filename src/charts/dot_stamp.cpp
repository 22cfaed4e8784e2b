/*
 * Computes the coverage of a disc once and then blends it into image pixels for each dot. The
 * constructor fills a square table with the covered share of every pixel; stamping rounds the
 * dot's position to whole pixels, cuts the square to surface and clip, and darkens what remains.
 * Since the table never changes afterwards, one stamp serves any number of dots of the same
 * diameter.
 */
#include "charts/dot_stamp.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zuna::charts {

namespace {

constexpr int SAMPLES = 4;  // per pixel and direction, for the antialiased edge

}  // namespace

// The two extra pixels leave an empty rim around the disc: a diameter of 5 gives a 7 by 7 table
// with its centre at 3.5.
DotStamp::DotStamp(double diameter_px)
    : size_(static_cast<int>(std::ceil(diameter_px)) + 2),
      coverage_(static_cast<std::size_t>(size_ * size_), 0.0) {
  const double radius = diameter_px / 2.0;
  const double centre = size_ / 2.0;
  for (int row = 0; row < size_; ++row) {
    for (int column = 0; column < size_; ++column) {
      int inside = 0;
      for (int sy = 0; sy < SAMPLES; ++sy) {
        for (int sx = 0; sx < SAMPLES; ++sx) {
          // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel; 12 of 16 inside the radius give a
          // coverage of 0.75.
          const double dx = column + (sx + 0.5) / SAMPLES - centre;
          const double dy = row + (sy + 0.5) / SAMPLES - centre;
          inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
        }
      }
      coverage_[static_cast<std::size_t>(row * size_ + column)] = inside / double(SAMPLES * SAMPLES);
    }
  }
}

void DotStamp::stamp(cairo_surface_t* surface, double x, double y, const Rect& clip) const {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int left = static_cast<int>(std::lround(x - size_ / 2.0));
  const int top = static_cast<int>(std::lround(y - size_ / 2.0));
  // Clip edges round inwards, so a left edge of 10.3 starts at column 11 and partly clipped pixels
  // are left out. Without overlap the first index is not below the last and the loops do nothing.
  const int first_column = std::max({left, 0, static_cast<int>(std::ceil(clip.left()))});
  const int last_column = std::min({left + size_, width, static_cast<int>(std::floor(clip.right()))});
  const int first_row = std::max({top, 0, static_cast<int>(std::ceil(clip.top()))});
  const int last_row = std::min({top + size_, height, static_cast<int>(std::floor(clip.bottom()))});
  for (int row = first_row; row < last_row; ++row) {
    // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
    auto* pixels = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    for (int column = first_column; column < last_column; ++column) {
      const double cover = coverage_[static_cast<std::size_t>((row - top) * size_ + (column - left))];
      if (cover <= 0.0) continue;
      // Black over premultiplied ARGB: every channel keeps the uncovered part, alpha gains the cover.
      const std::uint32_t pixel = pixels[column];
      const double keep = 1.0 - cover;
      const auto scaled = [&](int shift) {
        return static_cast<std::uint32_t>(std::lround(((pixel >> shift) & 0xFF) * keep)) << shift;
      };
      // On opaque white, a cover of 0.75 keeps alpha at 191.25 + 63.75 = 255 and lowers each
      // colour channel to 64.
      const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * cover + ((pixel >> 24) & 0xFF) * keep));
      pixels[column] = alpha << 24 | scaled(16) | scaled(8) | scaled(0);
    }
  }
}

}  // namespace zuna::charts
