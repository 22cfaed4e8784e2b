#include "dashboard/page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace zuna::dashboard {
namespace {

using ::testing::HasSubstr;

Page sample_page() {
  Page page("Budget", Json::array({element("Dropdown", {{"id", "picker"}, {"value", "a"}}), element("Div", {{"id", "out"}})}));
  page.add_handler({"sum", {{"left", "value"}, {"right", "value"}}, {{"out", "children"}},
                    [](const std::vector<Json>& in) { return std::vector<Json>{in[0].get<int>() + in[1].get<int>()}; }});
  page.add_handler({"echo", {{"picker", "value"}}, {{"out", "children"}, {"picker", "options"}},
                    [](const std::vector<Json>& in) { return std::vector<Json>{in[0], Json::array()}; }});
  page.add_handler({"broken", {{"picker", "value"}}, {{"out", "children"}},
                    [](const std::vector<Json>&) -> std::vector<Json> { throw std::runtime_error("no such dataset"); }});
  page.add_handler({"too_few", {{"picker", "value"}}, {{"out", "children"}, {"out", "style"}},
                    [](const std::vector<Json>&) { return std::vector<Json>{1}; }});
  return page;
}

TEST(Page, DescribesTitleLayoutAndHandlersInRegistrationOrder) {
  const auto described = sample_page().describe();
  EXPECT_EQ(described["title"], "Budget");
  EXPECT_EQ(described["layout"][0], (Json{{"type", "Dropdown"}, {"props", {{"id", "picker"}, {"value", "a"}}}}));
  ASSERT_EQ(described["handlers"].size(), 4U);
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
      ADD_FAILURE() << "no failure";
    } catch (const HandlerFailed& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST(Page, RefusesAHandlerNameTwice) {
  auto page = sample_page();
  EXPECT_THROW(page.add_handler({"echo", {}, {}, [](const std::vector<Json>&) { return std::vector<Json>{}; }}),
               std::logic_error);
}

}  // namespace
}  // namespace zuna::dashboard
