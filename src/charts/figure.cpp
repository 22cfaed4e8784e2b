/*
 * Holds the off-screen image that charts draw on and the rectangles they lay their content out in.
 * Drawing and measuring a title go through the same style and height calculation, so a layout
 * decided on a measuring figure matches the drawn one. A cairo context keeps its first error, so
 * save_png can check all earlier drawing with one status call before it writes the image.
 */
#include "charts/figure.hpp"

#include <cmath>
#include <string>
#include <system_error>

#include "charts/chart_error.hpp"
#include "charts/png_file.hpp"

namespace zuna::charts {

namespace {

SurfacePtr make_surface(double width, double height) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                static_cast<int>(height)));
  // cairo reports failure through an error surface rather than null, so the status is what has to
  // be tested.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw ChartError(std::string("cannot create a chart image: ") +
                     cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  return surface;
}

std::filesystem::path partial_path(const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  partial += ".part";
  return partial;
}

}  // namespace

// Each step uses the ones before it: rounded size, image, context, text painter. The field order
// in the class must therefore stay. A measuring figure keeps its full width and height over a 1 ×
// 1 image.
Figure::Figure(double width_in, double height_in, const ChartStyle& style, Use use)
    : style_(style),
      width_(std::round(style.inches(width_in))),
      height_(std::round(style.inches(height_in))),
      surface_(use == Use::Draw ? make_surface(width_, height_) : make_surface(1.0, 1.0)),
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
  text_.draw(title, title_style(size_pt), area.centre_x(), area.top(), HAlign::Centre, VAlign::Top);
  return area_below_title(title, size_pt);
}

Rect Figure::area_below_title(const std::string& title, double size_pt) const {
  const Rect area = content_area();
  const double below = area.top() + text_.height(title, title_style(size_pt)) + style_.px(size_pt) * 0.6;
  return {area.x, below, area.width, area.bottom() - below};
}

void Figure::save_png(const std::filesystem::path& path) const {
  cairo_surface_flush(surface_.get());
  if (const cairo_status_t status = cairo_status(context()); status != CAIRO_STATUS_SUCCESS) {
    throw ChartError(std::string("drawing failed: ") + cairo_status_to_string(status));
  }
  const std::filesystem::path partial = partial_path(path);
  try {
    write_png_file(surface_.get(), partial);
    // The rename comes only after the whole image is written, so an earlier chart at path survives
    // a failed write.
    std::filesystem::rename(partial, path);
  } catch (const std::exception& e) {
    // The error_code form does not throw, so the original write error is the one reported.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw ChartError(std::string("cannot write the chart: ") + e.what());
  }
}

void set_colour(cairo_t* context, const Colour& colour) {
  cairo_set_source_rgba(context, colour.red, colour.green, colour.blue, colour.alpha);
}

}  // namespace zuna::charts
