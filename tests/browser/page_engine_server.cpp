// A small page that exercises the page runtime in a real browser: elements created by
// handlers, inputs on them, a failing handler, a bar chart's clicks, a timer, a button and two
// handlers racing for one output. Run counters in the texts let the tests see how often each
// handler ran. Prints "listening <port>" once bound and serves until killed.
#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "dashboard/dash_server.hpp"
#include "dashboard/page.hpp"

namespace {

using zuna::dashboard::element;
using zuna::dashboard::Handler;
using zuna::dashboard::Json;
using zuna::dashboard::Page;

// Atomic, so that no increment is lost should handlers run on different threads. The handlers use
// the value after the increment, so a first run shows 1.
struct RunCounters {
  std::atomic<int> selection{0};
  std::atomic<int> area{0};
  std::atomic<int> clicks{0};
};

struct DatasetRange {
  std::string first;
  std::string last;
};

// Knows just the two values the dataset dropdown offers; another one throws and so ends the
// handler that asked.
DatasetRange range_of(const std::string& dataset) {
  if (dataset == "alpha") return {"2024-01-01", "2024-03-31"};
  if (dataset == "beta") return {"2023-06-01", "2023-12-31"};
  throw std::runtime_error("unknown dataset " + dataset);
}

// The range serves twice, as the dates first selected and as the limits of what may be picked. The
// id is a parameter because compare mode puts two pickers on the page at once.
Json date_picker(const std::string& id, const DatasetRange& range) {
  return element("DatePickerRange", {{"id", id},
                                     {"start_date", range.first},
                                     {"end_date", range.last},
                                     {"min_date_allowed", range.first},
                                     {"max_date_allowed", range.last},
                                     {"display_format", "DD.MM.YYYY"},
                                     {"month_format", "MMM YYYY"},
                                     {"style", {{"display", "inline-block"}}}});
}

Json bar_figure(const std::string& dataset) {
  const Json amounts = dataset == "alpha" ? Json::array({5, 40, 90}) : Json::array({12, 30, 75});
  // Amounts and labels pair up by position: for alpha, Rent is 5, Food 40 and Fun 90. The bars lie
  // flat, so amounts go on x and labels on y.
  Json trace = {{"type", "bar"},
                {"orientation", "h"},
                {"x", amounts},
                {"y", {"Rent", "Food", "Fun"}},
                {"marker", {{"color", {"#1c9524", "#ff7e00", "#007bb7"}}}},
                {"hovertext", {"<b>Rent</b><br>5", "<b>Food</b><br>40", "<b>Fun</b><br>90"}},
                {"hoverinfo", "text"}};
  // The logarithmic axis is x because that is where the amounts are; it has no place for zero or
  // negative values, so amounts must stay positive.
  Json layout = {{"title", {{"text", "<b>Spendings</b><br>of " + dataset}}},
                 {"height", 420},
                 {"hovermode", "closest"},
                 {"xaxis", {{"type", "log"}}},
                 {"paper_bgcolor", "#effff5"},
                 {"plot_bgcolor", "#effff5"}};
  return {{"data", Json::array({trace})}, {"layout", layout}};
}

// Holds the elements present from the start. The pickers, "area", "summary" and "bars" are missing
// here because the selection handlers create them, while "nowhere" and "phantom" exist in neither
// place. The ids must match those in the handlers' inputs and outputs. Click counts start at 0,
// which the handlers take to mean not clicked yet.
Json layout() {
  return Json::array(
      {element("H1", {{"children", "Page engine"}}),
       element("Dropdown", {{"id", "dataset"},
                            {"options", {{{"label", "Alpha"}, {"value", "alpha"}}, {{"label", "Beta"}, {"value", "beta"}}}},
                            {"value", "alpha"},
                            {"optionHeight", 40},
                            {"style", {{"width", "200px"}}}}),
       element("Checklist", {{"id", "mode"}, {"options", {{{"label", "Compare"}, {"value", "compare"}}}}, {"value", Json::array()}}),
       element("Tabs", {{"id", "tabs"},
                        {"value", "one"},
                        {"children",
                         {element("Tab", {{"label", "One"}, {"value", "one"}, {"style", {{"width", "120px"}}},
                                          {"selected_style", {{"background", "#46ac69"}, {"color", "white"}}}}),
                          element("Tab", {{"label", "Two"}, {"value", "two"}, {"style", {{"width", "120px"}}},
                                          {"selected_style", {{"background", "#46ac69"}, {"color", "white"}}}})}}}),
       element("P", {{"id", "tab-content"}}),
       element("Div", {{"id", "selection"}}),
       element("P", {{"id", "clicked"}}),
       element("P", {{"id", "echo"}}),
       element("Button", {{"id", "press"}, {"n_clicks", 0}, {"children", "Press"}}),
       element("P", {{"id", "presses"}}),
       element("Button", {{"id", "fail-button"}, {"n_clicks", 0}, {"children", "Fail"}}),
       element("P", {{"id", "fail-target"}}),
       element("Button", {{"id", "slow-button"}, {"n_clicks", 0}, {"children", "Slow"}}),
       element("Button", {{"id", "fast-button"}, {"n_clicks", 0}, {"children", "Fast"}}),
       element("P", {{"id", "race"}}),
       element("Interval", {{"id", "ticker"}, {"interval", 200}, {"n_intervals", 0}, {"disabled", false}}),
       element("P", {{"id", "ticks"}})});
}

bool compares(const Json& mode) {
  // A checklist's value is the array of its ticked entries: ["compare"] gives true and [] gives
  // false. A value that is no array, such as null, counts as nothing ticked.
  if (!mode.is_array()) return false;
  for (const auto& value : mode)
    if (value == "compare") return true;
  return false;
}

// These handlers form a chain: the first creates the date pickers and "area", the second reads the
// picker and fills "area" with the chart, and the third reads clicks on that chart. They keep a
// reference to runs, which must therefore outlive the page's use of them.
void add_selection_handlers(Page& page, RunCounters& runs) {
  page.add_handler(Handler{"render_selection", {{"dataset", "value"}, {"mode", "value"}}, {{"selection", "children"}},
                           [&runs](const std::vector<Json>& in) {
                             // Inputs arrive in the order they are declared, so in[0] is the
                             // dataset and in[1] the mode.
                             const auto range = range_of(in[0].get<std::string>());
                             Json children = Json::array({element(
                                 "P", {{"id", "selection-runs"}, {"children", "selection run " + std::to_string(++runs.selection)}})});
                             // Comparing replaces "range" with "range-left" and "range-right", so
                             // the element whose dates render_area takes as inputs is then absent
                             // from the page.
                             if (compares(in[1])) {
                               children.push_back(date_picker("range-left", range));
                               children.push_back(date_picker("range-right", range));
                             } else {
                               children.push_back(date_picker("range", range));
                             }
                             // Created anew and empty on each run, so a chart drawn for the
                             // previous selection does not survive in it.
                             children.push_back(element("Div", {{"id", "area"}}));
                             return std::vector<Json>{children};
                           }});
  page.add_handler(Handler{
      "render_area",
      {{"dataset", "value"}, {"range", "start_date"}, {"range", "end_date"}},
      {{"area", "children"}},
      [&runs](const std::vector<Json>& in) {
        const auto dataset = in[0].get<std::string>();
        // For the untouched alpha range the first run reads "alpha: 2024-01-01 to 2024-03-31 (area
        // run 1)".
        const auto summary = dataset + ": " + in[1].get<std::string>() + " to " + in[2].get<std::string>() + " (area run " +
                             std::to_string(++runs.area) + ")";
        // One declared output needs one entry, so the paragraph and the graph travel together
        // inside a single array.
        return std::vector<Json>{Json::array({element("P", {{"id", "summary"}, {"children", summary}}),
                                              element("Graph", {{"id", "bars"}, {"figure", bar_figure(dataset)}})})};
      }});
  page.add_handler(Handler{"click_bars", {{"bars", "clickData"}}, {{"clicked", "children"}},
                           [&runs](const std::vector<Json>& in) {
                             // Counted before the click data is looked at, so runs without a click
                             // show up in the number too.
                             const auto count = std::to_string(++runs.clicks);
                             if (!in[0].is_object()) return std::vector<Json>{"no click (click run " + count + ")"};
                             // Only the first point is used. If it has label "Food" and value 40
                             // on the second run, the text is "clicked Food 40 (click run 2)".
                             const auto& point = in[0].at("points").at(0);
                             return std::vector<Json>{"clicked " + point.at("label").get<std::string>() + " " +
                                                      point.at("value").dump() + " (click run " + count + ")"};
                           }});
}

void add_control_handlers(Page& page) {
  page.add_handler(Handler{"show_tab", {{"tabs", "value"}}, {{"tab-content", "children"}},
                           [](const std::vector<Json>& in) { return std::vector<Json>{"tab " + in[0].get<std::string>()}; }});
  // Results pair with outputs by position: "lost" belongs to the absent "nowhere" and the echo
  // text to "echo". Swapping either list alone would send the echo to the missing element.
  page.add_handler(Handler{"echo_with_absent_output", {{"dataset", "value"}}, {{"nowhere", "children"}, {"echo", "children"}},
                           [](const std::vector<Json>& in) {
                             return std::vector<Json>{"lost", "echo " + in[0].get<std::string>()};
                           }});
  // Its input element does not exist. It shares the output "echo" with the handler above, so a run
  // would show as "phantom ran" in a text that is on the page.
  page.add_handler(Handler{"never_runs", {{"phantom", "value"}}, {{"echo", "children"}},
                           [](const std::vector<Json>&) { return std::vector<Json>{"phantom ran"}; }});
  // The button is both input and output, but by different properties: it listens to n_clicks and
  // writes children. Two clicks give "pressed 2 times" and "Press (2)".
  page.add_handler(Handler{"count_presses", {{"press", "n_clicks"}}, {{"presses", "children"}, {"press", "children"}},
                           [](const std::vector<Json>& in) {
                             const auto n = std::to_string(in[0].get<int>());
                             return std::vector<Json>{"pressed " + n + " times", "Press (" + n + ")"};
                           }});
  page.add_handler(Handler{"fail_on_click", {{"fail-button", "n_clicks"}}, {{"fail-target", "children"}},
                           [](const std::vector<Json>& in) {
                             // With no click yet the handler succeeds and supplies a known text;
                             // from the first click on it throws and returns nothing for
                             // "fail-target".
                             if (in[0].get<int>() > 0) throw std::runtime_error("failing on purpose");
                             return std::vector<Json>{"untouched"};
                           }});
  page.add_handler(Handler{"slow_race", {{"slow-button", "n_clicks"}}, {{"race", "children"}},
                           [](const std::vector<Json>& in) {
                             // Both racing handlers return the same text for zero clicks, so the
                             // order of their first runs makes no difference to "race".
                             if (in[0].get<int>() == 0) return std::vector<Json>{"nobody yet"};
                             // Long enough for the fast button to be clicked and answered
                             // meanwhile, so that the older request finishes last.
                             std::this_thread::sleep_for(std::chrono::milliseconds(800));
                             return std::vector<Json>{"slow " + std::to_string(in[0].get<int>())};
                           }});
  page.add_handler(Handler{"fast_race", {{"fast-button", "n_clicks"}}, {{"race", "children"}},
                           [](const std::vector<Json>& in) {
                             if (in[0].get<int>() == 0) return std::vector<Json>{"nobody yet"};
                             return std::vector<Json>{"fast " + std::to_string(in[0].get<int>())};
                           }});
  // The handler stops its own timer: counts 0 to 2 return false for "disabled" and 3 returns true,
  // about 600 ms after the start at 200 ms a tick. Comparing with >= also stops it if a count is
  // skipped.
  page.add_handler(Handler{"count_ticks", {{"ticker", "n_intervals"}}, {{"ticks", "children"}, {"ticker", "disabled"}},
                           [](const std::vector<Json>& in) {
                             const int n = in[0].get<int>();
                             return std::vector<Json>{"ticks " + std::to_string(n), n >= 3};
                           }});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: page_engine_server ASSETS_FOLDER\n";
    return 2;
  }
  // Declared before the page and server, so it is destroyed after them; the handlers hold
  // references to it.
  RunCounters runs;
  Page page("Page engine test", layout());
  add_selection_handlers(page, runs);
  add_control_handlers(page);
  // Built once all handlers are on the page.
  zuna::dashboard::DashServer server(page, argv[1]);
  // Port 0 asks the system for a free port, so the number is known only after binding.
  server.bind(0);
  // std::endl flushes, so a test reading through a pipe gets the port before listen starts to
  // block.
  std::cout << "listening " << server.port() << std::endl;
  server.listen();
  return 0;
}
