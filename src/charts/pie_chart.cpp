/*
 * Lays out and draws figures of two or four pies. The layout runs first on a figure used for
 * measuring: shares become slices, one radius is searched for all pies, percentages too large for
 * their slice move out to the name, and the figure size grows by what is still missing. Drawing
 * then opens a figure of that size, splits it into cells again and keeps the radius found.
 * Measuring and drawing place names through the same functions, so what was measured is what
 * appears. Angles run counter-clockwise in degrees, while screen y grows downwards.
 */
#include "charts/pie_chart.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "charts/chart_error.hpp"
#include "charts/figure.hpp"

namespace zuna::charts {

namespace {

constexpr double WIDTH_IN = 18.0;
constexpr double HEIGHT_IN = 15.0;
constexpr double TITLE_PT = 18.0;
constexpr double SUBTITLE_PAD_PT = 40.0;
constexpr double SMALL_SHARE = 10.0;
constexpr double SMALL_PULL = 0.2;  // of the radius
constexpr double LARGE_PULL = 0.02;
// Both distances are in radii from the slice's own pulled-out centre, so 1.0 would be its rim.
constexpr double LABEL_DISTANCE = 1.1;
constexpr double PERCENT_DISTANCE = 0.6;
constexpr double SHADOW_SHIFT = 0.03;  // of the radius, right and down
const Colour SHADOW = Colour::from_hex(0x000000, 0.28);
const Colour SLICE_EDGE = Colour::from_hex(0xFFFFFF);
constexpr double SLICE_EDGE_PT = 1.0;
constexpr double LABEL_GAP_PT = 2.0;
constexpr double CELL_GAP_IN = 0.3;
constexpr double DARK_SLICE = 0.3;  // luminance below which percentages turn white
// Each round halves the interval: starting from 600 pixels, 24 rounds leave far less than a
// thousandth of a pixel.
constexpr int RADIUS_SEARCH_ROUNDS = 24;
constexpr double MIN_RADIUS_IN = 1.2;
constexpr double LABEL_WRAP_IN = 2.5;
constexpr int LABEL_MAX_LINES = 4;
constexpr double INSIDE_SHARE = 0.98;  // of the radius that a percentage inside may reach
constexpr int PERCENT_PLACING_ROUNDS = 3;
const Colour LEADER = Colour::from_hex(0x808080);
constexpr double LEADER_PT = 0.8;
constexpr double LEADER_GAP_PT = 2.0;
constexpr double LEADER_SHIFT = 0.25;  // of the radius: a name moved further gets a leader line

// The angles may pass 360, because each slice simply starts where the one before it ended. The
// label sizes belong to the current label text, so a change of percent_outside must be followed by
// measure_label.
struct Slice {
  std::string name;   // the category, cut to a few lines
  std::string label;  // the name, and the percentage below it when it does not fit inside
  std::string percent;
  bool percent_outside = false;
  double start_deg = 0.0;
  double end_deg = 0.0;
  double pull = 0.0;
  Colour colour;
  double label_width = 0.0;
  double label_height = 0.0;

  double mid_rad() const { return (start_deg + end_deg) / 2.0 * std::numbers::pi / 180.0; }
};

// align names the edge of the box that faces the pie: Left for names to the right of it, Right for
// names to the left. The box itself is stored by its left edge in both cases.
struct PlacedLabel {
  Rect box;
  HAlign align = HAlign::Left;
  bool moved = false;  // pushed away from its slice by the names above it
};

struct Pie {
  std::vector<Slice> slices;
  std::string subtitle;
  Rect cell;    // the pie's share of the figure
  Rect region;  // the cell below the sub-title's room
};

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Has to run before slices_of, which divides by the sum. An empty table passes, and so does a
// single zero among positive shares, which becomes a slice of no width.
void check_shares(const ShareTable& table) {
  double sum = 0.0;
  for (const ShareRow& row : table) {
    if (!std::isfinite(row.ppt) || row.ppt < 0.0) {
      throw ChartError("the share of \"" + row.cat + "\" is not a number of 0 or more");
    }
    sum += row.ppt;
  }
  if (!table.empty() && !(sum > 0.0)) {
    throw ChartError("the shares sum to 0");
  }
}

// Only the line alignment depends on the side; size and wrap width are the same for measuring and
// for drawing, so lines break at the same width in both.
TextStyle label_style(const ChartStyle& style, HAlign align) {
  TextStyle label;
  label.size_pt = style.pie_label_pt;
  label.colour = style.text;
  label.line_align = align == HAlign::Right ? LineAlign::Right : LineAlign::Left;
  label.wrap_px = style.inches(LABEL_WRAP_IN);
  return label;
}

TextStyle percent_style(const ChartStyle& style, const Colour& slice) {
  TextStyle percent;
  percent.size_pt = style.pie_percent_pt;
  percent.colour = slice.luminance() < DARK_SLICE ? Colour::from_hex(0xFFFFFF) : style.text;
  return percent;
}

// Call this again whenever percent_outside changes: place_labels works with the stored sizes and
// never measures text itself.
void measure_label(Slice& slice, const TextPainter& text, const ChartStyle& style) {
  slice.label = slice.percent_outside ? slice.name + "\n" + slice.percent : slice.name;
  const TextStyle label = label_style(style, HAlign::Left);
  slice.label_width = text.width(slice.label, label);
  slice.label_height = text.height(slice.label, label);
}

// Shares are divided by the table's own sum, so the slices close the circle even if the values do
// not add up to 100. Values of 30 and 10 with a start at 180 give 75 % from 180 to 450 degrees and
// 25 % from 450 to 540.
std::vector<Slice> slices_of(const ShareTable& table, double start_deg,
                             const std::vector<Colour>& colours, const ChartTexts& texts,
                             const TextPainter& text, const ChartStyle& style) {
  double sum = 0.0;
  for (const ShareRow& row : table) sum += row.ppt;
  std::vector<Slice> slices;
  double angle = start_deg;
  for (std::size_t i = 0; i < table.size(); ++i) {
    Slice slice;
    const double share = table[i].ppt / sum;
    slice.name = text.shortened(table[i].cat, label_style(style, HAlign::Left), LABEL_MAX_LINES);
    slice.percent = texts.percentage(share * 100.0);
    slice.start_deg = angle;
    slice.end_deg = angle + 360.0 * share;
    // The pull goes by the table's value, not by the normalised share: 9.9 moves out by 0.2 of the
    // radius, exactly 10 by only 0.02.
    slice.pull = table[i].ppt < SMALL_SHARE ? SMALL_PULL : LARGE_PULL;
    // With more slices than colours the list starts over. It must not be empty, since the
    // remainder would then divide by zero.
    slice.colour = colours[i % colours.size()];
    measure_label(slice, text, style);
    angle = slice.end_deg;
    slices.push_back(std::move(slice));
  }
  return slices;
}

// Screen point at a distance (in radii) from the pulled-out centre of a slice.
std::pair<double, double> slice_point(const Slice& slice, double cx, double cy, double radius,
                                      double distance) {
  // Pull and distance add up along the slice's middle angle: a pull of 0.2 and a distance of 1.1
  // end 1.3 radii from the pie's centre. The sine is subtracted below because y grows downwards.
  const double a = slice.mid_rad();
  const double x = cx + (slice.pull + distance) * radius * std::cos(a);
  const double y = cy - (slice.pull + distance) * radius * std::sin(a);
  return {x, y};
}

// Whether a percentage box of w × h pixels centred at its place lies wholly inside its slice:
// within the circle and between the slice's two edges.
bool percent_fits_inside(const Slice& slice, double radius, double w, double h) {
  // A slice that fills the pie has no edges to cross, so its percentage counts as inside whatever
  // its size.
  if (slice.end_deg - slice.start_deg >= 360.0 - 1e-9) return true;
  const auto [px, py] = slice_point(slice, 0.0, 0.0, radius, PERCENT_DISTANCE);
  // A pulled slice is a sector around its own shifted centre, so corners are measured from there
  // and not from the pie's centre.
  const auto [cx, cy] = slice_point(slice, 0.0, 0.0, radius, 0.0);
  for (const double dx : {-w / 2.0, w / 2.0}) {
    for (const double dy : {-h / 2.0, h / 2.0}) {
      const double x = px + dx - cx;
      const double y = cy - (py + dy);  // upwards
      if (std::hypot(x, y) > INSIDE_SHARE * radius) return false;
      const double angle = std::atan2(y, x) * 180.0 / std::numbers::pi;
      const double from_start = std::fmod(angle - slice.start_deg + 720.0, 360.0);
      if (from_start > slice.end_deg - slice.start_deg) return false;
    }
  }
  return true;
}

// A name (tall, or pushed down beside the pie) moves outwards until it clears the circle of the
// given reach around the centre; returns how far it moved.
double keep_clear_of_pie(PlacedLabel& label, double cx, double cy, double reach) {
  // Vertical distance from the centre to the nearest edge of the box, and 0 when the box spans the
  // centre's height. From the reach onwards the box passes wholly above or below the circle and
  // can stay.
  const double dy = label.box.top() > cy ? label.box.top() - cy : label.box.bottom() < cy ? cy - label.box.bottom() : 0.0;
  if (dy >= reach) return 0.0;
  // Half the circle's width at that height: with a reach of 100 and dy of 60 it is 80, so a name
  // on the right must start at cx + 80 or further out.
  const double half_chord = std::sqrt(reach * reach - dy * dy);
  const double before = label.box.x;
  // The maximum and minimum let a name move only away from the pie; one that is already clear
  // keeps its place and the function returns 0.
  if (label.align == HAlign::Left) {
    label.box.x = std::max(label.box.x, cx + half_chord);
  } else {
    label.box.x = std::min(label.box.x, cx - half_chord - label.box.width);
  }
  return std::fabs(label.box.x - before);
}

// Name boxes outside the slices; names on one side that would touch are pushed apart downwards,
// and every name moves out until it is clear of the pie.
std::vector<PlacedLabel> place_labels(const std::vector<Slice>& slices, double cx, double cy,
                                      double radius, double gap) {
  // The result keeps the order and number of the slices, and draw_pie relies on that when it pairs
  // label i with slice i.
  std::vector<PlacedLabel> labels;
  for (const Slice& slice : slices) {
    const auto [x, y] = slice_point(slice, cx, cy, radius, LABEL_DISTANCE);
    const HAlign align = std::cos(slice.mid_rad()) > 0.0 ? HAlign::Left : HAlign::Right;
    const double left = align == HAlign::Left ? x : x - slice.label_width;
    labels.push_back(
        {{left, y - slice.label_height / 2.0, slice.label_width, slice.label_height}, align});
  }
  for (HAlign side : {HAlign::Left, HAlign::Right}) {
    // Sorting pointers leaves the labels themselves in slice order. The pointers stay valid
    // because nothing is added to labels any more.
    std::vector<PlacedLabel*> column;
    for (PlacedLabel& label : labels) {
      if (label.align == side) column.push_back(&label);
    }
    std::sort(column.begin(), column.end(),
              [](const PlacedLabel* a, const PlacedLabel* b) { return a->box.y < b->box.y; });
    // Each name is compared with its neighbour's already corrected place, so a push passes on down
    // the column. With heights of 20 and a gap of 2, tops at 0, 10 and 30 become 0, 22 and 44.
    for (std::size_t i = 1; i < column.size(); ++i) {
      const double lowest = column[i - 1]->box.bottom() + gap;
      if (column[i]->box.y < lowest) {
        column[i]->box.y = lowest;
        column[i]->moved = true;
      }
    }
  }
  // The clearance takes the largest pull of the pie as if every slice stood that far out. One
  // small slice pulled by 0.2 thus keeps all names 1.23 radii plus the gap from the centre.
  double pull = 0.0;
  for (const Slice& slice : slices) pull = std::max(pull, slice.pull);
  // The sideways move comes after the downward one, because the circle's width beside a name
  // depends on the name's final height.
  for (PlacedLabel& label : labels) {
    const double shift = keep_clear_of_pie(label, cx, cy, radius * (1.0 + pull + SHADOW_SHIFT) + gap);
    // A small sideways move does not count as moved; only beyond a quarter of the radius does the
    // name need a line back to its slice.
    if (shift > radius * LEADER_SHIFT) label.moved = true;
  }
  return labels;
}

// Everything a pie covers around the centre (cx, cy): its pulled-out slices with their shadow
// and their names.
Rect content_around(const std::vector<Slice>& slices, double cx, double cy, double radius,
                    double gap) {
  // The shadow falls only to the right and down, but its room is reserved on all four sides.
  const double reach = radius * (1.0 + SHADOW_SHIFT);
  Rect content{cx - reach, cy - reach, 2.0 * reach, 2.0 * reach};
  for (const Slice& slice : slices) {
    const auto [x, y] = slice_point(slice, cx, cy, radius, 0.0);
    content = content.united({x - reach, y - reach, 2.0 * reach, 2.0 * reach});
  }
  for (const PlacedLabel& label : place_labels(slices, cx, cy, radius, gap)) {
    content = content.united(label.box);
  }
  return content;
}

// The pie is placed around the origin, because the size of its content does not depend on where
// the centre lies.
bool fits(const std::vector<Slice>& slices, const Rect& region, double radius, double gap) {
  const Rect content = content_around(slices, 0.0, 0.0, radius, gap);
  return content.width <= region.width && content.height <= region.height;
}

// Bisection that takes the content to grow with the radius. low is the largest radius found to
// fit, high the bound above it, and returning low keeps the result on the fitting side. If the
// names alone are too large for the region, low stays at 0 and shared_radius applies its least
// radius.
double fitting_radius(const std::vector<Slice>& slices, const Rect& region, double gap) {
  double low = 0.0;
  double high = std::min(region.width, region.height) / 2.0;
  for (int round = 0; round < RADIUS_SEARCH_ROUNDS; ++round) {
    const double mid = (low + high) / 2.0;
    (fits(slices, region, mid, gap) ? low : high) = mid;
  }
  return low;
}

// The centre that puts the pie's content in the middle of its region.
std::pair<double, double> centred(const std::vector<Slice>& slices, const Rect& region,
                                  double radius, double gap) {
  // Names make the content lopsided, so the pie's centre is offset against it: content reaching
  // from -100 to 140 has its middle at 20, and the centre goes 20 pixels left of the region's
  // middle.
  const Rect content = content_around(slices, 0.0, 0.0, radius, gap);
  return {region.centre_x() - content.centre_x(), region.centre_y() - content.centre_y()};
}

// Adds one closed outline to the current path without painting it, so that a caller can collect
// several outlines before filling.
void wedge_path(cairo_t* context, const Slice& slice, double cx, double cy, double radius) {
  const auto [x, y] = slice_point(slice, cx, cy, radius, 0.0);
  // A slice of the whole pie has no edges: a path through the centre would draw a radius.
  if (std::abs(slice.end_deg - slice.start_deg) >= 360.0 - 1e-9) {
    // Starts afresh so that cairo does not join the circle to a point left by an earlier outline.
    cairo_new_sub_path(context);
    cairo_arc(context, x, y, radius, 0.0, 2.0 * std::numbers::pi);
    cairo_close_path(context);
    return;
  }
  // From the tip, cairo adds the straight edge to the arc's start by itself, and closing the path
  // draws the second edge.
  cairo_move_to(context, x, y);
  // Counter-clockwise on screen is the negative direction in cairo's y-down space.
  cairo_arc_negative(context, x, y, radius, -radians(slice.start_deg), -radians(slice.end_deg));
  cairo_close_path(context);
}

// A thin line from the slice's rim to its name, for names standing apart from their slice.
void draw_leader(cairo_t* context, const Slice& slice, const PlacedLabel& label, double cx,
                 double cy, double radius, const ChartStyle& style) {
  // Distance 1.0 is the rim of the slice in its pulled-out place. The line ends a little short of
  // the name's edge that faces the pie.
  const auto [x, y] = slice_point(slice, cx, cy, radius, 1.0);
  const double gap = style.px(LEADER_GAP_PT);
  const double end_x = label.align == HAlign::Left ? label.box.left() - gap : label.box.right() + gap;
  // Saving and restoring keeps the leader's colour and width from carrying over to whatever is
  // drawn next.
  cairo_save(context);
  set_colour(context, LEADER);
  cairo_set_line_width(context, style.px(LEADER_PT));
  cairo_move_to(context, x, y);
  cairo_line_to(context, end_x, label.box.centre_y());
  cairo_stroke(context);
  cairo_restore(context);
}

// The order of the passes decides what covers what: shadows, slices, percentages, then names with
// their leader lines.
void draw_pie(const Figure& figure, const Pie& pie, double radius, double cx, double cy) {
  cairo_t* context = figure.context();
  const ChartStyle& style = figure.style();
  const double shift = SHADOW_SHIFT * radius;

  set_colour(context, SHADOW);
  // All shadow outlines go into one path that is filled once. Filled one by one, the translucent
  // colour would darken wherever two of them overlap.
  for (const Slice& slice : pie.slices) wedge_path(context, slice, cx + shift, cy + shift, radius);
  cairo_fill(context);

  cairo_set_line_width(context, style.px(SLICE_EDGE_PT));
  cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
  for (const Slice& slice : pie.slices) {
    wedge_path(context, slice, cx, cy, radius);
    set_colour(context, slice.colour);
    // Keeps the outline for the white edge; a plain fill would clear it and leave the stroke
    // nothing to draw.
    cairo_fill_preserve(context);
    set_colour(context, SLICE_EDGE);
    cairo_stroke(context);
  }
  // A pass of its own, so that a slice drawn later cannot paint over the percentage of an earlier
  // one.
  for (const Slice& slice : pie.slices) {
    if (slice.percent_outside) continue;
    const auto [x, y] = slice_point(slice, cx, cy, radius, PERCENT_DISTANCE);
    figure.text().draw(slice.percent, percent_style(style, slice.colour), x, y, HAlign::Centre,
                       VAlign::Centre);
  }
  // Uses the same gap as the measuring did, so the names land where content_around counted them.
  const auto labels = place_labels(pie.slices, cx, cy, radius, style.px(LABEL_GAP_PT));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const PlacedLabel& label = labels[i];
    const double x = label.align == HAlign::Left ? label.box.left() : label.box.right();
    // A name that carries its percentage gets a leader line even when it was not moved.
    if (pie.slices[i].percent_outside || label.moved) {
      draw_leader(context, pie.slices[i], label, cx, cy, radius, style);
    }
    figure.text().draw(pie.slices[i].label, label_style(style, label.align), x,
                       label.box.centre_y(), label.align, VAlign::Centre);
  }
}

// Cells come row by row, left before right. Sub-titles, tables and the pairs handed to draw_row
// are indexed in this order. The outer edges get no gap, so a single row has the body's full
// height.
std::vector<Rect> cells_of(const Rect& body, int rows, const ChartStyle& style) {
  const double gap = style.inches(CELL_GAP_IN);
  const double width = (body.width - gap) / 2.0;
  const double height = (body.height - gap * (rows - 1)) / rows;
  std::vector<Rect> cells;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      cells.push_back({body.x + c * (width + gap), body.y + r * (height + gap), width, height});
    }
  }
  return cells;
}

}  // namespace

std::array<SequentialScheme, 3> breakdown_schemes(const ShareTable& top_left,
                                                  const std::string& excluded_first,
                                                  const std::string& excluded_second) {
  constexpr std::array<SequentialScheme, 5> BY_POSITION{
      SequentialScheme::Blue, SequentialScheme::Orange, SequentialScheme::Green,
      SequentialScheme::Red, SequentialScheme::Purple};
  // Five positions less two exclusions leave exactly three. Should a category occur twice in the
  // table, fewer may remain, and the preset schemes then fill the places left.
  std::array<SequentialScheme, 3> chosen{BY_POSITION[0], BY_POSITION[1], BY_POSITION[2]};
  std::size_t taken = 0;
  for (std::size_t position = 0; position < BY_POSITION.size() && taken < chosen.size();
       ++position) {
    // If the excluded categories stand first and third, the result is orange, red and purple. The
    // size test comes first so that a short table is not read past its end.
    const bool excluded = position < top_left.size() && (top_left[position].cat == excluded_first ||
                                                         top_left[position].cat == excluded_second);
    if (!excluded) chosen[taken++] = BY_POSITION[position];
  }
  return chosen;
}

std::array<std::vector<Colour>, 4> pie_colours(const PieChartEntry& entry,
                                               const ChartTexts& texts) {
  const std::vector<Colour> cycle(DEFAULT_COLOUR_CYCLE.begin(), DEFAULT_COLOUR_CYCLE.end());
  std::array<std::vector<Colour>, 4> colours{cycle, cycle, cycle, cycle};
  // A cost figure is recognised only by its top-left sub-title matching the configured text
  // exactly; with any other sub-title all four pies keep the default cycle.
  const bool is_cost_pie = entry.info.subtitles[static_cast<std::size_t>(PiePosition::TopLeft)] ==
                           texts.text("pieplot_maincosts", 0);
  if (!is_cost_pie) return colours;
  const auto schemes =
      breakdown_schemes(entry.tables[static_cast<std::size_t>(PiePosition::TopLeft)],
                        texts.text("pieplot_wordsexcl", 0), texts.text("pieplot_wordsexcl", 1));
  // The offset of 1 leaves the top-left pie on the default cycle.
  for (std::size_t i = 0; i < schemes.size(); ++i) colours[i + 1] = breakdown_colours(schemes[i]);
  return colours;
}

namespace {

// The sub-titles of a row stand on one line, 40 points above the highest content of the row.
void draw_row(const Figure& figure, const Pie* row, double radius, const TextStyle& subtitle) {
  const ChartStyle& style = figure.style();
  const TextPainter& text = figure.text();
  const double gap = style.px(LABEL_GAP_PT);
  // Stays empty while no pie of the row has slices. The first pass must see both pies before
  // either sub-title can be placed, as they share one line.
  std::optional<double> content_top;
  for (const Pie* pie = row; pie != row + 2; ++pie) {
    if (pie->slices.empty()) continue;
    const auto [cx, cy] = centred(pie->slices, pie->region, radius, gap);
    const double top = content_around(pie->slices, cx, cy, radius, gap).top();
    content_top = std::min(content_top.value_or(top), top);
  }
  for (const Pie* pie = row; pie != row + 2; ++pie) {
    if (!pie->slices.empty()) {
      const auto [cx, cy] = centred(pie->slices, pie->region, radius, gap);
      draw_pie(figure, *pie, radius, cx, cy);
    }
    TextStyle wrapped = subtitle;
    wrapped.wrap_px = pie->cell.width;
    // The lowest line of a sub-title whose top touches the cell's top, used as a limit so that it
    // cannot rise out of the cell. With a cell top of 100, a height of 30 and a pad of 80 pixels,
    // content starting at 250 puts the bottom at 170, and content starting at 190 puts it at 130
    // instead of 110.
    const double highest = pie->cell.top() + text.height(pie->subtitle, wrapped);
    const double bottom =
        content_top ? std::max(*content_top - style.px(SUBTITLE_PAD_PT), highest) : highest;
    text.draw(pie->subtitle, wrapped, pie->cell.centre_x(), bottom, HAlign::Centre,
              VAlign::Bottom);
  }
}

// The pies of a figure laid out in cells of the given body; their slices and sub-titles.
std::vector<Pie> pies_in(const std::vector<std::vector<Slice>>& slices, const PieChartEntry& entry,
                         const Rect& body, const TextPainter& text, const TextStyle& subtitle,
                         const ChartStyle& style) {
  const std::vector<Rect> cells = cells_of(body, entry.info.rows, style);
  std::vector<Pie> pies;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    Pie pie{slices[i], entry.info.subtitles[i], cells[i], cells[i]};
    TextStyle wrapped = subtitle;
    wrapped.wrap_px = cells[i].width;
    // Reserves the wrapped height plus the same pad that draw_row keeps, so the sub-title has room
    // above content that fits the region.
    const double subtitle_room = text.height(pie.subtitle, wrapped) + style.px(SUBTITLE_PAD_PT);
    pie.region.y += subtitle_room;
    pie.region.height -= subtitle_room;
    pies.push_back(std::move(pie));
  }
  return pies;
}

// All pies of a figure take one radius: the largest with which each fits its region, but no
// less than a readable least radius.
double shared_radius(const std::vector<Pie>& pies, const ChartStyle& style) {
  std::optional<double> radius;
  for (const Pie& pie : pies) {
    if (pie.slices.empty()) continue;
    const double fitting = fitting_radius(pie.slices, pie.region, style.px(LABEL_GAP_PT));
    radius = std::min(radius.value_or(fitting), fitting);
  }
  // The least radius can be larger than what fits; missing_room then measures the lack and the
  // figure grows. With no pie to draw, the least radius is returned.
  return std::max(radius.value_or(0.0), style.inches(MIN_RADIUS_IN));
}

// Moves the percentages that do not fit inside their slices out to the names; true if any moved.
bool move_thin_percentages(std::vector<Pie>& pies, double radius, const TextPainter& text,
                           const ChartStyle& style) {
  bool moved = false;
  for (Pie& pie : pies) {
    for (Slice& slice : pie.slices) {
      // Moves go one way only: a percentage once outside is not tested again, so repeated rounds
      // cannot switch it back and forth.
      if (slice.percent_outside) continue;
      const TextStyle percent = percent_style(style, slice.colour);
      if (percent_fits_inside(slice, radius, text.width(slice.percent, percent),
                              text.height(slice.percent, percent))) {
        continue;
      }
      slice.percent_outside = true;
      // The percentage adds a line to the name, which changes the label's size and with it the
      // radius that fits.
      measure_label(slice, text, style);
      moved = true;
    }
  }
  return moved;
}

// How much wider and taller each cell must be for every pie's content at the radius.
std::pair<double, double> missing_room(const std::vector<Pie>& pies, double radius, double gap) {
  // Starting from 0 means that spare room never makes a cell smaller. The largest lack counts for
  // all, since the cells are of equal size.
  double wider = 0.0;
  double taller = 0.0;
  for (const Pie& pie : pies) {
    if (pie.slices.empty()) continue;
    const Rect content = content_around(pie.slices, 0.0, 0.0, radius, gap);
    wider = std::max(wider, content.width - pie.region.width);
    taller = std::max(taller, content.height - pie.region.height);
  }
  return {wider, taller};
}

// Laid out on the figure's own size first; where the pies and their names need more room, the
// figure grows rather than cutting them.
struct Layout {
  std::vector<std::vector<Slice>> slices;  // by PiePosition, only the pies drawn
  double radius = 0.0;
  double width_in = 0.0;
  double height_in = 0.0;
};

Layout layout_of(const PieChartEntry& entry, const std::string& title, const ChartTexts& texts,
                 const ChartStyle& style) {
  // Checked first, because the row count decides how far the tables and the four start angles are
  // indexed.
  if (entry.info.rows != 1 && entry.info.rows != 2) {
    throw ChartError("a pie figure has 1 or 2 rows, not " + std::to_string(entry.info.rows));
  }
  const std::size_t count = static_cast<std::size_t>(entry.info.rows) * 2;
  for (std::size_t i = 0; i < count; ++i) check_shares(entry.tables[i]);
  const auto colours = pie_colours(entry, texts);

  const Figure measure(WIDTH_IN, HEIGHT_IN, style, Figure::Use::Measure);
  const TextPainter& text = measure.text();
  Layout layout;
  for (std::size_t i = 0; i < count; ++i) {
    layout.slices.push_back(slices_of(entry.tables[i], PIE_START_ANGLES[i], colours[i], texts, text, style));
  }
  const TextStyle subtitle = measure.title_style(style.panel_title_pt);
  std::vector<Pie> pies = pies_in(layout.slices, entry, measure.area_below_title(title, TITLE_PT), text, subtitle, style);
  layout.radius = shared_radius(pies, style);
  // A moved percentage makes its name taller, which can shrink the radius, and at a smaller radius
  // further percentages may no longer fit. The round count is tested before anything moves, so
  // each move is followed by a new radius.
  for (int round = 0; round < PERCENT_PLACING_ROUNDS && move_thin_percentages(pies, layout.radius, text, style);
       ++round) {
    layout.radius = shared_radius(pies, style);
  }
  const auto [wider, taller] = missing_room(pies, layout.radius, style.px(LABEL_GAP_PT));
  // Two columns share the width, so a cell that lacks 50 pixels needs a figure 100 pixels wider;
  // the height grows by the lack times the number of rows. Rounding up happens in pixels, before
  // the change to inches.
  layout.width_in = std::ceil(measure.width() + 2.0 * std::max(wider, 0.0)) / style.pixels_per_inch;
  layout.height_in = std::ceil(measure.height() + entry.info.rows * std::max(taller, 0.0)) / style.pixels_per_inch;
  // The pies hold copies of the slices, and only those copies know which percentages moved, so
  // they replace the first version.
  layout.slices.clear();
  for (const Pie& pie : pies) layout.slices.push_back(pie.slices);
  return layout;
}

}  // namespace

PieLayout pie_layout(const PieChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
                     const ChartStyle& style) {
  // Takes the same path as draw_pie_chart up to the finished layout but writes no file. Positions
  // without a drawn pie keep an empty list.
  const Layout layout = layout_of(entry, texts.title_with_period(entry.info.title, months), texts, style);
  PieLayout summary{layout.radius, layout.width_in, layout.height_in, {}};
  for (std::size_t i = 0; i < layout.slices.size(); ++i) {
    for (const Slice& slice : layout.slices[i]) summary.slices[i].push_back({slice.label, slice.percent_outside});
  }
  return summary;
}

void draw_pie_chart(const PieChartEntry& entry, const MonthTable& months, const ChartTexts& texts,
                    const ChartStyle& style) {
  const std::string title = texts.title_with_period(entry.info.title, months);
  const Layout layout = layout_of(entry, title, texts, style);
  const Figure figure(layout.width_in, layout.height_in, style);
  const Rect body = figure.draw_title(title, TITLE_PT);
  const TextStyle subtitle = figure.title_style(style.panel_title_pt);
  // The cells are worked out anew because the final figure may be larger than the measured one.
  // The radius is not searched again, as the figure was sized for it.
  const std::vector<Pie> pies = pies_in(layout.slices, entry, body, figure.text(), subtitle, style);
  // Two neighbouring pies form a row, and draw_row reads exactly two from the pointer it is given.
  for (std::size_t row = 0; row < pies.size() / 2; ++row) {
    draw_row(figure, &pies[2 * row], layout.radius, subtitle);
  }
  figure.save_png(entry.info.png_path);
}

}  // namespace zuna::charts
