#pragma once

#include <filesystem>
#include <string>

#include "charts/cairo_handles.hpp"
#include "charts/chart_style.hpp"
#include "charts/rect.hpp"
#include "charts/text_painter.hpp"

namespace zuna::charts {

// A chart's canvas: width × height inches at the style's pixels per inch, drawn off-screen on a
// white image. Layouts keep every label inside it, so the picture is fitted tightly to its
// content and written at exactly this size.
class Figure {
 public:
  // A measuring figure lays out and measures text like a drawn one but holds no image, for
  // layouts decided before the figure is drawn.
  enum class Use { Draw, Measure };

  Figure(double width_in, double height_in, const ChartStyle& style, Use use = Use::Draw);

  double width() const { return width_; }
  double height() const { return height_; }
  cairo_t* context() const { return context_.get(); }
  const ChartStyle& style() const { return style_; }
  const TextPainter& text() const { return text_; }

  // The figure less the padding around all content.
  Rect content_area() const;

  // Draws the figure title centred at the top of the content area and returns the content area
  // below it.
  Rect draw_title(const std::string& title, double size_pt) const;
  // The content area below the title, without drawing it.
  Rect area_below_title(const std::string& title, double size_pt) const;
  TextStyle title_style(double size_pt) const;

  // Throws ChartError when drawing failed or the file cannot be written; a failed write leaves
  // no file behind.
  void save_png(const std::filesystem::path& path) const;

 private:
  const ChartStyle& style_;
  double width_;
  double height_;
  SurfacePtr surface_;
  ContextPtr context_;
  TextPainter text_;
};

// Sets the cairo source colour.
void set_colour(cairo_t* context, const Colour& colour);

}  // namespace zuna::charts
