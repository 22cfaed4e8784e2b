/*
 * Runs the dashboard page: loads bookings and categories from the database, builds the page and
 * answers its inputs with new content. The loaded data sits behind shared pointers that a reload
 * replaces under mutex_, while the chosen bookings and the update hand-shake are kept per page in
 * page_states_. Bar and pie charts take two steps: render_plots stores the chosen bookings and
 * returns a graph without a figure, and the click handlers make the figure from what was stored.
 * The month chart is finished in one step. The update button sends a request through dashqueue_
 * and polls for the answer on later calls, then reloads.
 */
#include "dashboard/dash_app.hpp"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "core/locale_settings.hpp"
#include "dashboard/chart_figures.hpp"
#include "dashboard/dash_layout.hpp"
#include "storage/database.hpp"

namespace zuna::dashboard {

namespace {

using core::text;

constexpr const char* PICTURE_FILE = "ZUNA-Progress_pic.png";
// Far more tabs than anyone keeps open on one dashboard.
constexpr std::size_t MAX_PAGES = 64;

std::string with_html_breaks(std::string name) {
  // The search goes on 4 characters further, behind the "<br>" just put in.
  for (auto at = name.find('\n'); at != std::string::npos; at = name.find('\n', at + 4)) name.replace(at, 1, "<br>");
  return name;
}

std::optional<std::string> with_html_breaks(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return with_html_breaks(*name);
}

core::Booking to_booking(const storage::Account_data& row) {
  core::Booking booking = storage::booking_columns(row);
  booking.id = row.id;
  // load_categories converts its names in the same way. Both sides need the same form, because
  // bookings and category table are matched by these names, and a clicked label is compared with
  // main_cat.
  booking.cat = with_html_breaks(booking.cat);
  booking.main_cat = with_html_breaks(booking.main_cat);
  booking.file_id = row.datafile_id;
  return booking;
}

CategoryTable load_categories(storage::Connection& conn, const std::string& language) {
  CategoryTable table;
  for (const auto& row : storage::get_categories(conn, language)) {
    // The test for a missing category has to come first, as the value is read right after it.
    if (!row.category || row.category->empty()) continue;
    table.push_back({row.search_string, with_html_breaks(row.category), with_html_breaks(row.main_category),
                     row.income_cattype});
  }
  return table;
}

// Bookings without a date sort below every date.
std::int64_t date_key(const core::Booking& booking) {
  // The smallest possible value is reserved for "no date". bookings_between relies on it to leave
  // these bookings out.
  return booking.time1 ? booking.time1->time_since_epoch().count() : std::numeric_limits<std::int64_t>::min();
}

// The database gives them so; sorting again only guards the range search below.
void keep_newest_first(core::TransactionTable& bookings) {
  const auto newer = [](const core::Booking& a, const core::Booking& b) { return date_key(a) > date_key(b); };
  // The stable sort keeps bookings of the same day in the order the database gave them. Equal
  // neighbours count as sorted, so a table that is already in order is left as it is.
  if (!std::is_sorted(bookings.begin(), bookings.end(), newer)) std::stable_sort(bookings.begin(), bookings.end(), newer);
}

DashApp::AccountData load_account_data(storage::Connection& conn) {
  DashApp::AccountData data;
  for (const auto& datafile : storage::get_all_datafiles(conn)) {
    // The file name is both the key for the query and the name of the dataset, so a file without
    // one cannot become a dataset.
    if (datafile.process_type == "roundies" || !datafile.filename) continue;
    auto table = std::make_shared<core::TransactionTable>();
    const auto rows = storage::get_cleaned_data(conn, *datafile.filename);
    table->reserve(rows.size());
    std::transform(rows.begin(), rows.end(), std::back_inserter(*table), to_booking);
    // The order has to be settled before the table is handed out: bookings_between searches it by
    // halving and the stored spans point into it.
    keep_newest_first(*table);
    data.emplace_back(*datafile.filename, std::move(table));
  }
  return data;
}

std::string base64(const std::string& bytes) {
  // GLib returns a newly allocated, null-terminated string that belongs to the caller. It is
  // copied first and then given back with g_free.
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

// The picture travels inside the page; without it the page simply has no picture.
std::optional<std::string> picture_data_address(const std::filesystem::path& suppldata) {
  const auto file = suppldata / PICTURE_FILE;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "dashboard: picture " << file.string() << " not found, page shown without it\n";
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return "data:image/png;base64," + base64(bytes.str());
}

// The first dated booking sets both bounds, so they are either both set or both unset, and a
// caller needs to test just one. The pass does not rely on the order of the bookings.
DateBounds date_bounds(const core::TransactionTable& bookings) {
  DateBounds bounds;
  for (const auto& booking : bookings) {
    if (!booking.time1) continue;
    if (!bounds.first || *booking.time1 < *bounds.first) bounds.first = booking.time1;
    if (!bounds.last || *booking.time1 > *bounds.last) bounds.last = booking.time1;
  }
  return bounds;
}

// A date range of newest-first bookings is one stretch of them; a missing date leaves that
// side open. Bookings without a date are in no range.
std::span<const core::Booking> bookings_between(const core::TransactionTable& newest_first,
                                                const std::optional<std::chrono::sys_days>& start,
                                                const std::optional<std::chrono::sys_days>& end) {
  const auto key = [](const std::optional<std::chrono::sys_days>& day, std::int64_t open) {
    return day ? day->time_since_epoch().count() : open;
  };
  // Both ends belong to the range. With bookings on the 5th, 4th, 4th and 2nd and one without a
  // date, the range from the 2nd to the 4th skips the 5th and stops before the undated one, which
  // leaves three bookings.
  const std::int64_t last = key(end, std::numeric_limits<std::int64_t>::max());
  // One above the key of undated bookings, so that an open start takes in every date but still
  // leaves those out.
  const std::int64_t first = key(start, std::numeric_limits<std::int64_t>::min() + 1);
  const auto from = std::partition_point(newest_first.begin(), newest_first.end(),
                                         [&](const core::Booking& b) { return date_key(b) > last; });
  const auto to =
      std::partition_point(from, newest_first.end(), [&](const core::Booking& b) { return date_key(b) >= first; });
  return {from, to};
}

bool contains_compare(const Json& values) {
  // Anything but a list, null included, counts as compare mode switched off.
  if (!values.is_array()) return false;
  return std::any_of(values.begin(), values.end(), [](const Json& v) { return v.is_string() && v == "compare"; });
}

// A click count before the first click arrives as null.
long click_count(const Json& value) {
  if (value.is_null()) return 0;
  if (!value.is_number_integer()) throw std::invalid_argument("click count expected: " + value.dump());
  return value.get<long>();
}

const std::string& as_text(const Json& value, const char* what) {
  // The result refers into `value` and is valid as long as that JSON lives. The handlers pass
  // elements of their input vector, which outlasts the call. `what` names the input in the error
  // text.
  if (!value.is_string()) throw std::invalid_argument(std::string(what) + " expected: " + value.dump());
  return value.get_ref<const std::string&>();
}

// Month names as the process locale writes them, for the chart axes and the calendars.
Json page_locale(const core::LocaleFormat& locale, const std::string& language) {
  Json months = Json::array();
  Json short_months = Json::array();
  for (unsigned month = 1; month <= 12; ++month) {
    months.push_back(locale.month_full(month));
    short_months.push_back(locale.month_abbrev(month));
  }
  // Every language other than "deu" gets the English name. The blank between thousands matches the
  // separators of the chart layouts.
  return {{"name", language == "deu" ? "de" : "en"},
          {"months", std::move(months)},
          {"shortMonths", std::move(short_months)},
          {"decimal", locale.decimal_point()},
          {"thousands", " "}};
}

// The dictionary section of the page has no text for it.
std::string no_bookings_text(const std::string& language) {
  return language == "deu" ? "Dieser Datensatz enthält keine Buchungen." : "This dataset holds no bookings.";
}

double sum_of(const std::vector<NamedSum>& list) {
  double total = 0.0;
  for (const auto& entry : list) total += entry.sum;
  return total;
}

}  // namespace

// These words become part of element ids and handler names, such as "left-barplot" or
// "render_leftplots", so changing one changes the ids the handlers listen to.
std::string_view to_text(DashApp::Position position) {
  switch (position) {
    case DashApp::Position::Central: return "central";
    case DashApp::Position::Left: return "left";
    case DashApp::Position::Right: return "right";
  }
  // Reached just by a value cast from outside the enumeration, as every enumerator returns above.
  throw std::logic_error("unknown DashApp::Position");
}

// Members are initialised in the order the class declares them, not in the order of this list.
// language_ and templates_ read locale_ and langdict_class_, so those two have to be declared
// before them.
DashApp::DashApp(core::MessageChannel& dashqueue, OpenDatabase open_database, const std::filesystem::path& suppldata,
                 core::DictSection langdict_class, core::LocaleFormat locale)
    : dashqueue_(dashqueue),
      open_database_(std::move(open_database)),
      langdict_class_(std::move(langdict_class)),
      locale_(std::move(locale)),
      language_(core::working_language(locale_.locale_name())),
      page_states_(MAX_PAGES),
      templates_(locale_, langdict_class_) {
  // The data must be there before the page is built, because the layout lists the dataset names.
  // If loading throws, no DashApp comes into being.
  update_data();
  std::vector<std::string> names;
  // No handler is registered yet, so account_data_ is read here without taking mutex_.
  for (const auto& [name, bookings] : *account_data_) names.push_back(name);
  page_.emplace("ZUNA Dashboard", page_layout(langdict_class_, names, picture_data_address(suppldata)));
  page_->set_locale(page_locale(locale_, language_));
  register_handlers();
  // Without this the stored bookings of a closed page would stay behind, and their shared pointer
  // would keep an old table alive after a reload.
  page_->on_page_closed([this](const std::string& page_id) { page_states_.drop(page_id); });
}

// Both tables are loaded completely before mutex_ is taken. Readers are therefore not held up by
// the database, and an exception while loading leaves the former data in place. The old tables
// live on until the last holder of their pointer lets go.
void DashApp::update_data() {
  auto conn = open_database_();
  auto categories = std::make_shared<const CategoryTable>(load_categories(conn, language_));
  auto account_data = std::make_shared<const AccountData>(load_account_data(conn));
  const std::lock_guard lock(mutex_);
  categories_ = std::move(categories);
  account_data_ = std::move(account_data);
}

// Hands out a copy of the pointer, so the lock is held just for the copying. A caller that keeps
// the pointer goes on with the same data even if a reload happens meanwhile.
std::shared_ptr<const DashApp::AccountData> DashApp::account_data() const {
  const std::lock_guard lock(mutex_);
  return account_data_;
}

std::shared_ptr<const CategoryTable> DashApp::categories() const {
  const std::lock_guard lock(mutex_);
  return categories_;
}

// The returned pointer shares ownership of this one table and keeps it alive after a reload has
// replaced the list. A name that is not in the list, for example one that went away with a reload,
// throws.
std::shared_ptr<const core::TransactionTable> DashApp::dataset(const std::string& name) const {
  const auto data = account_data();
  const auto found = std::find_if(data->begin(), data->end(), [&](const auto& entry) { return entry.first == name; });
  if (found == data->end()) throw std::invalid_argument("unknown dataset " + name);
  return found->second;
}

Subset DashApp::subset(const std::string& page_id, Position position) {
  // The lambda returns by value, so the caller works on its own copy outside the page state. The
  // copy holds the table's pointer next to the span, which keeps the span valid. The position's
  // number serves as the index, so the enumerators must stay within data_subsets.
  return page_states_.with(page_id,
                           [&](PageState& page) { return page.data_subsets[static_cast<std::size_t>(position)]; });
}

MonthHoverFormat DashApp::month_hover_format() const {
  return {locale_, text(langdict_class_, "hoverinfo_month", 0), text(langdict_class_, "hoverinfo_month", 1)};
}

Json DashApp::render_maintabsubheader(const std::string& main_tab) const {
  return maintab_subheader(langdict_class_, main_tab);
}

Json DashApp::render_date_selection(const std::string& dataset_name, const Json& compare_values) const {
  const auto bounds = date_bounds(*dataset(dataset_name));
  // An empty dataset and one with undated bookings alone both end here, as neither gives a
  // calendar any limits.
  if (!bounds.first) return no_bookings_note(no_bookings_text(language_));
  return date_selection(langdict_class_, bounds, contains_compare(compare_values));
}

Json DashApp::format_sum_selection(double amount) const { return sum_heading(locale_, amount); }

Json DashApp::month_chart(Position position, const SortedData& sorted) const {
  double total = 0.0;
  for (const auto& month : sorted.months) total += month.sum;
  // The average runs over the months in the list: sums of 100, -40 and 0 give 20. An empty list
  // would divide by zero, so it counts as 0. Colour and label both use the rounded value and
  // cannot disagree; an average of exactly 0 is red.
  const double average = sorted.months.empty() ? 0.0 : round_to_cents(total / static_cast<double>(sorted.months.size()));
  const std::string colour = average > 0.0 ? "green" : "red";
  const auto label = text(langdict_class_, "labels_month", 3) + "<br>" + locale_.currency(average);
  const Json figure = month_figure(sorted, templates_.MONTHPLOT_LAYOUT, average, colour, label);
  const Json chart = element("Graph", {{"id", std::string(to_text(position)) + "-monthplot"}, {"figure", figure}});
  return chart_area_content(langdict_class_, text(langdict_class_, "title_totalsum", 0), format_sum_selection(total),
                            chart);
}

// Answers a change of dataset, tab, chart type or dates. The dates are turned into a span of the
// dataset, the span is stored for the page and position, and the sums are made from it. For the
// month tab the chart comes back complete; otherwise the graph is returned without a figure, and
// click_bar or click_pie supplies it.
Json DashApp::render_plots(const std::string& page_id, Position position, const std::string& dataset_name,
                           const std::string& main_tab, const std::string& chart_type, const Json& start_date,
                           const Json& end_date) {
  const auto bookings = dataset(dataset_name);
  const auto categories_now = categories();
  // The span points into the table that `bookings` owns, so the two are kept together. Storing the
  // span alone would leave it dangling after a reload.
  const Subset subset_now{bookings, bookings_between(*bookings, parse_picker_date(start_date), parse_picker_date(end_date))};
  // Stored before the chart goes out, because the click handlers of that chart read it back
  // through subset().
  page_states_.with(page_id,
                    [&](PageState& page) { page.data_subsets[static_cast<std::size_t>(position)] = subset_now; });
  const auto sorted = sort_data(subset_now.bookings, Level::MainCategory, *categories_now, month_hover_format());
  if (main_tab == "month-data") return month_chart(position, sorted);

  const bool cost_tab = main_tab == "cost-data";
  const double total = cost_tab ? sum_of(sorted.cost) : sum_of(sorted.income);
  const auto caption = text(langdict_class_, "title_totalsum", cost_tab ? 1 : 2);
  // Any chart type other than "bar-chart" gives a pie. The ending must match the ids in
  // register_click_handlers.
  const auto kind = chart_type == "bar-chart" ? "-barplot" : "-pieplot";
  // The null click data makes a new graph start with the overview: clicked_label turns it into an
  // empty name.
  const Json chart = element("Graph", {{"id", std::string(to_text(position)) + kind}, {"clickData", nullptr}});
  return chart_area_content(langdict_class_, caption, format_sum_selection(total), chart);
}

ClickedData DashApp::prepare_clicked_data(const std::string& page_id, const Json& click_data,
                                          const std::string& main_tab, Position position) {
  const auto subset_now = subset(page_id, position);
  // The namespace has to be written out, since the plain name would find this member function
  // instead of the free one. The pointer returned by categories() is a temporary that lasts until
  // the call is over, which keeps the table alive for that long.
  return dashboard::prepare_clicked_data(subset_now.bookings, click_data, main_tab, *categories(), langdict_class_, locale_);
}

Json DashApp::click_bar(const std::string& page_id, Position position, const Json& click_data,
                        const std::string& main_tab) {
  return bar_figure(prepare_clicked_data(page_id, click_data, main_tab, position), templates_.BARPLOT_LAYOUT,
                    langdict_class_);
}

Json DashApp::click_pie(const std::string& page_id, Position position, const Json& click_data,
                        const std::string& main_tab) {
  return pie_figure(prepare_clicked_data(page_id, click_data, main_tab, position), templates_.PIEPLOT_LAYOUT);
}

std::vector<std::string> DashApp::sorted_dataset_names() const {
  std::vector<std::string> names;
  for (const auto& [name, bookings] : *account_data()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// The answer has been taken: reload, and finish the hand-shake even when the reload fails, so
// that the button comes back instead of waiting for an answer that was already taken.
void DashApp::reload_after_answer(const std::string& page_id, long clicks) {
  const auto finish = [&] {
    // Taking over the click count is what ends the hand-shake: the next call with the same count
    // no longer equals the last one plus 1 and rests.
    page_states_.with(page_id, [&](PageState& page) {
      page.clicknum_update_start = clicks;
      page.update_started = false;
    });
  };
  try {
    update_data();
  } catch (const std::exception& e) {
    std::cerr << "dashboard: reload failed: " << e.what() << '\n';
    finish();
    // The error is passed on, so this call gives no button state. The page state is already reset,
    // and the next call brings the button back.
    throw;
  }
  finish();
}

// Each page counts its own clicks, so the hand-shake compares them with its own last reload.
DashApp::UpdateButtonState DashApp::update_button_action(const std::string& page_id, const Json& n_clicks,
                                                         const Json& /*n_intervals*/) {
  const long clicks = click_count(n_clicks);
  enum class Step { Rest, Request, Poll };
  const auto step = page_states_.with(page_id, [&](PageState& page) {
    // With the last reload at count 0, the first click brings 1 = 0 + 1 and sends the request.
    // Timer calls still carry 1 and poll. Once the answer is taken the stored count is 1, and 1 is
    // not 1 + 1, so the page rests until the next click.
    if (clicks != page.clicknum_update_start + 1) return Step::Rest;
    if (page.update_started) return Step::Poll;
    // Set in the same step that tests it, so that later calls with this click count poll instead
    // of sending a second request.
    page.update_started = true;
    return Step::Request;
  });
  bool answer_taken = false;
  if (step == Step::Request) {
    const std::lock_guard lock(mutex_);
    dashqueue_.send({"dashboard_updaterequest", ""});
  } else if (step == Step::Poll) {
    const std::lock_guard lock(mutex_);
    // A wait of zero keeps the call short and mutex_ free for others. If there is no answer yet,
    // the page state stays as it is and the next timer call asks again.
    const auto message = dashqueue_.receive(std::chrono::milliseconds(0));
    answer_taken = message && message->key.find("getupdate") != std::string::npos;
  }
  // update_data takes mutex_ itself, so the reload has to wait until the lock of the block above
  // has ended.
  if (answer_taken) reload_after_answer(page_id, clicks);

  // The call that takes the answer still reports "updating", because its step was Poll. It leaves
  // the timer on, and the next timer call then rests, frees the button and stops the timer.
  const bool updating = step != Step::Rest;
  UpdateButtonState state;
  state.button_disabled = updating;
  state.button_text = text(langdict_class_, "update_button", updating ? 1 : 0);
  state.timer_disabled = !updating;
  state.options = Json::array();
  // Built on every call, after a possible reload, so that the dataset picker also shows names that
  // have just been added.
  for (const auto& name : sorted_dataset_names()) state.options.push_back({{"label", name}, {"value", name}});
  return state;
}

// Each handler receives its inputs in the order they are listed and must return one value per
// listed output, in that order. Handlers that need the page id pass nullptr in place of the plain
// function and give the one with page_id after it. All of them capture `this`, so the DashApp must
// stay where it is while the page answers.
void DashApp::register_handlers() {
  page_->add_handler({"render_maintabsubheader",
                      {{"main-tabs", "value"}},
                      {{"main-tabs-subheader", "children"}},
                      [this](const std::vector<Json>& in) {
                        return std::vector<Json>{render_maintabsubheader(as_text(in[0], "main tab"))};
                      }});
  page_->add_handler({"render_date_selection",
                      {{"account-picker", "value"}, {"compare-mode", "value"}},
                      {{"date_figure_div", "children"}},
                      [this](const std::vector<Json>& in) {
                        return std::vector<Json>{render_date_selection(as_text(in[0], "dataset"), in[1])};
                      }});
  for (const auto position : {Position::Central, Position::Left, Position::Right}) register_chart_area_handler(position);
  for (const auto position : {Position::Central, Position::Left, Position::Right}) register_click_handlers(position);
  page_->add_handler({"update_button_action",
                      {{"update-button", "n_clicks"}, {"interval-component", "n_intervals"}},
                      {{"update-button", "disabled"},
                       {"update-button", "children"},
                       {"interval-component", "disabled"},
                       {"account-picker", "options"}},
                      nullptr,
                      [this](const std::string& page_id, const std::vector<Json>& in) {
                        auto state = update_button_action(page_id, in[0], in[1]);
                        return std::vector<Json>{state.button_disabled, state.button_text, state.timer_disabled,
                                                 std::move(state.options)};
                      }});
}

void DashApp::register_chart_area_handler(Position position) {
  const std::string where(to_text(position));
  const std::string picker = "date-picker-" + where;
  page_->add_handler({"render_" + where + "plots",
                      {{"account-picker", "value"},
                       {"main-tabs", "value"},
                       {"sub-tabs", "value"},
                       {picker, "start_date"},
                       {picker, "end_date"}},
                      {{"sub-tabs-" + where, "children"}},
                      nullptr,
                      [this, position](const std::string& page_id, const std::vector<Json>& in) {
                        return std::vector<Json>{render_plots(page_id, position, as_text(in[0], "dataset"),
                                                              as_text(in[1], "main tab"), as_text(in[2], "chart type"),
                                                              in[3], in[4])};
                      }});
}

// Both handlers work on the bookings render_plots last stored for this page and position, not on
// the date pickers, so they depend on it having run. The main tab is an input as well because it
// chooses between the cost and the income list.
void DashApp::register_click_handlers(Position position) {
  const std::string where(to_text(position));
  const std::string bar = where + "-barplot";
  const std::string pie = where + "-pieplot";
  page_->add_handler({"click_" + where + "bar",
                      {{bar, "clickData"}, {"main-tabs", "value"}},
                      {{bar, "figure"}},
                      nullptr,
                      [this, position](const std::string& page_id, const std::vector<Json>& in) {
                        // The click data is passed on unchecked because it may be null;
                        // clicked_label deals with every shape. The main tab has to be text and
                        // throws otherwise.
                        return std::vector<Json>{click_bar(page_id, position, in[0], as_text(in[1], "main tab"))};
                      }});
  page_->add_handler({"click_" + where + "pie",
                      {{pie, "clickData"}, {"main-tabs", "value"}},
                      {{pie, "figure"}},
                      nullptr,
                      [this, position](const std::string& page_id, const std::vector<Json>& in) {
                        return std::vector<Json>{click_pie(page_id, position, in[0], as_text(in[1], "main tab"))};
                      }});
}

}  // namespace zuna::dashboard
