#include "charts/figure.hpp"

#include <cmath>
#include <fstream>
#include <string>
#include <system_error>

#include "charts/chart_error.hpp"

namespace zuna::charts {

namespace {

SurfacePtr make_surface(double width, double height) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                static_cast<int>(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw ChartError(std::string("cannot create a chart image: ") +
                     cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  return surface;
}

// No exception may cross cairo's callback: failures become a write error.
cairo_status_t write_chunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::ofstream*>(closure);
  out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
  return out->good() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::filesystem::path partial_path(const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  partial += ".part";
  return partial;
}

}  // namespace

Figure::Figure(double width_in, double height_in, const ChartStyle& style)
    : style_(style),
      width_(std::round(style.inches(width_in))),
      height_(std::round(style.inches(height_in))),
      surface_(make_surface(width_, height_)),
      context_(cairo_create(surface_.get())),
      text_(context_.get(), style) {
  set_colour(context(), style_.background);
  cairo_paint(context());
}

Rect Figure::content_area() const {
  const double pad = style_.inches(style_.figure_pad_in);
  return {pad, pad, width_ - 2.0 * pad, height_ - 2.0 * pad};
}

TextStyle Figure::title_style(double size_pt) const {
  TextStyle title;
  title.size_pt = size_pt;
  title.weight = 700;
  title.colour = style_.text;
  title.wrap_px = content_area().width;
  return title;
}

Rect Figure::draw_title(const std::string& title, double size_pt) const {
  const Rect area = content_area();
  const Rect box = text_.draw(title, title_style(size_pt), area.centre_x(), area.top(),
                              HAlign::Centre, VAlign::Top);
  const double below = box.bottom() + style_.px(size_pt) * 0.6;
  return {area.x, below, area.width, area.bottom() - below};
}

void Figure::save_png(const std::filesystem::path& path) const {
  cairo_surface_flush(surface_.get());
  if (const cairo_status_t status = cairo_status(context()); status != CAIRO_STATUS_SUCCESS) {
    throw ChartError(std::string("drawing failed: ") + cairo_status_to_string(status));
  }
  const std::filesystem::path partial = partial_path(path);
  cairo_status_t status = CAIRO_STATUS_WRITE_ERROR;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) status = cairo_surface_write_to_png_stream(surface_.get(), write_chunk, &out);
    out.close();
    if (!out) status = CAIRO_STATUS_WRITE_ERROR;
  }
  std::error_code error;
  if (status == CAIRO_STATUS_SUCCESS) std::filesystem::rename(partial, path, error);
  if (status != CAIRO_STATUS_SUCCESS || error) {
    std::filesystem::remove(partial, error);
    throw ChartError(std::string("cannot write the file: ") +
                     (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status)
                                                     : "cannot rename the written file"));
  }
}

void set_colour(cairo_t* context, const Colour& colour) {
  cairo_set_source_rgba(context, colour.red, colour.green, colour.blue, colour.alpha);
}

}  // namespace zuna::charts
