/*
 * Drives the dashboard application inside the test process, without a browser. A temporary
 * database is filled first, DashApp loads it when it is built, and its handlers are then run by
 * name with the values a page would send. A render handler stores the bookings of the chosen
 * range, and the click handlers draw from them, so a render has to come before a click. New data
 * reaches the application through an exchange of messages over the channel, whose other end the
 * tests hold.
 */
#include "dashboard/dash_app.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "storage/database.hpp"
#include "support/temp_dir.hpp"

#include "dashboard_test_data.hpp"

namespace zuna::dashboard {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;

storage::Account_data stored(sys_days day, double value, std::string category, std::string main_category,
                             std::int64_t datafile_id) {
  storage::Account_data row;
  row.time1 = day;
  row.time2 = day;
  const year_month_day date(day);
  // The month is stored as its first day: 10 February becomes 1 February, the form in which the
  // month chart's x values are expected below.
  row.month = sys_days(date.year() / date.month() / 1);
  row.act = "Lastschrift";
  row.booking_text = "Buchung " + category;
  row.booking_value = value;
  row.category = std::move(category);
  row.main_category = std::move(main_category);
  row.datafile_id = datafile_id;
  return row;
}

storage::Categories rule(std::optional<std::string> category, std::string main_category, bool income = false,
                         std::string language = "deu") {
  // One text fills two neighbouring fields. Without a category both stay empty, which makes a row
  // that only defines a main category.
  return {0, category, category, std::move(main_category), income, std::move(language)};
}

// Searches depth first and returns the first element with the id, or null. Children may be a list,
// a single element or plain text; text matches neither branch and ends the search there. The
// pointer leads into the given tree and is valid only as long as that tree lives.
const Json* find_id(const Json& node, const std::string& id) {
  if (node.is_array()) {
    for (const auto& child : node) {
      if (const auto* hit = find_id(child, id)) return hit;
    }
  } else if (node.is_object() && node.contains("props")) {
    const auto& props = node["props"];
    if (props.value("id", "") == id) return &node;
    if (props.contains("children")) return find_id(props["children"], id);
  }
  return nullptr;
}

// Throws instead of returning null, so a missing element ends the test with its id, and
// EXPECT_NO_THROW can serve as a check for existence. Callers keep the tree in a variable, because
// the result refers into it.
const Json& by_id(const Json& tree, const std::string& id) {
  const auto* hit = find_id(tree, id);
  if (!hit) throw std::runtime_error("no element " + id);
  return *hit;
}

std::vector<std::string> h3_texts(const Json& tree) {
  std::vector<std::string> texts;
  // A std::function, because the lambda has to call itself by name.
  const std::function<void(const Json&)> walk = [&](const Json& node) {
    if (node.is_array()) {
      for (const auto& child : node) walk(child);
    } else if (node.is_object() && node.contains("props")) {
      // Headings that hold further elements instead of text are passed over here, but the walk
      // still descends into them.
      if (node["type"] == "H3" && node["props"]["children"].is_string()) texts.push_back(node["props"]["children"]);
      if (node["props"].contains("children")) walk(node["props"]["children"]);
    }
  };
  walk(tree);
  return texts;
}

const Json& sum_heading_of(const Json& area) {
  // Caption, then the sum.
  return area["props"]["children"][0]["props"]["children"][1];
}

// The order of the members matters: database is built from dir, and interface_end refers into
// channels. The application is declared last and so destroyed first, while its channel end and the
// database folder still exist.
class DashAppTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path database = dir.path() / "zuna.db";
  // The application gets the second end; the tests keep the first and play the interface process.
  std::pair<core::MessageChannel, core::MessageChannel> channels = core::MessageChannel::create_pair();
  core::MessageChannel& interface_end = channels.first;
  std::unique_ptr<DashApp> app;

  // Opens a new connection on each call, with the same pass phrase, as the database must be
  // reopened with the one it was created with.
  storage::Connection connect() const { return storage::Connection(database, storage::PassPhrase("0123456789abcdef")); }

  // Returns the id of the new dataset, which its bookings need as their datafile_id.
  std::int64_t add_dataset(const std::string& name, const std::string& process_type) {
    auto conn = connect();
    return storage::add_datafile(conn, {0, name, "Giro", std::nullopt, process_type});
  }

  void add_bookings(const std::vector<storage::Account_data>& rows) {
    auto conn = connect();
    storage::add_cleaned_data(conn, rows);
  }

  void SetUp() override {
    auto conn = connect();
    storage::create_tables(conn);
    // The English row for Q is marked as income. If it were read along with the German ones, Q
    // could turn up on the wrong tab.
    storage::add_categories(conn, {rule(std::nullopt, "P"), rule("P", "P", true), rule("Q", "Q"), rule("R", "R"),
                                   rule("S", "S"), rule("Strom &\nGas", "Wohnen"), rule("Q", "Q", true, "eng")});
    // Database order: the example first, the roundies, then the cash book.
    const auto example = add_dataset("zz_beispiel.csv", "session");
    const auto roundies = add_dataset("Roundies", "roundies");
    add_dataset("aa_Haushaltsbuch", "cashbook");
    const auto energy = add_dataset("strom.csv", "longterm");
    // The example adds up to 300 + 5 - 40 - 90 = 175, with -130 in February and 305 in March. The
    // tests below rest on these sums.
    add_bookings({stored(2024y / March / 3, 300.0, "P", "P", example),
                  stored(2024y / March / 2, 5.0, "Q", "Q", example),
                  stored(2024y / February / 10, -40.0, "R", "R", example),
                  stored(2024y / February / 1, -90.0, "S", "S", example),
                  stored(2024y / January / 15, -1.0, "R", "R", roundies),
                  stored(2024y / January / 15, -70.0, "Strom &\nGas", "Wohnen", energy)});
  }

  // Call this after the database is filled: later rows stay unseen until an update reloads them.
  // The connection function captures the fixture and opens a connection whenever the application
  // asks for one. A second call replaces the application.
  DashApp& make(const std::filesystem::path& suppldata = ZUNA_SUPPLDATA_DIR_FOR_TESTS) {
    app = std::make_unique<DashApp>(
        channels.second, [this] { return connect(); }, suppldata, test_data::texts(),
        core::LocaleFormat("de_DE.UTF-8"));
    return *app;
  }

  // For handlers with a single output. If there is none, at() throws rather than reading past the
  // end.
  Json run(const std::string& name, const std::vector<Json>& inputs) {
    const auto outputs = app->page().run(name, inputs);
    EXPECT_EQ(outputs.size(), 1u);
    return outputs.at(0);
  }

  // Besides returning the area, this leaves the bookings of the range behind for click_centralbar
  // and click_centralpie. The default dates cover the whole example.
  Json central(const std::string& tab, const std::string& chart = "bar-chart", Json start = "2024-01-01",
               Json end = "2024-03-31") {
    return run("render_centralplots", {"zz_beispiel.csv", tab, chart, start, end});
  }
};

TEST_F(DashAppTest, ListsEveryDatasetButRoundiesSortedWhilePreselectingTheFirst) {
  make();
  const auto names = app->account_data();
  ASSERT_EQ(names->size(), 3u);
  // These follow the order of the database, which also decides the preselected dataset; the
  // options of the picker are sorted only in the handler's answer below.
  EXPECT_EQ((*names)[0].first, "zz_beispiel.csv");
  EXPECT_EQ((*names)[1].first, "aa_Haushaltsbuch");
  EXPECT_EQ((*names)[2].first, "strom.csv");

  const auto layout = app->page().describe()["layout"];
  const auto& picker = by_id(layout, "account-picker")["props"];
  EXPECT_EQ(picker["value"], "zz_beispiel.csv");
  EXPECT_EQ(picker["options"][0]["value"], "zz_beispiel.csv");

  // No clicks and no ticks is what a freshly loaded page sends. The answer still carries the
  // picker's options, as its fourth value.
  const auto outputs = app->page().run("update_button_action", {0, 0});
  EXPECT_EQ(outputs[3], Json::parse(R"([{"label":"aa_Haushaltsbuch","value":"aa_Haushaltsbuch"},
                                        {"label":"strom.csv","value":"strom.csv"},
                                        {"label":"zz_beispiel.csv","value":"zz_beispiel.csv"}])"));
}

TEST_F(DashAppTest, LineBreaksOfCategoryNamesBecomeBreakTags) {
  make();
  // Index 2 is strom.csv, since the roundies take no place in the list.
  const auto& bookings = *(*app->account_data())[2].second;
  EXPECT_EQ(bookings.at(0).cat, "Strom &<br>Gas");
  const auto categories = app->categories();
  EXPECT_TRUE(std::any_of(categories->begin(), categories->end(),
                          [](const CategoryRow& row) { return row.cat == "Strom &<br>Gas"; }));
  // The row that only defines a main category is gone; other languages are not read.
  EXPECT_EQ(categories->size(), 5u);
}

TEST_F(DashAppTest, PageCarriesThePictureAsDataAddressOrLeavesItOut) {
  make();
  const auto layout = app->page().describe()["layout"];
  EXPECT_EQ(app->page().title(), "ZUNA Dashboard");
  EXPECT_THAT(by_id(layout, "display-image")["props"]["src"].get<std::string>(),
              ::testing::StartsWith("data:image/png;base64,iVBORw0KGgo"));

  // A folder without the picture must not keep the page from being built; the element is dropped.
  test::TempDir empty_suppldata;
  make(empty_suppldata.path());
  EXPECT_EQ(find_id(app->page().describe()["layout"], "display-image"), nullptr);
}

TEST_F(DashAppTest, HandlerTableNamesInputsAndOutputs) {
  make();
  const auto handlers = app->page().describe()["handlers"];
  // Keyed by name, so the order of registration does not count. Comparing the whole table also
  // reveals a handler too many: 3 fixed ones and 3 for each of the three areas make 12.
  std::map<std::string, std::pair<Json, Json>> table;
  for (const auto& h : handlers) table[h["name"]] = {h["inputs"], h["outputs"]};
  const auto refs = [](const char* text) { return Json::parse(text); };
  std::map<std::string, std::pair<Json, Json>> expected{
      {"render_maintabsubheader", {refs(R"([["main-tabs","value"]])"), refs(R"([["main-tabs-subheader","children"]])")}},
      {"render_date_selection",
       {refs(R"([["account-picker","value"],["compare-mode","value"]])"), refs(R"([["date_figure_div","children"]])")}},
      {"update_button_action",
       {refs(R"([["update-button","n_clicks"],["interval-component","n_intervals"]])"),
        refs(R"([["update-button","disabled"],["update-button","children"],["interval-component","disabled"],
                 ["account-picker","options"]])")}}};
  // The central area belongs to the single view, left and right to the comparison. One date picker
  // supplies both start and end.
  for (const std::string where : {"central", "left", "right"}) {
    const auto picker = "date-picker-" + where;
    expected["render_" + where + "plots"] = {
        Json::array({{"account-picker", "value"}, {"main-tabs", "value"}, {"sub-tabs", "value"},
                     {picker, "start_date"}, {picker, "end_date"}}),
        Json::array({{"sub-tabs-" + where, "children"}})};
    for (const std::string kind : {"bar", "pie"}) {
      const auto chart = where + "-" + kind + "plot";
      expected["click_" + where + kind] = {Json::array({{chart, "clickData"}, {"main-tabs", "value"}}),
                                           Json::array({{chart, "figure"}})};
    }
  }
  EXPECT_EQ(table, expected);
}

// A category belongs to the spendings by its rule and not by the sign of a booking: the +5 on Q
// counts here, so the sum is 5 - 40 - 90 = -125.
TEST_F(DashAppTest, WorkedExampleOnTheSpendingsTab) {
  make();
  const auto area = central("cost-data");
  const auto& sum = sum_heading_of(area);
  EXPECT_EQ(sum["props"]["children"], "-125,00 €");
  EXPECT_EQ(sum["props"]["style"]["color"], "red");
  EXPECT_THAT(h3_texts(area), ElementsAre("Gesamtausgaben:", "-125,00 €"));
  // Starts empty, so the first call of the click handler draws the overview.
  EXPECT_EQ(by_id(area, "central-barplot")["props"]["clickData"], nullptr);

  const auto bar = run("click_centralbar", {nullptr, "cost-data"});
  const auto& bars = bar["data"][0];
  EXPECT_EQ(bars["y"], Json::array({"Q", "R", "S"}));
  EXPECT_EQ(bars["x"], Json::array({5.0, 40.0, 90.0}));
  // Colours are counted from the last bar, so the largest, S, gets the first colour of the list.
  EXPECT_EQ(bars["marker"]["color"], Json::array({"#1c9524", "#ff7e00", "#007bb7"}));
  // The share is taken from the amounts without their signs: 90 of 5 + 40 + 90 = 135 is 66.67 %.
  EXPECT_EQ(bars["hovertext"][2], "<b>S</b><br><br>Betrag: -90,00 €<br>Anteil: 66,67 %");
  EXPECT_EQ(bars["hoverinfo"], "text");
  EXPECT_EQ(bar["layout"]["title"]["text"], "<b>Hauptkategorien</b>");
  EXPECT_EQ(bar["layout"]["yaxis"]["title"]["text"], "<b>Hauptkategorie</b>");

  central("cost-data", "pie-chart");
  const auto pie = run("click_centralpie", {nullptr, "cost-data"});
  EXPECT_EQ(pie["data"][0]["labels"], Json::array({"Q", "R", "S"}));
  // Q, with 5 of 135 or about 3.7 %, is pulled out further than the two larger slices.
  EXPECT_EQ(pie["data"][0]["pull"], Json::array({0.1, 0.02, 0.02}));
  // Plotly would otherwise order the slices by size itself and ignore the order given.
  EXPECT_EQ(pie["data"][0]["sort"], false);

  // The income tab: P alone, and the detail of a clicked main category.
  const auto income = central("income-data");
  EXPECT_EQ(sum_heading_of(income)["props"]["children"], "300,00 €");
  const auto detail = run("click_centralbar", {Json::parse(R"({"points": [{"label": "S"}]})"), "cost-data"});
  EXPECT_EQ(detail["layout"]["title"]["text"], "<b>Kategorien in S</b>");
  EXPECT_EQ(detail["layout"]["yaxis"]["title"]["text"], "<b>Kategorie</b>");
}

TEST_F(DashAppTest, MonthTabDrawsTheAverageOfItsOwnRange) {
  make();
  struct Case {
    const char* what;
    const char* start;
    const char* end;
    std::size_t points;
    const char* total;
    const char* total_colour;
    double average;
    const char* colour;
  };
  // The average divides by the months that have bookings, not by the months of the range: January
  // to March gives 175 / 2 = 87.5. From 10 February to 2 March, -40 and 5 remain, so -35 / 2 =
  // -17.5. Without bookings both values are 0, but the total is green and the average red.
  const Case cases[] = {
      {"both months", "2024-01-01", "2024-03-31", 2, "175,00 €", "green", 87.5, "green"},
      {"February alone", "2024-02-01", "2024-02-29", 1, "-130,00 €", "red", -130.0, "red"},
      {"both ends included", "2024-02-10", "2024-03-02", 2, "-35,00 €", "red", -17.5, "red"},
      {"a range without bookings", "2023-01-01", "2023-12-31", 0, "0,00 €", "green", 0.0, "red"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto area = central("month-data", "bar-chart", c.start, c.end);
    EXPECT_EQ(sum_heading_of(area)["props"]["children"], c.total);
    EXPECT_EQ(sum_heading_of(area)["props"]["style"]["color"], c.total_colour);
    const auto& figure = by_id(area, "central-monthplot")["props"]["figure"];
    EXPECT_EQ(figure["data"][0]["x"].size(), c.points);
    const auto& line = figure["layout"]["shapes"][0];
    EXPECT_DOUBLE_EQ(line["y0"].get<double>(), c.average);
    EXPECT_EQ(line["line"]["color"], c.colour);
    EXPECT_EQ(line["line"]["dash"], "dot");
    EXPECT_EQ(figure["layout"]["annotations"][0]["font"]["color"], c.colour);
  }
  const auto area = central("month-data");
  const auto& figure = by_id(area, "central-monthplot")["props"]["figure"];
  // January lies in the range but has no bookings and gets no point of its own.
  EXPECT_EQ(figure["data"][0]["x"], Json::array({"2024-02-01", "2024-03-01"}));
  EXPECT_EQ(figure["data"][0]["y"], Json::array({-130.0, 305.0}));
  EXPECT_EQ(figure["layout"]["annotations"][0]["text"], "Ø-Monats-<br>saldo:<br>87,50 €");
}

// The two colours treat zero differently: the sum turns red only below zero, while the average is
// green only above it. Here 50 and -50 cancel out exactly.
TEST_F(DashAppTest, AverageOfExactlyZeroIsRed) {
  const auto id = add_dataset("null.csv", "session");
  // Added before the application is built, so that it is loaded with the rest.
  add_bookings({stored(2024y / May / 3, -50.0, "R", "R", id), stored(2024y / April / 3, 50.0, "P", "P", id)});
  make();
  const auto area = run("render_centralplots", {"null.csv", "month-data", "bar-chart", "2024-04-01", "2024-05-31"});
  const auto& figure = by_id(area, "central-monthplot")["props"]["figure"];
  EXPECT_EQ(figure["layout"]["shapes"][0]["line"]["color"], "red");
  EXPECT_EQ(sum_heading_of(area)["props"]["style"]["color"], "green");
}

TEST_F(DashAppTest, ComparisonGivesTwoColumnsWithTheFullRange) {
  make();
  // An empty list is the comparison switched off; with "compare" in it, two areas replace the
  // central one.
  const auto single = run("render_date_selection", {"zz_beispiel.csv", Json::array()});
  const auto& picker = by_id(single, "date-picker-central")["props"];
  // The range runs from the first to the last booking of the dataset, not over whole months.
  EXPECT_EQ(picker["start_date"], "2024-02-01");
  EXPECT_EQ(picker["end_date"], "2024-03-03");
  EXPECT_EQ(picker["display_format"], "DD.MM.YYYY");
  EXPECT_NO_THROW(by_id(single, "sub-tabs-central"));

  const auto both = run("render_date_selection", {"zz_beispiel.csv", Json::array({"compare"})});
  EXPECT_EQ(find_id(both, "date-picker-central"), nullptr);
  EXPECT_EQ(by_id(both, "date-picker-left")["props"]["min_date_allowed"], "2024-02-01");
  EXPECT_EQ(by_id(both, "date-picker-right")["props"]["max_date_allowed"], "2024-03-03");
  EXPECT_NO_THROW(by_id(both, "sub-tabs-left"));
  EXPECT_NO_THROW(by_id(both, "sub-tabs-right"));
}

TEST_F(DashAppTest, CashBookWithoutBookingsShowsANoteAndItsHandlersStillAnswer) {
  make();
  for (const auto& compare : {Json::array(), Json::array({"compare"})}) {
    // Without bookings there is no range to offer, so the note takes the place of pickers and
    // charts in both modes.
    const auto selection = run("render_date_selection", {"aa_Haushaltsbuch", compare});
    EXPECT_EQ(by_id(selection, "no-bookings-note")["props"]["children"], "Dieser Datensatz enthält keine Buchungen.");
    EXPECT_EQ(selection.dump().find("date-picker"), std::string::npos) << "no empty pickers or charts";
  }
  for (const char* tab : {"month-data", "cost-data", "income-data"}) {
    SCOPED_TRACE(tab);
    // The dates are null because no picker exists to supply them. The handler must still answer
    // with a sum of zero, and the click after it with an empty chart.
    const auto area = run("render_centralplots", {"aa_Haushaltsbuch", tab, "bar-chart", nullptr, nullptr});
    EXPECT_EQ(sum_heading_of(area)["props"]["children"], "0,00 €");
    const auto bar = run("click_centralbar", {nullptr, tab});
    EXPECT_TRUE(bar["data"][0]["x"].empty());
  }
}

// A name that is not loaded and a missing name both end in HandlerFailed, for the date selection
// as well as for the plots.
TEST_F(DashAppTest, UnknownDatasetFailsTheHandler) {
  make();
  EXPECT_THROW(app->page().run("render_date_selection", {"weg.csv", Json::array()}), HandlerFailed);
  EXPECT_THROW(app->page().run("render_leftplots", {"weg.csv", "month-data", "bar-chart", nullptr, nullptr}),
               HandlerFailed);
  EXPECT_THROW(app->page().run("render_leftplots", {nullptr, "month-data", "bar-chart", nullptr, nullptr}),
               HandlerFailed);
}

TEST_F(DashAppTest, SubheaderResetsTheChartTypeToBars) {
  make();
  const auto month = run("render_maintabsubheader", {"month-data"});
  EXPECT_EQ(by_id(month, "sub-tabs")["props"]["value"], "bar-chart");
  // The month tab offers no choice of chart, but the element has to stay: the plot handlers take
  // its value as an input.
  EXPECT_TRUE(by_id(month, "sub-tabs")["props"]["children"].empty());
  const auto income = run("render_maintabsubheader", {"income-data"});
  const auto& tabs = by_id(income, "sub-tabs")["props"];
  EXPECT_EQ(tabs["value"], "bar-chart");
  // Pie comes first in the row although bars are preselected.
  EXPECT_EQ(tabs["children"][0]["props"]["value"], "pie-chart");
  EXPECT_EQ(tabs["children"][1]["props"]["label"], "Balken");
  EXPECT_EQ(tabs["children"][1]["props"]["style"]["width"], "100px");
  EXPECT_EQ(income["props"]["children"][0]["props"]["children"], "Einnahmen");
}

// The first three outputs of update_button_action, in their order; the fourth, the picker's
// options, is checked separately.
struct ButtonState {
  bool disabled;
  std::string text;
  bool timer_disabled;
};

// Clicks and ticks are running counts, and the handler receives both on every call. It has to tell
// a new click from a mere tick by comparing the click count with the one it saw before. While it
// waits, the button is disabled and the timer runs, and each tick looks for the answer.
TEST_F(DashAppTest, UpdateHandShakeThroughTheChannel) {
  make();
  const auto press = [&](int clicks, int ticks) {
    const auto out = app->page().run("update_button_action", {clicks, ticks});
    return ButtonState{out[0].get<bool>(), out[1].get<std::string>(), out[2].get<bool>()};
  };
  const auto expect_state = [](const ButtonState& state, bool busy) {
    EXPECT_EQ(state.disabled, busy);
    EXPECT_EQ(state.text, busy ? "Lade Daten" : "Daten aktualisieren");
    EXPECT_EQ(state.timer_disabled, !busy);
  };
  const auto no_message = [&] { EXPECT_EQ(interface_end.receive(milliseconds(0)), std::nullopt); };

  SCOPED_TRACE("page load: at rest, nothing sent");
  expect_state(press(0, 0), false);
  no_message();

  // A click sends the request once.
  expect_state(press(1, 0), true);
  const auto request = interface_end.receive(milliseconds(100));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->key, "dashboard_updaterequest");
  EXPECT_EQ(request->payload, "");
  // The click count is still 1, so this is a tick and must not send the request again.
  expect_state(press(1, 1), true);
  no_message();

  // Another message is taken and ignored; the handler keeps waiting.
  interface_end.send({"dashboard_start", ""});
  expect_state(press(1, 2), true);
  expect_state(press(1, 3), true);
  no_message();

  // New data in the database, then the answer: the tick that takes it reloads.
  const auto id = add_dataset("neu.csv", "session");
  add_bookings({stored(2024y / June / 1, -3.0, "R", "R", id)});
  // The new dataset is already in the database, but the application keeps its loaded data until
  // the answer arrives.
  EXPECT_EQ(app->account_data()->size(), 3u);
  interface_end.send({"dashboard_getupdate", ""});
  const auto reloaded = app->page().run("update_button_action", {1, 4});
  // The tick that reloads still reports the button as disabled, while the new options go out with
  // it. The button is released one tick later.
  EXPECT_TRUE(reloaded[0].get<bool>());
  EXPECT_EQ(reloaded[3].size(), 4u);
  EXPECT_EQ(app->account_data()->size(), 4u);

  // The next tick rests; a further click starts a new update.
  expect_state(press(1, 5), false);
  // The tick count stays at 5; the higher click count alone starts the update.
  expect_state(press(2, 5), true);
  EXPECT_EQ(interface_end.receive(milliseconds(100))->key, "dashboard_updaterequest");
  no_message();
}

}  // namespace
}  // namespace zuna::dashboard

namespace zuna::dashboard {
namespace {

// Two tabs with different datasets, clicking alternately: each draws from its own subset.
TEST_F(DashAppTest, EveryPageKeepsItsOwnSubsetsUntilItIsClosed) {
  make();
  const auto in_page = [&](const std::string& page_id, const std::string& name, const std::vector<Json>& inputs) {
    return app->page().run(name, inputs, page_id).at(0);
  };
  // Null dates leave the range open, so the dataset's bookings from both months are drawn.
  const std::vector<Json> example = {"zz_beispiel.csv", "cost-data", "bar-chart", nullptr, nullptr};
  const std::vector<Json> energy = {"strom.csv", "cost-data", "bar-chart", nullptr, nullptr};
  in_page("tab-a", "render_centralplots", example);
  in_page("tab-b", "render_centralplots", energy);
  // In the second round tab-a draws right after tab-b did, which would show tab-b's bookings if
  // the two shared one subset.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(in_page("tab-a", "click_centralbar", {nullptr, "cost-data"})["data"][0]["y"],
              Json::array({"Q", "R", "S"}));
    EXPECT_EQ(in_page("tab-b", "click_centralbar", {nullptr, "cost-data"})["data"][0]["y"], Json::array({"Wohnen"}));
  }
  app->page().close_page("tab-a");
  // No render has run for this page since it was closed, so the click finds nothing to draw.
  EXPECT_TRUE(in_page("tab-a", "click_centralbar", {nullptr, "cost-data"})["data"][0]["y"].empty())
      << "a closed page starts afresh";
  EXPECT_EQ(in_page("tab-b", "click_centralbar", {nullptr, "cost-data"})["data"][0]["y"], Json::array({"Wohnen"}));
}

// A page opened after another page's update counts its clicks from 0: its first click starts an update.
TEST_F(DashAppTest, APageOpenedAfterAnUpdateStartsTheNextWithOneClick) {
  make();
  const auto press = [&](const std::string& page_id, int clicks, int ticks) {
    return app->page().run("update_button_action", {clicks, ticks}, page_id).at(0).get<bool>();
  };
  EXPECT_TRUE(press("first", 1, 0));
  ASSERT_EQ(interface_end.receive(milliseconds(100))->key, "dashboard_updaterequest");
  interface_end.send({"dashboard_getupdate", ""});
  // This tick takes the answer and reloads, and still reports the button as disabled; the next one
  // releases it.
  EXPECT_TRUE(press("first", 1, 1));
  EXPECT_FALSE(press("first", 1, 2));

  EXPECT_FALSE(press("second", 0, 0));
  // The first page also ended at a count of 1. Were the last count kept for all pages together,
  // this click would look like an old one and send nothing.
  EXPECT_TRUE(press("second", 1, 0));
  const auto request = interface_end.receive(milliseconds(100));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->key, "dashboard_updaterequest");
}

}  // namespace
}  // namespace zuna::dashboard
