// Handler latency of the dashboard on one dataset of 200,000 bookings: a change of the date
// range redraws the month tab, and a click on a bar draws the categories of a main category.
// Measured in the handler table alone, and as the browser sees it: over HTTP on loopback, with
// the 50th and 95th percentile of 200 requests.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <thread>

#include "temp_folder.hpp"

#include <memory>
#include <random>

#include "core/language_dictionary.hpp"
#include "core/message_channel.hpp"
#include "dashboard/dash_app.hpp"
#include "dashboard/dash_server.hpp"
#include "storage/database.hpp"

namespace {

using namespace std::chrono;
using zuna::dashboard::Json;

constexpr int BOOKINGS = 200'000;
constexpr const char* DATASET = "giro_200k.csv";
constexpr const char* PASS_PHRASE = "bench-passphrase";

const char* const MAIN_CATEGORIES[] = {"Einkommen", "Lebenshaltung", "Wohnen", "Mobilität", "Freizeit",
                                       "Versicherungen", "Gesundheit", "Kinder", "Urlaub", "Sonstiges"};
constexpr int CATEGORIES_PER_MAIN = 6;

// Used for the rules and for the bookings alike, so that every booking's category has a rule: main
// 2 and cat 3 give "Wohnen 3".
std::string category_name(int main, int cat) { return std::string(MAIN_CATEGORIES[main]) + " " + std::to_string(cat); }

// Yields 10 x 6 = 60 rules. The flag is set for main category 0, Einkommen, the same index that
// gets positive amounts in make_bookings.
std::vector<zuna::storage::Categories> category_rules() {
  std::vector<zuna::storage::Categories> rules;
  for (int main = 0; main < static_cast<int>(std::size(MAIN_CATEGORIES)); ++main) {
    for (int cat = 0; cat < CATEGORIES_PER_MAIN; ++cat) {
      const auto name = category_name(main, cat);
      rules.push_back({0, name, name, MAIN_CATEGORIES[main], main == 0, "deu"});
    }
  }
  return rules;
}

// The seed is fixed, so repeated runs of one build fill the database with the same rows. All rows
// carry the given datafile_id, so the data file has to be added first.
std::vector<zuna::storage::Account_data> make_bookings(std::int64_t datafile_id) {
  std::mt19937 rng(42);
  // Both bounds are included. Day 3650 after 2015-01-01 is 2024-12-29, so the range 2015-01-01 to
  // 2024-12-31 used below takes in every booking.
  std::uniform_int_distribution<int> day(0, 3650);
  std::uniform_int_distribution<int> main(0, std::size(MAIN_CATEGORIES) - 1);
  std::uniform_int_distribution<int> cat(0, CATEGORIES_PER_MAIN - 1);
  std::uniform_int_distribution<int> cents(100, 200000);
  std::vector<zuna::storage::Account_data> rows(BOOKINGS);
  for (auto& row : rows) {
    const sys_days date = sys_days(2015y / January / 1) + days(day(rng));
    const year_month_day ymd(date);
    const int m = main(rng);
    row.time1 = date;
    row.time2 = date;
    // The month is stored as its first day: 2017-03-15 gives 2017-03-01.
    row.month = sys_days(ymd.year() / ymd.month() / 1);
    row.act = "Lastschrift";
    row.booking_text = "Buchung " + std::to_string(rng() % 100000);
    // Amounts lie between 1.00 and 2000.00, positive for main category 0 and negative for the
    // others. The main categories are drawn evenly, so about a tenth of the bookings is income.
    row.booking_value = (m == 0 ? 1 : -1) * cents(rng) / 100.0;
    row.category = category_name(m, cat(rng));
    row.main_category = MAIN_CATEGORIES[m];
    row.datafile_id = datafile_id;
  }
  return rows;
}

// Holds the filled database and the app on top of it. The app is declared last and therefore
// destroyed first, while the channels and the folder it was given still exist.
class Dashboard {
 public:
  Dashboard() : channels_(zuna::core::MessageChannel::create_pair()) {
    const auto file = folder_.path() / "zuna.db";
    {
      // This connection lives in its own block, so it is closed before the app is created and
      // opens its own through the factory below.
      zuna::storage::Connection conn(file, zuna::storage::PassPhrase(PASS_PHRASE));
      zuna::storage::create_tables(conn);
      zuna::storage::add_categories(conn, category_rules());
      const auto id = zuna::storage::add_datafile(conn, {0, DATASET, "Giro", std::nullopt, "session"});
      zuna::storage::add_cleaned_data(conn, make_bookings(id));
    }
    const zuna::core::LanguageDictionary dictionary;
    // The factory captures the path by value, because the app keeps running after this constructor
    // and its local variable are gone. The other end of the channel pair stays in channels_ for as
    // long as the app does.
    app_ = std::make_unique<zuna::dashboard::DashApp>(
        channels_.second,
        [file] { return zuna::storage::Connection(file, zuna::storage::PassPhrase(PASS_PHRASE)); },
        ZUNA_SUPPLDATA_DIR_FOR_BENCH, zuna::core::section(dictionary.lang_deu, "Zunadash_vars"),
        zuna::core::LocaleFormat("de_DE.UTF-8"));
  }
  const zuna::dashboard::Page& page() const { return app_->page(); }

 private:
  zuna::bench::TempFolder folder_;
  std::pair<zuna::core::MessageChannel, zuna::core::MessageChannel> channels_;
  std::unique_ptr<zuna::dashboard::DashApp> app_;
};

// One instance for all benchmarks, since filling 200,000 rows is slow. It is first reached outside
// the timed loops.
Dashboard& dashboard() {
  static Dashboard instance;
  return instance;
}

void BM_date_range_change_month_tab(benchmark::State& state) {
  const auto& page = dashboard().page();
  // Alternates the whole range with a part of it, so that no call repeats the range of the one
  // before.
  const Json ranges[][2] = {{"2015-01-01", "2024-12-31"}, {"2017-03-15", "2022-09-30"}};
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& range = ranges[next++ % 2];
    benchmark::DoNotOptimize(page.run("render_centralplots", {DATASET, "month-data", "bar-chart", range[0], range[1]}));
  }
}
BENCHMARK(BM_date_range_change_month_tab)->Unit(benchmark::kMillisecond);

void BM_bar_click_detail(benchmark::State& state) {
  const auto& page = dashboard().page();
  // Draws the chart that the click below refers to, once and untimed; the handler looks for the
  // clicked bar in what was drawn last.
  page.run("render_centralplots", {DATASET, "cost-data", "bar-chart", "2015-01-01", "2024-12-31"});
  const Json click = Json::parse(R"({"points": [{"label": "Lebenshaltung"}]})");
  for (auto _ : state) benchmark::DoNotOptimize(page.run("click_centralbar", {click, "cost-data"}));
}
BENCHMARK(BM_bar_click_detail)->Unit(benchmark::kMillisecond);

// The page served on a free loopback port for as long as the benchmark program runs.
class Served {
 public:
  // Port 0 lets the system choose a free one. Binding happens before the thread starts, so port()
  // is known as soon as the constructor returns.
  Served() : server_(dashboard().page(), std::filesystem::path(ZUNA_SUPPLDATA_DIR_FOR_BENCH) / "assets") {
    server_.bind(0);
    thread_ = std::jthread([this] { server_.listen(); });
  }
  // Stopping makes listen() return. The jthread is declared after the server, so it is joined
  // next, before the server is destroyed; without the stop that join would wait forever.
  ~Served() { server_.stop(); }
  int port() const { return server_.port(); }

 private:
  zuna::dashboard::DashServer server_;
  std::jthread thread_;
};

int served_port() {
  // The constructor of Served calls dashboard(), so that static is complete first and is destroyed
  // later. The server is thus gone before the page it serves.
  static Served served;
  return served.port();
}

// Takes the sorted value at the rounded-down position p * (n - 1): for 200 values, index 99 for
// 0.50 and index 189 for 0.95. The values must not be empty, as n - 1 would wrap around.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// A page id as the browser gets it with the page description.
std::string new_page_id(httplib::Client& client) {
  const auto response = client.Get("/_page");
  // An empty string stands for a failed request, and also for an answer without a page_id. The
  // caller then skips the benchmark.
  if (!response || response->status != 200) return {};
  return Json::parse(response->body).value("page_id", std::string());
}

// Posts the handler's inputs as the page does and reports the percentiles in milliseconds.
void measure_over_http(benchmark::State& state, const std::string& handler, const std::vector<Json>& inputs_cycle,
                       const std::vector<std::pair<std::string, Json>>& before = {}) {
  // A single kept-alive client sends all requests, so the latencies do not include a new
  // connection each time.
  httplib::Client client("127.0.0.1", served_port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);  // as browsers do
  const httplib::Headers same_origin{{"Origin", "http://127.0.0.1:" + std::to_string(served_port())}};
  const auto page_id = new_page_id(client);
  if (page_id.empty()) return state.SkipWithError("no page id from /_page");
  // Sends the page id with every call, so that the preparing handlers and the measured one belong
  // to the same page.
  const auto post = [&](const std::string& name, const Json& inputs) {
    return client.Post("/_handler/" + name, same_origin, Json{{"inputs", inputs}, {"page_id", page_id}}.dump(),
                       "application/json");
  };
  // The handler that a click follows in the browser, so that the click finds its subset.
  for (const auto& [name, inputs] : before) post(name, inputs);
  constexpr int REQUESTS = 200;
  for (auto _ : state) {
    std::vector<double> latencies;
    for (int i = 0; i < REQUESTS; ++i) {
      // The clock covers building the request body, the round trip and receiving the answer, but
      // not parsing it.
      const auto start = steady_clock::now();
      // Goes through the inputs in turn: with two of them, even requests send the first and odd
      // ones the second.
      const auto response = post(handler, inputs_cycle[static_cast<std::size_t>(i) % inputs_cycle.size()]);
      latencies.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
      if (!response || response->status != 200) return state.SkipWithError("the handler failed over HTTP");
    }
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
  }
}

// Has to stay above HANDLER_CASES, which copies it during start-up; objects in one source file are
// initialised in the order of their definition.
const Json WHOLE_RANGE = Json::array({DATASET, "cost-data", "bar-chart", "2015-01-01", "2024-12-31"});

// Every handler the page calls, on the whole dataset and on part of it.
const std::vector<std::pair<std::string, std::vector<Json>>> HANDLER_CASES = {
    {"render_maintabsubheader", {Json::array({"month-data"}), Json::array({"cost-data"})}},
    {"render_date_selection", {Json::array({DATASET, Json::array()}), Json::array({DATASET, Json::array({"compare"})})}},
    {"update_button_action", {Json::array({0, 0})}},
    {"render_centralplots",
     {Json::array({DATASET, "month-data", "bar-chart", "2015-01-01", "2024-12-31"}),
      Json::array({DATASET, "month-data", "bar-chart", "2017-03-15", "2022-09-30"})}},
    {"render_centralplots", {WHOLE_RANGE, Json::array({DATASET, "income-data", "pie-chart", "2017-03-15", "2022-09-30"})}},
    {"render_leftplots", {Json::array({DATASET, "cost-data", "pie-chart", "2015-01-01", "2019-12-31"})}},
};

void BM_http_handler(benchmark::State& state) {
  const auto& [handler, inputs] = HANDLER_CASES[static_cast<std::size_t>(state.range(0))];
  // The label shows the handler and its first inputs, which tells the two render_centralplots
  // cases apart.
  state.SetLabel(handler + " " + inputs.front().dump());
  measure_over_http(state, handler, inputs);
}
// DenseRange includes its upper end, hence the - 1. The size is read at start-up, after the table
// above has been filled, so a case added there is measured without a change here.
BENCHMARK(BM_http_handler)->DenseRange(0, static_cast<int>(HANDLER_CASES.size()) - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_http_bar_click_detail(benchmark::State& state) {
  const Json click = Json::parse(R"({"points": [{"label": "Lebenshaltung"}]})");
  // The bar chart of the whole range is requested first with the same page id and is not part of
  // the latencies.
  measure_over_http(state, "click_centralbar", {Json::array({click, "cost-data"})}, {{"render_centralplots", WHOLE_RANGE}});
}
BENCHMARK(BM_http_bar_click_detail)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_http_pie_click_detail(benchmark::State& state) {
  const Json click = Json::parse(R"({"points": [{"label": "Lebenshaltung"}]})");
  // Same click as for the bar chart, but the chart drawn beforehand has to be the pie.
  measure_over_http(state, "click_centralpie", {Json::array({click, "cost-data"})},
                    {{"render_centralplots", Json::array({DATASET, "cost-data", "pie-chart", "2015-01-01", "2024-12-31"})}});
}
BENCHMARK(BM_http_pie_click_detail)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
