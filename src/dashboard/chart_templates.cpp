/*
 * Builds the plotly.js layouts for the bar, pie and month charts from the locale and the dashboard
 * texts. The ChartTemplates constructor calls one maker per chart; each maker starts from
 * common_layout and adds its own axes, margins and titles. The bar layout writes out a finished
 * label for each tick, while the month layout leaves the numbers to plotly.js through a tick
 * format. The makers share no state, so their order does not matter.
 */
#include "dashboard/chart_templates.hpp"

#include <cmath>
#include <string>

namespace zuna::dashboard {

namespace {

constexpr const char* BACKGROUND = "#effff5";

// Shared by all three: the locale's decimal point and a blank between thousands, the page
// colour, and the hover box of the point nearest to the pointer.
Json common_layout(const core::LocaleFormat& locale) {
  return {{"height", 700},
          {"separators", locale.decimal_point() + " "},
          {"hovermode", "closest"},
          {"paper_bgcolor", BACKGROUND},
          {"plot_bgcolor", BACKGROUND}};
}

std::string bold(const std::string& text) { return "<b>" + text + "</b>"; }

// Whole numbers, halves rounded up as plotly.js rounds them (2.5 reads 3), not to even.
std::string tick_text(const core::LocaleFormat& locale, double value) {
  // std::round takes halves away from zero, which is upwards here because the tick values are all
  // positive: 7.5 reads 8. The rounding must come before the formatting, so that the locale
  // receives a whole number.
  const auto number = locale.number(std::round(value), 0, true);
  return locale.symbol_before_amount() ? locale.currency_symbol() + number
                                       : number + " " + locale.currency_symbol();
}

// Whole numbers with grouping and the currency symbol where the locale puts it.
void add_currency_tick_format(Json& axis, const core::LocaleFormat& locale) {
  // The comma asks for grouping and is not the character shown. plotly.js takes that from
  // "separators" in common_layout, so 1500 reads "1 500".
  axis["tickformat"] = ",.0f";
  if (locale.symbol_before_amount()) {
    axis["tickprefix"] = locale.currency_symbol();
  } else {
    axis["ticksuffix"] = " " + locale.currency_symbol();
  }
}

Json make_barplot_layout(const core::LocaleFormat& locale, const core::DictSection& texts) {
  Json layout = common_layout(locale);
  Json tickvals = Json::array();
  Json ticktext = Json::array();
  // plotly.js pairs tickvals and ticktext by index, so both arrays have to grow together.
  for (const double value : barplot_tick_values()) {
    tickvals.push_back(value);
    ticktext.push_back(tick_text(locale, value));
  }
  const auto labels = [&](std::size_t position) -> const std::string& {
    return core::text(texts, "labels_pie_bar_main", position);
  };
  layout["xaxis"] = {{"type", "log"},
                     {"tickmode", "array"},
                     {"tickvals", std::move(tickvals)},
                     {"ticktext", std::move(ticktext)},
                     {"title", {{"text", bold(labels(0) + "<br>(" + labels(3) + ")")}}}};
  // Names that look like numbers or dates must still be categories.
  layout["yaxis"] = {{"type", "category"}, {"automargin", true}, {"title", {{"text", ""}, {"standoff", 20}}}};
  layout["margin"] = {{"l", 150}};
  return layout;
}

Json make_pieplot_layout(const core::LocaleFormat& locale) {
  Json layout = common_layout(locale);
  // Slice texts that do not fit at size 12 are hidden rather than shrunk further.
  layout["uniformtext"] = {{"minsize", 12}, {"mode", "hide"}};
  return layout;
}

Json make_monthplot_layout(const core::LocaleFormat& locale, const core::DictSection& texts) {
  Json layout = common_layout(locale);
  const auto labels = [&](std::size_t position) -> const std::string& {
    return core::text(texts, "labels_month", position);
  };
  layout["title"] = {{"text", bold(labels(0))}};
  Json yaxis = {{"dtick", 500}, {"title", {{"text", bold(labels(1))}}}};
  add_currency_tick_format(yaxis, locale);
  layout["yaxis"] = std::move(yaxis);
  layout["xaxis"] = {{"type", "date"}, {"title", {{"text", bold(labels(2))}}}};
  layout["margin"] = {{"r", 100}};
  return layout;
}

}  // namespace

std::array<double, 36> barplot_tick_values() {
  std::array<double, 36> values{};
  const double factors[] = {1.0, 2.5, 5.0, 7.5};
  double power = 1.0;
  std::size_t next = 0;
  // Nine powers times four factors fill the 36 places exactly, in ascending order; a change to
  // either count needs a new array size. The index is 4 * exponent + factor position: exponent 3
  // with factor 2.5 writes 2500 to place 13, and the last place holds 750 million.
  for (int exponent = 0; exponent <= 8; ++exponent, power *= 10.0) {
    for (const double factor : factors) values[next++] = factor * power;
  }
  return values;
}

ChartTemplates::ChartTemplates(const core::LocaleFormat& locale, const core::DictSection& texts)
    : BARPLOT_LAYOUT(make_barplot_layout(locale, texts)),
      PIEPLOT_LAYOUT(make_pieplot_layout(locale)),
      MONTHPLOT_LAYOUT(make_monthplot_layout(locale, texts)) {}

}  // namespace zuna::dashboard
