/*
 * Checks a PNG banner and an ICNS icon in a directory fixed at compile time, so that a missing,
 * blank or mangled picture fails a test. The content checks decode a file with load() and look at
 * sizes and colours through pixel(), while the container check walks the raw ICNS bytes without
 * any decoder. The tests share nothing but the constant paths and can run in any order.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zuna {
namespace {

namespace fs = std::filesystem;

// Must stay above the two paths built from it: globals of one file are initialised in the order of
// their definition.
const fs::path kSuppldata = ZUNA_SUPPLDATA_DIR_FOR_TESTS;
const fs::path kProgressPicture = kSuppldata / "ZUNA-Progress_pic.png";
const fs::path kIcon = kSuppldata / "ZUNA-Icon_64.icns";

struct PixbufDeleter {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// Returns null after recording a failure, so callers need ASSERT_TRUE on the result before they
// use it.
Pixbuf load(const fs::path& path) {
  GError* error = nullptr;
  Pixbuf pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (error) {
    ADD_FAILURE() << path << ": " << error->message;
    g_error_free(error);
  }
  return pixbuf;
}

// GdkPixbuf sniffs content, so a PNG named .icns would load too; the loader's name tells.
std::string format_of(const fs::path& path) {
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr);
  if (!format) return "";
  gchar* name = gdk_pixbuf_format_get_name(format);
  // The name is a copy that the caller has to free, so it goes into the string before g_free.
  std::string result = name ? name : "";
  g_free(name);
  return result;
}

struct Rgba {
  int r, g, b, a;
};

Rgba pixel(GdkPixbuf* p, int x, int y) {
  // Rows may be padded, so the step from row to row is the rowstride and not width times channels.
  const guchar* row = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p);
  const guchar* px = row + x * gdk_pixbuf_get_n_channels(p);
  return {px[0], px[1], px[2], gdk_pixbuf_get_has_alpha(p) ? px[3] : 255};
}

std::vector<unsigned char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, highest first, without a range check: the caller makes sure that at + 3 is
// inside. 00 00 01 08 gives 264.
std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

TEST(PicturesTest, BothPicturesAreStaged) {
  EXPECT_TRUE(fs::is_regular_file(kProgressPicture)) << kProgressPicture;
  EXPECT_TRUE(fs::is_regular_file(kIcon)) << kIcon;
}

TEST(PicturesTest, ProgressPictureIsAWideBannerSharpAtDashboardHeight) {
  EXPECT_EQ(format_of(kProgressPicture), "png");
  Pixbuf p = load(kProgressPicture);
  ASSERT_TRUE(p);
  const int w = gdk_pixbuf_get_width(p.get());
  const int h = gdk_pixbuf_get_height(p.get());
  // The dashboard shows it 200 px high; anything smaller would be upscaled and blurry.
  EXPECT_GE(h, 200);
  EXPECT_GE(w, 2 * h);
  EXPECT_LE(w, 4 * h);
}

TEST(PicturesTest, ProgressPictureHasVisibleContentInTheBrandGreen) {
  Pixbuf p = load(kProgressPicture);
  ASSERT_TRUE(p);
  const int w = gdk_pixbuf_get_width(p.get());
  const int h = gdk_pixbuf_get_height(p.get());
  double sum = 0, sum_sq = 0;
  int green = 0, light = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba c = pixel(p.get(), x, y);
      const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
      sum += luma;
      sum_sq += luma * luma;
      // Green must lead both other channels by more than 50: (0, 100, 0) counts, while a grey or
      // white pixel never does.
      if (c.g > c.r + 50 && c.g > c.b + 50) ++green;
      if (luma > 220) ++light;
    }
  }
  const double n = static_cast<double>(w) * h;
  const double mean = sum / n;
  // Square root of the mean square minus the squared mean: one flat colour gives about 0, half
  // black and half luma 200 gives 100.
  const double deviation = std::sqrt(sum_sq / n - mean * mean);
  EXPECT_GT(deviation, 20.0) << "looks blank";
  // Light background carrying green lettering and mark.
  EXPECT_GT(light, n / 2);
  EXPECT_GT(green, n / 50);
  EXPECT_LT(green, n / 2);
}

TEST(PicturesTest, IconIsAnIcnsContainerWithConsistentLengths) {
  const std::vector<unsigned char> bytes = read_bytes(kIcon);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "icns");
  EXPECT_EQ(be32(bytes, 4), bytes.size());
  std::size_t at = 8;
  int elements = 0;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t length = be32(bytes, at + 4);
    // The length includes the element's own 8-byte header. A smaller value is rejected because 0
    // would keep the loop in place for ever.
    ASSERT_GE(length, 8u);
    at += length;
    ++elements;
  }
  EXPECT_EQ(at, bytes.size()) << "an element length overruns the file";
  EXPECT_GE(elements, 1);
}

TEST(PicturesTest, IconLoadsThroughTheIcnsLoaderAsASquareMark) {
  EXPECT_EQ(format_of(kIcon), "icns");
  Pixbuf p = load(kIcon);
  ASSERT_TRUE(p);
  const int w = gdk_pixbuf_get_width(p.get());
  const int h = gdk_pixbuf_get_height(p.get());
  EXPECT_EQ(w, h);
  EXPECT_GE(w, 64);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(p.get()));
  // Rounded tile: see-through corners, solid green middle.
  EXPECT_EQ(pixel(p.get(), 0, 0).a, 0);
  EXPECT_EQ(pixel(p.get(), w - 1, 0).a, 0);
  // A tenth of the width in from the left at half height, which is (6, 32) in a 64 px icon.
  const Rgba middle = pixel(p.get(), w / 10, h / 2);
  EXPECT_EQ(middle.a, 255);
  EXPECT_GT(middle.g, middle.r + 50);
}

}  // namespace
}  // namespace zuna
