/*
 * Builds Plotly figures as JSON: monthly sums as a line, and named amounts as horizontal bars or a
 * pie. Each figure function pairs one trace with its own copy of a layout template, so the
 * caller's template stays as it was, and sets in that copy what depends on the data. To keep
 * amount labels from crowding, the bars thin the template's logarithmic ticks with fit_log_ticks,
 * while the month line gets its tick distance from amount_tick_step; both work from
 * MAX_AMOUNT_TICKS.
 */
#include "dashboard/chart_figures.hpp"

#include <algorithm>
#include <cmath>

#include "dashboard/dash_layout.hpp"

namespace zuna::dashboard {

namespace {

Json with_title(Json layout, const std::string& title) {
  layout["title"] = {{"text", title}};
  return layout;
}

// Whether a tick of the template belongs to the family: 0 powers of ten every `decade_step`
// decades, 1 the steps 1, 2.5 and 5 of each decade, 2 all of them.
bool in_family(double value, int family, int decade_step) {
  // 250 gives exponent 2 and factor 2.5. The small addend catches a power of ten whose logarithm
  // comes out just under a whole number; it would otherwise fall into the decade below with factor
  // 10 and match no family.
  const double exponent = std::floor(std::log10(value) + 1e-9);
  const double factor = value / std::pow(10.0, exponent);
  const auto is = [&](double f) { return std::abs(factor - f) < 1e-6; };
  switch (family) {
    // With a decade_step of 2, the ticks 1, 100 and 10000 stay while 10 and 1000 go.
    case 0: return is(1.0) && static_cast<long>(exponent) % decade_step == 0;
    case 1: return is(1.0) || is(2.5) || is(5.0);
    default: return true;
  }
}

}  // namespace

// Narrows the axis's own ticks to those that fit the range of the amounts; it never adds one. A
// logarithmic axis cannot show zero or negative amounts, so these are passed over along with
// non-finite ones, and with no positive amount the axis stays unchanged.
void fit_log_ticks(Json& axis, const std::vector<double>& amounts) {
  double low = 0.0;
  double high = 0.0;
  for (const double amount : amounts) {
    if (!(amount > 0.0) || !std::isfinite(amount)) continue;
    low = low > 0.0 ? std::min(low, amount) : amount;
    high = std::max(high, amount);
  }
  if (!axis.contains("tickvals") || !axis.contains("ticktext") || low <= 0.0) return;
  // plotly pads the range a little; a single bar still spans about a decade.
  const double decades = std::max(std::log10(high / low), 1.0) + 0.2;
  // The least distance in decades that neighbouring ticks may have. Amounts from 10 to 10000 span
  // 3 decades, 3.2 with the padding; were the gap 0.4, it would exceed log10(2), about 0.3, and
  // only powers of ten would stay.
  const double least_gap = decades / MAX_AMOUNT_TICKS;
  // Families by their narrowest gap in decades: 1, 2.5, 5, 7.5 (0.125); 1, 2.5, 5 (0.3); 1 (1).
  const int family = least_gap <= 0.125 ? 2 : least_gap <= std::log10(2.0) ? 1 : 0;
  // A gap of 1.3 decades gives every second power of ten. The subtraction keeps a gap that
  // rounding put just above a whole number from being raised to the next one.
  const int decade_step = std::max(1, static_cast<int>(std::ceil(least_gap - 1e-9)));
  Json values = Json::array();
  Json texts = Json::array();
  for (std::size_t i = 0; i < axis["tickvals"].size(); ++i) {
    const double value = axis["tickvals"][i].get<double>();
    if (!in_family(value, family, decade_step)) continue;
    values.push_back(value);
    // Values and labels are paired by index, so both are kept or dropped together.
    texts.push_back(axis["ticktext"][i]);
  }
  axis["tickvals"] = std::move(values);
  axis["ticktext"] = std::move(texts);
}

// Gives the smallest step of 1, 2 or 5 times a power of ten that divides the span into at most
// MAX_AMOUNT_TICKS parts, but 500 for small or non-finite spans. If the span divided by
// MAX_AMOUNT_TICKS is 1300, power is 1000: factor 1 makes too many parts, so the step becomes
// 2000.
double amount_tick_step(double low, double high) {
  constexpr double TEMPLATE_STEP = 500.0;
  const double span = std::abs(high - low);
  if (!std::isfinite(span) || span <= TEMPLATE_STEP * MAX_AMOUNT_TICKS) return TEMPLATE_STEP;
  const double power = std::pow(10.0, std::floor(std::log10(span / MAX_AMOUNT_TICKS)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (span / (factor * power) <= MAX_AMOUNT_TICKS) return factor * power;
  // Reached only through rounding, since power is chosen so that ten times it exceeds the span per
  // tick.
  return 10.0 * power;
}

std::string_view bar_colour(std::size_t position, std::size_t count) {
  // Colours count from the last bar back and repeat when they run out: of three bars, positions 0,
  // 1 and 2 take colours 2, 1 and 0. position must be below count, or the unsigned subtraction
  // wraps round.
  return BARPLOT_COLORS[(count - 1 - position) % BARPLOT_COLORS.size()];
}

Json month_figure(const SortedData& sorted, const Json& month_template, double average, const std::string& colour,
                  const std::string& average_label) {
  Json x = Json::array();
  Json y = Json::array();
  for (const auto& month : sorted.months) {
    x.push_back(iso_date(month.month));
    y.push_back(month.sum);
  }
  Json trace = {{"type", "scatter"},
                {"mode", "lines+markers"},
                {"x", std::move(x)},
                {"y", std::move(y)},
                {"line", {{"color", "#00a3ff"}, {"width", 3}}},
                {"marker", {{"symbol", "x-dot"}}},
                {"hovertext", sorted.month_hovertexts},
                {"hoverinfo", "text"},
                {"showlegend", false}};
  Json layout = month_template;
  // Zero and the average belong to the range, so months between 2000 and 3000 with an average of
  // 2500 span 3000, not 1000. It also keeps the range finite without any months, given a finite
  // average.
  double low = std::min(average, 0.0);
  double high = std::max(average, 0.0);
  for (const auto& month : sorted.months) {
    low = std::min(low, month.sum);
    high = std::max(high, month.sum);
  }
  layout["yaxis"]["dtick"] = amount_tick_step(low, high);
  // "paper" measures x from 0 to 1 across the plot area, so the average line runs its full width
  // whatever the dates, while y follows the amounts.
  layout["shapes"] = Json::array({{{"type", "line"},
                                   {"xref", "paper"},
                                   {"x0", 0},
                                   {"x1", 1},
                                   {"yref", "y"},
                                   {"y0", average},
                                   {"y1", average},
                                   {"line", {{"color", colour}, {"width", 2.5}, {"dash", "dot"}}}}});
  // Anchored by its left edge to the right border of the plot and shifted 5 pixels outwards, the
  // label stands beside the average line without covering the data.
  layout["annotations"] = Json::array({{{"xref", "paper"},
                                        {"x", 1},
                                        {"yref", "y"},
                                        {"y", average},
                                        {"xshift", 5},
                                        {"xanchor", "left"},
                                        {"yanchor", "middle"},
                                        {"showarrow", false},
                                        {"font", {{"size", 17}, {"color", colour}}},
                                        {"text", average_label}}});
  return {{"data", Json::array({std::move(trace)})}, {"layout", std::move(layout)}};
}

// Names, amounts, hover texts and colours are matched by index, so the lists in data must have the
// same order and length.
Json bar_figure(const ClickedData& data, const Json& bar_template, const core::DictSection& texts) {
  Json colours = Json::array();
  for (std::size_t i = 0; i < data.names.size(); ++i) colours.push_back(bar_colour(i, data.names.size()));
  Json trace = {{"type", "bar"},
                {"orientation", "h"},
                {"x", data.amounts},
                {"y", data.names},
                {"marker", {{"color", std::move(colours)}}},
                {"hovertext", data.hovertexts},
                {"hoverinfo", "text"},
                {"showlegend", false}};
  Json layout = with_title(bar_template, data.title);
  fit_log_ticks(layout["xaxis"], data.amounts);
  const char* axis_texts = data.detail ? "labels_pie_bar_sub" : "labels_pie_bar_main";
  layout["yaxis"]["title"]["text"] = "<b>" + core::text(texts, axis_texts, 1) + "</b>";
  return {{"data", Json::array({std::move(trace)})}, {"layout", std::move(layout)}};
}

Json pie_figure(const ClickedData& data, const Json& pie_template) {
  Json pull = Json::array();
  // Slices under a tenth are pulled further out so that they stand apart: a share of 0.05 gets
  // 0.1, one of exactly 0.1 gets 0.02.
  for (const double share : data.shares) pull.push_back(share < 0.1 ? 0.1 : 0.02);
  // With "sort" off, Plotly keeps the slices in the order of data instead of arranging them by
  // size.
  Json trace = {{"type", "pie"},
                {"labels", data.names},
                {"values", data.amounts},
                {"rotation", 135},
                {"hole", 0.15},
                {"textposition", "inside"},
                {"pull", std::move(pull)},
                {"sort", false},
                {"hovertext", data.hovertexts},
                {"hoverinfo", "text"}};
  return {{"data", Json::array({std::move(trace)})}, {"layout", with_title(pie_template, data.title)}};
}

}  // namespace zuna::dashboard
