#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "charts/cairo_handles.hpp"
#include "charts/chart_style.hpp"
#include "charts/colour.hpp"
#include "charts/rect.hpp"

namespace zuna::charts {

// Where a text's (rotated) bounding box sits relative to its anchor point.
enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };
// How the lines of a multi-line text align with each other.
enum class LineAlign { Left, Centre, Right };

struct TextStyle {
  double size_pt = 10.0;
  int weight = 400;  // 400 normal, 700 bold, 800 heavy
  Colour colour;
  double rotation_deg = 0.0;  // counter-clockwise
  // Lines follow the horizontal alignment unless set.
  std::optional<LineAlign> line_align;
  // Lines longer than this many pixels (before rotation) wrap between words; 0 never wraps.
  double wrap_px = 0.0;
  // A ring of this colour around the glyphs keeps the text readable where it crosses lines.
  std::optional<Colour> halo;
};

// Measures and draws text with pango on a cairo context: line breaks, rotation and alignment of
// the rotated bounding box (the text's logical extents, as a chart library aligns them).
class TextPainter {
 public:
  TextPainter(cairo_t* context, const ChartStyle& style);

  // The box the text would cover, anchored at (x, y).
  Rect place(std::string_view text, const TextStyle& style, double x, double y, HAlign h,
             VAlign v) const;
  Rect draw(std::string_view text, const TextStyle& style, double x, double y, HAlign h,
            VAlign v) const;
  // Width and height of the rotated box.
  double width(std::string_view text, const TextStyle& style) const;
  double height(std::string_view text, const TextStyle& style) const;
  // The text cut after max_lines lines (as wrapped by the style) and ended with "…"; unchanged
  // when it has no more lines.
  std::string shortened(std::string_view text, const TextStyle& style, int max_lines) const;

 private:
  struct Placement;

  LayoutPtr make_layout(std::string_view text, const TextStyle& style, HAlign h) const;
  Placement placement(PangoLayout* layout, const TextStyle& style, double x, double y, HAlign h,
                      VAlign v) const;

  cairo_t* context_;
  const ChartStyle& style_;
  PangoContextPtr pango_;
};

}  // namespace zuna::charts
