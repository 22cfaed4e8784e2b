/*
 * Lays out strings with Pango, then measures them or paints them on a cairo context. Measuring and
 * drawing build their layout from the style in the same way and share one placement step, which
 * finds the rotated bounding box and the layout origin that brings this box to the anchor, so a
 * measured box is the one drawing covers. Shortening uses such layouts only to count lines. The
 * painter holds the context and the style by pointer and reference, so both must outlive it.
 */
#include "charts/text_painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

namespace zuna::charts {

namespace {

struct FontOptionsDestroyer {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsDestroyer>;

// Unhinted outlines and metrics: a text measures the same at any rotation and size.
PangoContextPtr make_pango_context(cairo_t* context) {
  PangoContextPtr pango(pango_cairo_create_context(context));
  FontOptionsPtr options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  // Pango copies the options, so they may be destroyed when this function returns.
  pango_cairo_context_set_font_options(pango.get(), options.get());
  // Rounding glyphs to whole pixels would make the width of a text depend on its size, which the
  // unhinted metrics are there to prevent.
  pango_context_set_round_glyph_positions(pango.get(), FALSE);
  return pango;
}

PangoAlignment pango_alignment(LineAlign align) {
  switch (align) {
    case LineAlign::Left: return PANGO_ALIGN_LEFT;
    case LineAlign::Centre: return PANGO_ALIGN_CENTER;
    case LineAlign::Right: return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

// The default when a style sets no line alignment: a text anchored at its right edge also has its
// lines flush right.
LineAlign line_align_for(HAlign h) {
  switch (h) {
    case HAlign::Left: return LineAlign::Left;
    case HAlign::Centre: return LineAlign::Centre;
    case HAlign::Right: return LineAlign::Right;
  }
  return LineAlign::Left;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

constexpr double HALO_SHARE = 0.3;  // of the font size, the width of the ring
constexpr std::string_view ELLIPSIS = "…";

int line_count(PangoLayout* layout) { return pango_layout_get_line_count(layout); }

// The byte where the UTF-8 character before `end` starts.
std::size_t previous_character(std::string_view text, std::size_t end) {
  // Continuation bytes look like 10xxxxxx, so the loop steps back until it meets another kind of
  // byte. In "aé" (three bytes) an end of 3 passes byte 2 and stops at 1, the lead byte of "é". An
  // end of 0 stays 0.
  while (end > 0 && (static_cast<unsigned char>(text[--end]) & 0xC0) == 0x80) {
  }
  return end;
}

// Keeps the ellipsis close to the last word: "Insur- " becomes "Insur" before "…" is added.
std::string_view without_trailing_space(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '-')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

// What placement() hands to its callers. For rotated text the origin is generally not a corner of
// the box, so both are kept.
struct TextPainter::Placement {
  Rect box;
  double origin_x = 0.0;  // where the layout's own origin goes
  double origin_y = 0.0;
};

TextPainter::TextPainter(cairo_t* context, const ChartStyle& style)
    : context_(context), style_(style), pango_(make_pango_context(context)) {}

LayoutPtr TextPainter::make_layout(std::string_view text, const TextStyle& style, HAlign h) const {
  LayoutPtr layout(pango_layout_new(pango_.get()));
  FontDescriptionPtr font(pango_font_description_new());
  pango_font_description_set_family(font.get(), style_.font_family.c_str());
  pango_font_description_set_weight(font.get(), static_cast<PangoWeight>(style.weight));
  // An absolute size is in device units times PANGO_SCALE, so Pango doesn't apply its own
  // resolution to a size that is already in pixels.
  pango_font_description_set_absolute_size(font.get(), style_.px(style.size_pt) * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_alignment(layout.get(),
                             pango_alignment(style.line_align.value_or(line_align_for(h))));
  // Without a width the layout breaks only at line breaks in the text. WORD_CHAR splits inside a
  // word when the word alone is wider than the line.
  if (style.wrap_px > 0.0) {
    pango_layout_set_width(layout.get(), static_cast<int>(style.wrap_px * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  // The length is passed because a string_view need not end with a null byte.
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

TextPainter::Placement TextPainter::placement(PangoLayout* layout, const TextStyle& style, double x,
                                              double y, HAlign h, VAlign v) const {
  PangoRectangle logical{};
  // Logical extents depend on the font's line height and advances rather than on the ink, so "a"
  // and "g" get boxes of equal height. In a wrapped layout that is centred or right-aligned,
  // logical.x can be above zero, which is why the corners start at lx.
  pango_layout_get_extents(layout, nullptr, &logical);
  const double lx = static_cast<double>(logical.x) / PANGO_SCALE;
  const double ly = static_cast<double>(logical.y) / PANGO_SCALE;
  const double lw = static_cast<double>(logical.width) / PANGO_SCALE;
  const double lh = static_cast<double>(logical.height) / PANGO_SCALE;

  // Screen rotation is clockwise for positive cairo angles; texts turn counter-clockwise.
  const double angle = radians(style.rotation_deg);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const std::array<std::array<double, 2>, 4> corners{
      {{lx, ly}, {lx + lw, ly}, {lx, ly + lh}, {lx + lw, ly + lh}}};
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  for (const auto& [cx, cy] : corners) {
    // At 90 degrees (c = 0, s = 1) a corner (cx, cy) goes to (cy, -cx). A 100 x 20 text at the
    // origin then spans x 0 to 20 and y -100 to 0, a box of 20 x 100.
    const double rx = cx * c + cy * s;
    const double ry = -cx * s + cy * c;
    min_x = std::min(min_x, rx);
    max_x = std::max(max_x, rx);
    min_y = std::min(min_y, ry);
    max_y = std::max(max_y, ry);
  }
  const double box_w = max_x - min_x;
  const double box_h = max_y - min_y;
  const double left = h == HAlign::Left ? x : h == HAlign::Centre ? x - box_w / 2.0 : x - box_w;
  const double top = v == VAlign::Top ? y : v == VAlign::Centre ? y - box_h / 2.0 : y - box_h;
  // The origin shifts the rotated corners so that their minimum lands on left and top. In the 90
  // degree example, anchored Left and Top at (0, 0), it is (0, 100), and the text runs upwards
  // from there.
  return {{left, top, box_w, box_h}, left - min_x, top - min_y};
}

Rect TextPainter::place(std::string_view text, const TextStyle& style, double x, double y, HAlign h,
                        VAlign v) const {
  const LayoutPtr layout = make_layout(text, style, h);
  return placement(layout.get(), style, x, y, h, v).box;
}

Rect TextPainter::draw(std::string_view text, const TextStyle& style, double x, double y, HAlign h,
                       VAlign v) const {
  const LayoutPtr layout = make_layout(text, style, h);
  const Placement where = placement(layout.get(), style, x, y, h, v);
  // Translation, rotation, colour and line settings are undone by the restore below, so the
  // caller's drawing state is kept.
  cairo_save(context_);
  cairo_translate(context_, where.origin_x, where.origin_y);
  cairo_rotate(context_, -radians(style.rotation_deg));
  // The halo is stroked before the glyphs are filled, so they cover its inner half. At a 20 px
  // font the stroke is 6 px wide, centred on the outline, and 3 px of it show outside.
  if (style.halo) {
    cairo_move_to(context_, 0.0, 0.0);
    pango_cairo_layout_path(context_, layout.get());
    cairo_set_source_rgba(context_, style.halo->red, style.halo->green, style.halo->blue,
                          style.halo->alpha);
    cairo_set_line_width(context_, HALO_SHARE * style_.px(style.size_pt));
    cairo_set_line_join(context_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(context_);
  }
  cairo_set_source_rgba(context_, style.colour.red, style.colour.green, style.colour.blue,
                        style.colour.alpha);
  // Stroking the halo clears the current point, so it is set again for the glyphs.
  cairo_move_to(context_, 0.0, 0.0);
  pango_cairo_show_layout(context_, layout.get());
  cairo_restore(context_);
  return where.box;
}

// The anchor and alignments only move the box, so any of them would give the same width.
double TextPainter::width(std::string_view text, const TextStyle& style) const {
  return place(text, style, 0.0, 0.0, HAlign::Left, VAlign::Top).width;
}

double TextPainter::height(std::string_view text, const TextStyle& style) const {
  return place(text, style, 0.0, 0.0, HAlign::Left, VAlign::Top).height;
}

std::string TextPainter::shortened(std::string_view text, const TextStyle& style,
                                   int max_lines) const {
  const LayoutPtr whole = make_layout(text, style, HAlign::Left);
  // A limit below one line counts as no limit, and the text comes back whole.
  if (max_lines < 1 || line_count(whole.get()) <= max_lines) return std::string(text);
  const PangoLayoutLine* last = pango_layout_get_line_readonly(whole.get(), max_lines - 1);
  // Pango's line indexes are byte offsets into the text, so this is where the last permitted line
  // ends.
  std::size_t end = static_cast<std::size_t>(last->start_index + last->length);
  // The ellipsis may wrap onto a further line: take characters back until it fits.
  while (true) {
    std::string cut(without_trailing_space(text.substr(0, end)));
    cut += ELLIPSIS;
    if (end == 0 || line_count(make_layout(cut, style, HAlign::Left).get()) <= max_lines) return cut;
    // Each pass drops one whole character, so end reaches 0 at the latest, where the ellipsis
    // alone is returned.
    end = previous_character(text, end);
  }
}

}  // namespace zuna::charts
