#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace zuna::dashboard {

using Json = nlohmann::json;

// An element of the page: {"type": TYPE, "props": {...}}. "props.id" names the element,
// "props.children" holds a text, one element or a list of elements, "props.style" maps CSS
// property names (as written in a style sheet, e.g. "text-align") to values.
//
// Types and the properties the browser knows of them, besides id, children and style:
//   Div, H1, H2, H3, P    -
//   Img                   src
//   Button                n_clicks (counts clicks), disabled; children is its text
//   Interval              interval (ms), disabled, n_intervals (counts ticks while enabled)
//   Dropdown              options [{label, value}], value, optionHeight (px)
//   Tabs                  value (of the selected Tab), children: Tab elements
//   Tab                   label, value, selected_style
//   Checklist             options [{label, value}], value (list of checked values)
//   DatePickerRange       start_date, end_date, min_date_allowed, max_date_allowed (all
//                         "YYYY-MM-DD"), display_format (e.g. "DD.MM.YYYY"), month_format
//                         (e.g. "MMM YYYY")
//   Graph                 figure {data, layout}, clickData ({points: [{label, ...}]} or null)
Json element(std::string_view type, Json props = Json::object());

}  // namespace zuna::dashboard
