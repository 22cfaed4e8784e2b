/*
 * Builds the dashboard as nested Json elements, each inner block being made first and then handed
 * to its parent as "children". The page tree starts with empty containers, while the sub-header,
 * the date columns and the contents of a chart area are returned as separate trees for the caller
 * to place. Elements are found by their id strings, and left, right and central columns differ by
 * an id suffix, so ids and tab values must stay in step across functions. Dates leave as ISO text
 * through iso_date and come back through parse_picker_date, which rejects malformed text and
 * impossible days.
 */
#include "dashboard/dash_layout.hpp"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace zuna::dashboard {

namespace {

using core::text;

Json tab(const std::string& label, const std::string& value, const Json& style, const Json& selected_style) {
  return element("Tab", {{"label", label}, {"value", value}, {"style", style}, {"selected_style", selected_style}});
}

// Takes the style by value, so the caller's object stays as it was. The width replaces the 240px
// of the main tabs with 100px; border, padding and colours carry over, which keeps both tab rows
// alike.
Json as_chart_type_tab(Json style) {
  style["margin-top"] = "20px";
  style["width"] = "100px";
  return style;
}

Json inline_heading(const std::string& heading) {
  return element("H3", {{"children", heading}, {"style", {{"display", "inline-block"}, {"margin-right", "15px"}}}});
}

Json picture_block(const std::string& address) {
  return element("Div", {{"style", {{"text-align", "center"}, {"padding-top", "15px"}}},
                         {"children", element("Img", {{"id", "display-image"},
                                                      {"src", address},
                                                      {"style", {{"height", "200px"}}}})}});
}

// The button starts without a text and the timer starts disabled, so both depend on a later update
// to show a caption or begin counting.
Json button_block() {
  return element("Div", {{"style", {{"text-align", "center"}, {"margin-bottom", "10px"}}},
                         {"children", Json::array({element("Button", {{"id", "update-button"},
                                                                      {"n_clicks", 0},
                                                                      {"children", ""}}),
                                                   element("Interval", {{"id", "interval-component"},
                                                                        {"interval", 2000},
                                                                        {"disabled", true},
                                                                        {"n_intervals", 0}})})}});
}

// Label and value are the same string, so the picker's value is the dataset name itself. The order
// of the names is kept and the first is preselected: for "A", "B" the picker opens on "A".
Json dataset_block(const core::DictSection& texts, const std::vector<std::string>& names) {
  Json options = Json::array();
  for (const auto& name : names) options.push_back({{"label", name}, {"value", name}});
  // front() on an empty vector is undefined, so an empty list gives a null value beside an empty
  // options array.
  const Json value = names.empty() ? Json(nullptr) : Json(names.front());
  const Json picker =
      element("Dropdown", {{"id", "account-picker"}, {"options", std::move(options)}, {"value", value}, {"optionHeight", 50}});
  const Json box = element("Div", {{"style",
                                    {{"text-align", "left"},
                                     {"width", "300px"},
                                     {"display", "inline-block"},
                                     {"font-size", "1.205em"},
                                     {"vertical-align", "middle"}}},
                                   {"children", picker}});
  return element("Div", {{"style", {{"text-align", "center"}, {"margin-bottom", "30px"}}},
                         {"children", Json::array({inline_heading(text(texts, "account_picker", 0)), box})}});
}

Json main_block(const core::DictSection& texts) {
  const char* values[] = {"month-data", "cost-data", "income-data"};
  Json tabs = Json::array();
  // The position links a tab's value to its label: values[1], "cost-data", takes text 1 of
  // "label_maintab". maintab_subheader repeats this mapping for its heading, so a new order or a
  // further tab has to be entered in both places.
  for (std::size_t i = 0; i < 3; ++i) {
    tabs.push_back(tab(text(texts, "label_maintab", i), values[i], TAB_STYLE(), TAB_SELECTED_STYLE()));
  }
  const Json tab_bar =
      element("Tabs", {{"id", "main-tabs"}, {"value", "month-data"}, {"style", TABS_GENERAL()}, {"children", std::move(tabs)}});
  // The checklist's value is the list of ticked options; the empty array makes the page start with
  // comparison off.
  const Json compare = element(
      "Div", {{"style", {{"text-align", "center"}, {"margin", "auto"}, {"font-size", "18px"}, {"font-weight", "bold"}}},
              {"children", element("Checklist", {{"id", "compare-mode"},
                                                 {"options", Json::array({{{"label", text(texts, "compare_checkbox", 0)},
                                                                           {"value", "compare"}}})},
                                                 {"value", Json::array()}})}});
  const Json containers = element(
      "Div", {{"style", {{"text-align", "center"}, {"margin", "auto"}, {"margin-top", "15px"}}},
              {"children", Json::array({element("Div", {{"id", "main-tabs-subheader"}}),
                                        element("Div", {{"id", "date_figure_div"}})})}});
  return element("Div", {{"children", Json::array({tab_bar, compare, containers})}});
}

// The bounds serve twice, as the limits of the calendar and as the initial selection, so a new
// picker covers the dataset's whole period. Text 0 of "date_picker" is the heading, text 1 the
// display format.
Json date_block(const core::DictSection& texts, const std::string& picker_id, const DateBounds& bounds) {
  // Both branches are wrapped in Json because the conditional operator needs one common type. A
  // missing bound becomes null, which parse_picker_date reads back as no date.
  const auto day = [](const std::optional<std::chrono::sys_days>& d) { return d ? Json(iso_date(*d)) : Json(nullptr); };
  const Json picker = element("DatePickerRange", {{"id", picker_id},
                                                  {"display_format", text(texts, "date_picker", 1)},
                                                  {"month_format", "MMM YYYY"},
                                                  {"min_date_allowed", day(bounds.first)},
                                                  {"max_date_allowed", day(bounds.last)},
                                                  {"start_date", day(bounds.first)},
                                                  {"end_date", day(bounds.last)},
                                                  {"style", {{"display", "inline-block"}}}});
  return element("Div", {{"children", Json::array({inline_heading(text(texts, "date_picker", 0)), picker})}});
}

// Starts without children. Its id, such as "sub-tabs-left", is distinct from plain "sub-tabs",
// which belongs to the chart type tabs in maintab_subheader.
Json chart_area(const std::string& id) {
  return element("Div", {{"id", id}, {"style", {{"text-align", "center"}, {"margin", "auto"}, {"margin-top", "15px"}}}});
}

// The position is the suffix of both ids: "left" gives "date-picker-left" and "sub-tabs-left". Two
// columns shown together need different positions, or their ids would clash.
Json column(const core::DictSection& texts, const std::string& position, const DateBounds& bounds, Json style) {
  Json props = {{"children", Json::array({date_block(texts, "date-picker-" + position, bounds),
                                          chart_area("sub-tabs-" + position)})}};
  // A null style means none was wanted, and the key is then left out instead of being sent as
  // null.
  if (!style.is_null()) props["style"] = std::move(style);
  return element("Div", std::move(props));
}

}  // namespace

// A braced list becomes a Json object because each entry is a pair starting with a string; one
// entry of another shape would turn the whole list into an array. "margin" stands before
// "margin-top" and "margin-bottom" because in CSS the shorthand would reset them if it were
// applied later.
Json TABS_GENERAL() {
  return {{"height", "45px"}, {"font-weight", "bold"}, {"margin", "auto"}, {"margin-top", "16px"}, {"margin-bottom", "25px"}};
}

Json TAB_STYLE() {
  return {{"border", "2px solid #d6d6d6"},
          {"background-color", "white"},
          {"width", "240px"},
          {"padding", "10px"},
          {"margin-left", "40px"}};
}

// Starts from TAB_STYLE, so a change to the border, width or padding there reaches the selected
// tab too and the tab keeps its box when chosen. The background is replaced; text colour and font
// size are added.
Json TAB_SELECTED_STYLE() {
  Json style = TAB_STYLE();
  style["background-color"] = "#46ac69";
  style["color"] = "white";
  style["font-size"] = "18px";
  return style;
}

// The order of the push_back calls is the order of the blocks on the page, from the optional
// picture down to the main tabs.
Json page_layout(const core::DictSection& texts, const std::vector<std::string>& dataset_names,
                 const std::optional<std::string>& picture_address) {
  Json children = Json::array();
  if (picture_address) children.push_back(picture_block(*picture_address));
  children.push_back(element("H1", {{"children", "ZUNA Dashboard"}, {"style", {{"text-align", "center"}}}}));
  children.push_back(button_block());
  children.push_back(dataset_block(texts, dataset_names));
  children.push_back(main_block(texts));
  return element("Div", {{"children", std::move(children)}});
}

// A value other than "month-data" and "cost-data" gets heading 2, the income label, without an
// error. For "cost-data" the result is heading 1 with a pie and a bar tab; for "month-data" it is
// heading 0 with no chart type tabs.
Json maintab_subheader(const core::DictSection& texts, const std::string& main_tab) {
  const std::size_t heading = main_tab == "month-data" ? 0 : main_tab == "cost-data" ? 1 : 2;
  Json chart_tabs = Json::array();
  if (main_tab != "month-data") {
    const auto style = as_chart_type_tab(TAB_STYLE());
    const auto selected = as_chart_type_tab(TAB_SELECTED_STYLE());
    chart_tabs.push_back(tab(text(texts, "label_subtab", 0), "pie-chart", style, selected));
    chart_tabs.push_back(tab(text(texts, "label_subtab", 1), "bar-chart", style, selected));
  }
  const Json heading_element = element(
      "H2", {{"children", text(texts, "label_maintab", heading)}, {"style", {{"text-align", "center"}, {"margin-bottom", "0px"}}}});
  // The Tabs element is built even when it has no tabs, so "sub-tabs" exists with the value
  // "bar-chart" under each main tab. That value must match one of the tab values above; it makes
  // bars the initial choice although the pie tab comes first.
  const Json tab_box = element(
      "Div", {{"style", {{"text-align", "right"}, {"vertical-align", "top"}, {"margin-left", "75%"}}},
              {"children", element("Tabs", {{"id", "sub-tabs"}, {"value", "bar-chart"}, {"children", std::move(chart_tabs)}})}});
  return element("Div", {{"style", {{"margin-top", "0px"}, {"margin-bottom", "30px"}}},
                         {"children", Json::array({heading_element, tab_box})}});
}

// Both columns get the same bounds, so a comparison starts with the full period on either side.
// The widths add up to 45% + 5% + 45% = 95%, which lets the two inline blocks share one line.
// Without comparison, the nullptr becomes a null style and the column takes the default width.
Json date_selection(const core::DictSection& texts, const DateBounds& bounds, bool compare) {
  if (!compare) return column(texts, "central", bounds, nullptr);
  const Json left_style = {{"width", "45%"}, {"display", "inline-block"}, {"margin-right", "5%"}};
  const Json right_style = {{"width", "45%"}, {"display", "inline-block"}};
  return element("Div", {{"children", Json::array({column(texts, "left", bounds, left_style),
                                                    column(texts, "right", bounds, right_style)})}});
}

Json no_bookings_note(const std::string& note) {
  return element("Div", {{"style", {{"text-align", "center"}, {"margin", "auto"}, {"margin-top", "15px"}}},
                         {"children", element("P", {{"id", "no-bookings-note"}, {"children", note}})}});
}

// The colour follows the amount as passed in, not the formatted text: -0.004 is red however it is
// rounded for display, while zero, also negative zero, is green.
Json sum_heading(const core::LocaleFormat& locale, double amount) {
  return element("H3", {{"children", locale.currency(amount)},
                        {"style",
                         {{"display", "inline-block"},
                          {"text-align", "left"},
                          {"margin-top", "25px"},
                          {"margin-bottom", "0px"},
                          {"color", amount < 0.0 ? "red" : "green"}}}});
}

// The total heading arrives as a finished element, such as the one from sum_heading. It stands
// beside the caption because both are inline blocks; a block-level heading would drop to the next
// line.
Json chart_area_content(const core::DictSection& texts, const std::string& caption, const Json& total_heading,
                        Json chart) {
  const Json caption_heading = element(
      "H3", {{"children", caption}, {"style", {{"display", "inline-block"}, {"margin-right", "3.5em"}, {"margin-bottom", "0px"}}}});
  const Json sum_line = element("Div", {{"style", {{"text-align", "left"}, {"margin-bottom", "0px"}}},
                                        {"children", Json::array({caption_heading, total_heading})}});
  const Json note = element("P", {{"children", text(texts, "title_totalsum", 3)},
                                  {"style", {{"text-align", "left"}, {"margin-top", "0px"}, {"margin-bottom", "10px"}}}});
  return element("Div", {{"children", Json::array({sum_line, note, std::move(chart)})}});
}

// Zero padding keeps the dashes at indexes 4 and 7, where parse_picker_date looks for them: 5
// March 2024 gives "2024-03-05". The usual form needs 11 bytes with its terminator, and the widest
// chrono year, -32767, needs 13, so 16 are enough.
std::string iso_date(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return out;
}

// Null is the one value that means "no date"; an empty string is too short and throws.
// "2024-02-29T12:30" gives 29 February, since nothing past index 9 is read.
std::optional<std::chrono::sys_days> parse_picker_date(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw std::invalid_argument("date expected: " + value.dump());
  const auto& text = value.get_ref<const std::string&>();
  // Requires that from + length lies within the text, as it reads without a bounds check.
  // from_chars stops at the first character that is not a digit and still reports success, so the
  // end is compared too: "1x" as a month would otherwise pass as 1. It skips no blanks, so " 5"
  // fails as well.
  const auto number = [&](std::size_t from, std::size_t length) {
    int result = 0;
    const char* first = text.data() + from;
    const auto [end, error] = std::from_chars(first, first + length, result);
    if (error != std::errc() || end != first + length) throw std::invalid_argument("not a date: " + text);
    return result;
  };
  // The length is tested first because the two index checks and the reads up to index 9 rely on
  // it.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') throw std::invalid_argument("not a date: " + text);
  const std::chrono::year_month_day date{std::chrono::year(number(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                         std::chrono::day(static_cast<unsigned>(number(8, 2)))};
  // Must come before the conversion, which does not fail on a day past the month's end but counts
  // on: 2023-02-30 would silently become 2 March.
  if (!date.ok()) throw std::invalid_argument("not a date: " + text);
  return std::chrono::sys_days(date);
}

}  // namespace zuna::dashboard
