/*
 * Checks how a page describes itself, runs its handlers by name and settles its first state. Most
 * tests start from one sample page whose handlers cover success, an exception and a wrong output
 * count. A run takes the inputs as a plain list, matched to the declared inputs by position, and
 * returns the outputs the same way. The settling test builds its own page, because it needs
 * handlers that create elements for each other and a log of which ones ran.
 */
#include "dashboard/page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuna::dashboard {
namespace {

using ::testing::HasSubstr;

// Two handlers that work and two that fail on purpose: "broken" throws and "too_few" returns fewer
// values than it declares. Tests refer to them by name and by index, so a new handler belongs at
// the end.
Page sample_page() {
  Page page("Budget", Json::array({element("Dropdown", {{"id", "picker"}, {"value", "a"}}), element("Div", {{"id", "out"}})}));
  page.add_handler({"sum", {{"left", "value"}, {"right", "value"}}, {{"out", "children"}},
                    [](const std::vector<Json>& in) { return std::vector<Json>{in[0].get<int>() + in[1].get<int>()}; }});
  // The second output goes back to the element the input came from, so one run yields two values
  // in the order of the declared outputs.
  page.add_handler({"echo", {{"picker", "value"}}, {{"out", "children"}, {"picker", "options"}},
                    [](const std::vector<Json>& in) { return std::vector<Json>{in[0], Json::array()}; }});
  page.add_handler({"broken", {{"picker", "value"}}, {{"out", "children"}},
                    [](const std::vector<Json>&) -> std::vector<Json> { throw std::runtime_error("no such dataset"); }});
  // Two outputs are declared but one value comes back, which a run has to report instead of
  // leaving the second output unset.
  page.add_handler({"too_few", {{"picker", "value"}}, {{"out", "children"}, {"out", "style"}},
                    [](const std::vector<Json>&) { return std::vector<Json>{1}; }});
  return page;
}

TEST(Page, DescribesTitleLayoutAndHandlersInRegistrationOrder) {
  const auto described = sample_page().describe();
  EXPECT_EQ(described["title"], "Budget");
  EXPECT_EQ(described["layout"][0], (Json{{"type", "Dropdown"}, {"props", {{"id", "picker"}, {"value", "a"}}}}));
  ASSERT_EQ(described["handlers"].size(), 4U);
  // The expected lists are parsed from text because a brace list of pairs that start with a string
  // would become a JSON object, not an array of arrays.
  EXPECT_EQ(described["handlers"][0], Json::parse(R"({"name": "sum", "inputs": [["left", "value"], ["right", "value"]],
                                                      "outputs": [["out", "children"]]})"));
  EXPECT_EQ(described["handlers"][1]["name"], "echo");
  EXPECT_EQ(described["handlers"][1]["outputs"], Json::parse(R"([["out", "children"], ["picker", "options"]])"));
  EXPECT_EQ(described["handlers"][3]["name"], "too_few");
}

TEST(Page, RunsAHandlerWithItsInputsInOrder) {
  const auto page = sample_page();
  EXPECT_EQ(page.run("sum", {Json(2), Json(40)}), std::vector<Json>{Json(42)});
  EXPECT_EQ(page.run("echo", {Json("b")}), (std::vector<Json>{Json("b"), Json::array()}));
}

TEST(Page, EveryFailureOfARunIsHandlerFailedNamingTheHandler) {
  struct FailureCase {
    const char* name;
    std::vector<Json> inputs;
    const char* message;
  };
  // The message is matched as a part of the error text, so the last case can stop at "sum: " and
  // leave the wording of the JSON library open.
  const FailureCase cases[] = {
      {"missing", {Json(1)}, "unknown handler missing"},
      {"sum", {Json(1)}, "sum: wrong number of inputs"},
      {"broken", {Json("a")}, "broken: no such dataset"},
      {"too_few", {Json("a")}, "too_few: wrong number of outputs"},
      // A handler reading a text where it expects a number throws a JSON type error.
      {"sum", {Json("x"), Json(1)}, "sum: "},
  };
  const auto page = sample_page();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      page.run(c.name, c.inputs);
      // Reached when run returns normally. An exception of another type is not caught below and
      // fails the test too.
      ADD_FAILURE() << "no failure";
    } catch (const HandlerFailed& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

// A page loaded fresh: the dataset's selection creates the range picker, whose dates draw the area;
// the server runs that chain before sending the page, as the browser would have.
TEST(Page, SettledDescriptionHoldsWhatTheFirstHandlersDrew) {
  // The assertions address these elements by position: 1 is the selection, 2 the output of the
  // failing handler.
  Page page("Budget", Json::array({element("Dropdown", {{"id", "dataset"}, {"value", "alpha"}}),
                                   element("Div", {{"id", "selection"}}), element("P", {{"id", "failed"}}),
                                   element("Button", {{"id", "again"}, {"n_clicks", 0}})}));
  std::vector<std::string> calls;
  // Registered before the handler that creates its "range" input, so running the handlers once in
  // registration order would not be enough to draw the area.
  page.add_handler({"area", {{"dataset", "value"}, {"range", "start"}}, {{"area", "children"}},
                    [&](const std::vector<Json>& in) {
                      calls.push_back("area " + in[1].get<std::string>());
                      return std::vector<Json>{in[0].get<std::string>() + " from " + in[1].get<std::string>()};
                    }});
  page.add_handler({"selection", {{"dataset", "value"}}, {{"selection", "children"}},
                    [&](const std::vector<Json>&) {
                      calls.emplace_back("selection");
                      // The new children bring both the input "area" waits for and the element it
                      // writes to.
                      return std::vector<Json>{Json::array({element("DatePickerRange", {{"id", "range"}, {"start", "2024-01-01"}}),
                                                            element("Div", {{"id", "area"}})})};
                    }});
  // No element has the id "phantom", neither in the layout nor among the created children, so this
  // handler has no input to run with.
  page.add_handler({"never", {{"phantom", "value"}}, {{"failed", "children"}}, [&](const std::vector<Json>&) {
                      calls.emplace_back("never");
                      return std::vector<Json>{"phantom"};
                    }});
  page.add_handler({"broken", {{"dataset", "value"}}, {{"failed", "children"}},
                    [](const std::vector<Json>&) -> std::vector<Json> { throw std::runtime_error("on purpose"); }});
  // Its output is its own input: each run raises n_clicks and so calls for the next run, which
  // would go on without end if settling had no limit.
  page.add_handler({"forever", {{"again", "n_clicks"}}, {{"again", "n_clicks"}}, [&](const std::vector<Json>& in) {
                      calls.emplace_back("forever");
                      return std::vector<Json>{in[0].get<int>() + 1};
                    }});
  std::string seen_page;
  // The plain function is null here; the second one also receives the id of the page, which is how
  // the test sees the id given to describe_settled.
  page.add_handler({"per_page", {{"dataset", "value"}}, {}, nullptr,
                    [&](const std::string& page_id, const std::vector<Json>&) {
                      seen_page = page_id;
                      return std::vector<Json>{};
                    }});

  const auto settled = page.describe_settled("page-1");

  EXPECT_EQ(settled["page_id"], "page-1");
  EXPECT_EQ(settled["settled"], true);
  EXPECT_EQ(seen_page, "page-1");
  const auto& selection = settled["layout"][1]["props"]["children"];
  EXPECT_EQ(selection[0]["props"]["id"], "range");
  // Shows the whole chain: the dataset value "alpha" and the start date of the created picker both
  // reached "area", and its text landed in a created element.
  EXPECT_EQ(selection[1]["props"]["children"], "alpha from 2024-01-01");
  EXPECT_FALSE(settled["layout"][2]["props"].contains("children")) << "a failed handler leaves its output";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "selection"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "area 2024-01-01"), 1) << "the area waits for its picker";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "never"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "forever"), 25) << "a handler firing itself stops";
  EXPECT_FALSE(page.describe().contains("settled")) << "the plain description is left as it was";
}

TEST(Page, RefusesAHandlerNameTwice) {
  auto page = sample_page();
  // Inputs and outputs are empty and the function is valid, so the repeated name is what remains
  // to be refused.
  EXPECT_THROW(page.add_handler({"echo", {}, {}, [](const std::vector<Json>&) { return std::vector<Json>{}; }}),
               std::logic_error);
}

}  // namespace
}  // namespace zuna::dashboard
