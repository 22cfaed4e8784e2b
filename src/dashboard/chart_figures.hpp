#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/language_dictionary.hpp"
#include "dashboard/chart_templates.hpp"
#include "dashboard/clicked_data.hpp"
#include "dashboard/sort_data.hpp"

namespace zuna::dashboard {

// plotly.js figures {data, layout}, each built on its own copy of its template. The hover box
// shows the prepared hover text alone.

// The month line with a dotted average line and its label, both in `colour`.
Json month_figure(const SortedData& sorted, const Json& month_template, double average, const std::string& colour,
                  const std::string& average_label);

// Horizontal bars on the logarithmic axis, the first entry at the bottom, the largest amount
// in the first colour of BARPLOT_COLORS.
Json bar_figure(const ClickedData& data, const Json& bar_template, const core::DictSection& texts);

// Slices in list order from 135 degrees; small slices (share below 0.1) pulled out further.
Json pie_figure(const ClickedData& data, const Json& pie_template);

// The step between amount ticks of the month chart: 500 as the template has it, or the next
// step of 1, 2 or 5 times a power of ten that keeps the span from `low` to `high` to at most
// MAX_AMOUNT_TICKS steps, so that tick labels never crowd.
inline constexpr double MAX_AMOUNT_TICKS = 10.0;
double amount_tick_step(double low, double high);

// Keeps of the log axis' tick values and texts only as many as the amounts' span leaves room
// for: neighbouring ticks at least a MAX_AMOUNT_TICKS-th of the axis apart.
void fit_log_ticks(Json& axis, const std::vector<double>& amounts);

// The colour of the bar at list position `position` of `count` bars.
std::string_view bar_colour(std::size_t position, std::size_t count);

}  // namespace zuna::dashboard
