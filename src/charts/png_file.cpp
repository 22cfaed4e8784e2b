/*
 * Flattens a cairo image surface onto white and hands the packed RGB bytes to libpng's simplified
 * write API. The pixels are converted in full before the file is opened. Failures to open, encode
 * or flush all end as ChartError.
 */
#include "charts/png_file.hpp"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charts/chart_error.hpp"

namespace zuna::charts {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Cairo keeps native-endian 0xAARRGGBB words with premultiplied colour; over white a pixel is
// its colour plus the part of white that shows through.
std::vector<std::uint8_t> rgb_over_white(cairo_surface_t* surface, int width, int height) {
  // Rows are found by stride, which counts bytes and may be larger than width * 4, so the buffer
  // can't be walked as one run of pixels.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      // Premultiplied channels don't exceed alpha, so channel plus white stays within 255.
      // Half-opaque red 0x80800000 gives white = 127 and the bytes 255, 127, 127.
      const auto white = static_cast<std::uint8_t>(255 - (pixel >> 24));
      *out++ = static_cast<std::uint8_t>(((pixel >> 16) & 0xFF) + white);
      *out++ = static_cast<std::uint8_t>(((pixel >> 8) & 0xFF) + white);
      *out++ = static_cast<std::uint8_t>((pixel & 0xFF) + white);
    }
  }
  return rgb;
}

}  // namespace

void write_png_file(cairo_surface_t* surface, const std::filesystem::path& path) {
  // Drawing still pending in cairo must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const std::vector<std::uint8_t> rgb = rgb_over_white(surface, width, height);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;

  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw ChartError("cannot open " + path.string() + " for writing");
  // The row stride counts components, three per pixel, with no padding, as rgb_over_white packs
  // them.
  const bool written = png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), width * 3, nullptr) != 0;
  const std::string message = image.message;
  png_image_free(&image);
  if (!written) throw ChartError("cannot write " + path.string() + ": " + message);
  // FileCloser drops the result of fclose, so buffered bytes are pushed out here, where a failure
  // can still be thrown.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw ChartError("cannot write " + path.string());
}

}  // namespace zuna::charts
