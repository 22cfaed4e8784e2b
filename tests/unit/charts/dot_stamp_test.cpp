/*
 * Stamps black dots straight into the pixels of a white image and reads single pixels back to
 * check the middle, the rim, the surroundings and the clip.
 */
#include "charts/dot_stamp.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "charts/cairo_handles.hpp"

namespace zuna::charts {
namespace {

// An ARGB32 pixel is one 32-bit number with alpha in the top byte. The stride counts bytes and may
// exceed the width times four, so rows are found through it.
std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
}

TEST(DotStampTest, ADotIsBlackInsideAntialiasedAtItsEdgeAndCutAtTheClip) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40));
  {
    ContextPtr context(cairo_create(surface.get()));
    cairo_set_source_rgb(context.get(), 1.0, 1.0, 1.0);
    cairo_paint(context.get());
  }
  // Cairo must finish pending drawing before the pixels are touched directly.
  cairo_surface_flush(surface.get());
  const DotStamp dot(8.0);
  dot.stamp(surface.get(), 10.0, 10.0, {0.0, 0.0, 40.0, 40.0});
  dot.stamp(surface.get(), 30.0, 30.0, {0.0, 0.0, 30.0, 40.0});  // its right half is clipped

  EXPECT_EQ(pixel(surface.get(), 10, 10), 0xFF000000u) << "the middle is black";
  EXPECT_EQ(pixel(surface.get(), 10, 1), 0xFFFFFFFFu) << "beyond the radius stays white";
  // The size 8 is a diameter. This pixel's corners lie 2.8 to 4.2 from the centre at (10, 10), so
  // the rim at 4 runs through it.
  const std::uint32_t edge = pixel(surface.get(), 12, 7);  // where the rim crosses at 45°
  EXPECT_GT(edge & 0xFFu, 0u) << "the edge is grey, neither white nor black";
  EXPECT_LT(edge & 0xFFu, 0xFFu);
  EXPECT_EQ(edge >> 24, 0xFFu) << "the image stays opaque";
  EXPECT_EQ(pixel(surface.get(), 28, 30), 0xFF000000u);
  // Inside the dot's radius, but right of the clip's edge at 30.
  EXPECT_EQ(pixel(surface.get(), 31, 30), 0xFFFFFFFFu) << "nothing beyond the clip";
}

}  // namespace
}  // namespace zuna::charts
