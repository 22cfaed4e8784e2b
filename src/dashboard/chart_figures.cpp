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

}  // namespace

double amount_tick_step(double low, double high) {
  constexpr double TEMPLATE_STEP = 500.0;
  const double span = std::abs(high - low);
  if (!std::isfinite(span) || span <= TEMPLATE_STEP * MAX_AMOUNT_TICKS) return TEMPLATE_STEP;
  const double power = std::pow(10.0, std::floor(std::log10(span / MAX_AMOUNT_TICKS)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (span / (factor * power) <= MAX_AMOUNT_TICKS) return factor * power;
  return 10.0 * power;
}

std::string_view bar_colour(std::size_t position, std::size_t count) {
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
  double low = std::min(average, 0.0);
  double high = std::max(average, 0.0);
  for (const auto& month : sorted.months) {
    low = std::min(low, month.sum);
    high = std::max(high, month.sum);
  }
  layout["yaxis"]["dtick"] = amount_tick_step(low, high);
  layout["shapes"] = Json::array({{{"type", "line"},
                                   {"xref", "paper"},
                                   {"x0", 0},
                                   {"x1", 1},
                                   {"yref", "y"},
                                   {"y0", average},
                                   {"y1", average},
                                   {"line", {{"color", colour}, {"width", 2.5}, {"dash", "dot"}}}}});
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
  const char* axis_texts = data.detail ? "labels_pie_bar_sub" : "labels_pie_bar_main";
  layout["yaxis"]["title"]["text"] = "<b>" + core::text(texts, axis_texts, 1) + "</b>";
  return {{"data", Json::array({std::move(trace)})}, {"layout", std::move(layout)}};
}

Json pie_figure(const ClickedData& data, const Json& pie_template) {
  Json pull = Json::array();
  for (const double share : data.shares) pull.push_back(share < 0.1 ? 0.1 : 0.02);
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
