// Build-time generator for the installed pictures, so they are reviewable source rather
// than committed binaries.
//   zuna-make-pictures <progress-picture.png> <window-icon.icns>
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct Rgb {
  double r, g, b;
};
constexpr Rgb rgb(unsigned hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

// #006400 matches the charts, so the app reads as one piece.
constexpr Rgb kGreen = rgb(0x006400);
constexpr Rgb kGreenLight = rgb(0x0E8A2E);
constexpr Rgb kGreenDark = rgb(0x004A12);
constexpr Rgb kMint = rgb(0xBFE3C6);
constexpr Rgb kInk = rgb(0x17301C);
constexpr Rgb kGrey = rgb(0x5B6B60);
constexpr double kPi = 3.14159265358979323846;

constexpr const char* kFont = "DejaVu Sans";
constexpr const char* kName = "ZUNA";
constexpr const char* kTagLine = "Haushaltsbuch \u00B7 Finanzen im Blick";

void check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
}

void set_source(cairo_t* cr, Rgb c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

Pattern vertical_gradient(double y0, double y1) {
  Pattern p(cairo_pattern_create_linear(0, y0, 0, y1));
  check(cairo_pattern_status(p.get()), "gradient");
  return p;
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// The logo mark: a green tile with rising bars and a trend line, i.e. a household ledger
// at a glance. Shapes are chunky so the mark still reads when the icon is shown at 32-64 px.
void draw_mark(cairo_t* cr, double x, double y, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, size, size);

  // Soft shadow lifts the tile off light backgrounds without a hard outline.
  for (int i = 3; i >= 1; --i) {
    const double grow = 0.008 * i;
    rounded_rect(cr, 0.04 - grow, 0.05 - grow, 0.92 + 2 * grow, 0.92 + 2 * grow, 0.22 + grow);
    cairo_set_source_rgba(cr, 0, 0.15, 0.05, 0.05);
    cairo_fill(cr);
  }

  rounded_rect(cr, 0.04, 0.03, 0.92, 0.92, 0.22);
  Pattern tile = vertical_gradient(0.03, 0.95);
  add_stop(tile.get(), 0.0, kGreenLight);
  add_stop(tile.get(), 0.55, kGreen);
  add_stop(tile.get(), 1.0, kGreenDark);
  cairo_set_source(cr, tile.get());
  cairo_fill(cr);

  // Top sheen keeps the flat tile from looking dull.
  rounded_rect(cr, 0.04, 0.03, 0.92, 0.92, 0.22);
  Pattern sheen = vertical_gradient(0.03, 0.5);
  add_stop(sheen.get(), 0.0, {1, 1, 1}, 0.18);
  add_stop(sheen.get(), 1.0, {1, 1, 1}, 0.0);
  cairo_set_source(cr, sheen.get());
  cairo_fill(cr);

  constexpr double base = 0.78;
  constexpr double bar_w = 0.14;
  constexpr std::array<double, 3> bar_x{0.22, 0.43, 0.64};
  constexpr std::array<double, 3> bar_h{0.20, 0.32, 0.44};
  for (std::size_t i = 0; i < bar_x.size(); ++i) {
    rounded_rect(cr, bar_x[i], base - bar_h[i], bar_w, bar_h[i], 0.035);
    set_source(cr, i + 1 == bar_x.size() ? Rgb{1, 1, 1} : kMint);
    cairo_fill(cr);
  }

  // Trend line above the bars, ending in a dot: "im Blick".
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.05);
  cairo_move_to(cr, 0.20, 0.46);
  cairo_line_to(cr, 0.40, 0.34);
  cairo_line_to(cr, 0.54, 0.40);
  cairo_line_to(cr, 0.74, 0.22);
  set_source(cr, {1, 1, 1});
  cairo_stroke(cr);
  cairo_arc(cr, 0.76, 0.205, 0.06, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_arc(cr, 0.76, 0.205, 0.028, 0, 2 * kPi);
  set_source(cr, kGreen);
  cairo_fill(cr);

  cairo_restore(cr);
}

void use_font(cairo_t* cr, cairo_font_weight_t weight, double size) {
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, weight);
  cairo_set_font_size(cr, size);
}

// Largest size up to `preferred` at which `text` fits into `width`.
double fitting_size(cairo_t* cr, const char* text, double preferred, double width) {
  cairo_set_font_size(cr, preferred);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  return ext.x_advance <= width ? preferred : preferred * width / ext.x_advance;
}

Surface new_surface(int width, int height) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  check(cairo_surface_status(s.get()), "surface");
  return s;
}

Context new_context(cairo_surface_t* surface) {
  Context cr(cairo_create(surface));
  check(cairo_status(cr.get()), "context");
  // Unhinted metrics keep the measured layout and the rendered glyphs in agreement.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr.get(), options);
  cairo_font_options_destroy(options);
  return cr;
}

void finish(cairo_t* cr, cairo_surface_t* surface, const char* what) {
  check(cairo_status(cr), what);
  cairo_surface_flush(surface);
  check(cairo_surface_status(surface), what);
}

Surface draw_progress_picture() {
  constexpr int width = 600;
  constexpr int height = 200;
  Surface surface = new_surface(width, height);
  Context ctx = new_context(surface.get());
  cairo_t* cr = ctx.get();

  Pattern background = vertical_gradient(0, height);
  add_stop(background.get(), 0.0, {1, 1, 1});
  add_stop(background.get(), 1.0, rgb(0xEEF6EF));
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_set_source(cr, background.get());
  cairo_fill(cr);

  // Faint rising hills along the bottom edge echo the chart in the mark.
  cairo_move_to(cr, 0, height);
  cairo_line_to(cr, 0, 176);
  cairo_curve_to(cr, 140, 186, 240, 150, 360, 160);
  cairo_curve_to(cr, 460, 168, 520, 140, width, 128);
  cairo_line_to(cr, width, height);
  cairo_close_path(cr);
  set_source(cr, kGreen, 0.06);
  cairo_fill(cr);
  cairo_move_to(cr, 0, height);
  cairo_line_to(cr, 0, 188);
  cairo_curve_to(cr, 160, 196, 300, 170, 420, 178);
  cairo_curve_to(cr, 500, 183, 560, 170, width, 164);
  cairo_line_to(cr, width, height);
  cairo_close_path(cr);
  set_source(cr, kGreen, 0.08);
  cairo_fill(cr);

  constexpr double mark_size = 128;
  constexpr double mark_x = 40;
  constexpr double mark_y = (height - mark_size) / 2 - 6;
  draw_mark(cr, mark_x, mark_y, mark_size);

  constexpr double text_x = mark_x + mark_size + 30;
  constexpr double text_width = width - text_x - 36;

  use_font(cr, CAIRO_FONT_WEIGHT_BOLD, 88);
  cairo_text_extents_t name_ext;
  cairo_text_extents(cr, kName, &name_ext);
  const double name_baseline = mark_y + 86;
  cairo_move_to(cr, text_x - name_ext.x_bearing, name_baseline);
  set_source(cr, kGreen);
  cairo_show_text(cr, kName);

  use_font(cr, CAIRO_FONT_WEIGHT_NORMAL, 1);
  cairo_set_font_size(cr, fitting_size(cr, kTagLine, 21, text_width));
  cairo_move_to(cr, text_x, name_baseline + 40);
  set_source(cr, kGrey);
  cairo_show_text(cr, kTagLine);

  finish(cr, surface.get(), "progress picture");
  return surface;
}

Surface draw_icon(int size) {
  Surface surface = new_surface(size, size);
  Context ctx = new_context(surface.get());
  draw_mark(ctx.get(), 0, 0, size);
  finish(ctx.get(), surface.get(), "icon");
  return surface;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

std::vector<unsigned char> encode_png(cairo_surface_t* surface) {
  std::vector<unsigned char> png;
  check(cairo_surface_write_to_png_stream(surface, append_bytes, &png), "PNG encoding");
  return png;
}

void put_be32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Apple icon container with one PNG element. "ic08" (256x256) is the smallest PNG element
// GdkPixbuf's ICNS loader accepts; smaller PNG types (icp4..icp6, ic07) are rejected by it.
std::vector<unsigned char> wrap_icns(const std::vector<unsigned char>& png) {
  constexpr std::uint32_t header = 8;
  std::vector<unsigned char> out;
  out.reserve(png.size() + 2 * header);
  out.insert(out.end(), {'i', 'c', 'n', 's'});
  put_be32(out, static_cast<std::uint32_t>(2 * header + png.size()));
  out.insert(out.end(), {'i', 'c', '0', '8'});
  put_be32(out, static_cast<std::uint32_t>(header + png.size()));
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <progress-picture.png> <window-icon.icns> <desktop-icon.png>\n", argv[0]);
    return 2;
  }
  try {
    // Through a buffer rather than cairo_surface_write_to_png so a failed write is reported
    // with the path instead of a bare cairo status.
    write_file(argv[1], encode_png(draw_progress_picture().get()));
    const auto icon = encode_png(draw_icon(256).get());
    write_file(argv[2], wrap_icns(icon));
    // Desktops of Linux take the plain picture.
    write_file(argv[3], icon);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zuna-make-pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
