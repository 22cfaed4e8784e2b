// The main window on a database of 10 datasets x 50,000 bookings, on a (virtual) display:
// a refresh of every cached booking, filling the view with one dataset, sorting it by amount
// and an in-place category change of two rows. scripts/bench runs it under Xvfb.
#include <benchmark/benchmark.h>
#include <gtkmm.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "core/app_paths.hpp"
#include "core/cross_process_event.hpp"
#include "core/message_channel.hpp"
#include "gui/bookings_view.hpp"
#include "gui/main_app.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"
#include "storage/database.hpp"

namespace {

using namespace zuna;

// The benchmarks drive one shared Window, which creates a user-data folder, fills its database and
// opens the application on it. Each of them triggers an action on the window and then drains the
// GTK event queue, so work that the action only queued is measured too. The window is built before
// a timed loop starts and keeps its state from one benchmark to the next, which is why each
// selects the dataset it needs.
constexpr int DATASETS = 10;
constexpr int BOOKINGS_PER_DATASET = 50000;
// Counted from 0, as get_column() expects, so this is the seventh column of the view.
constexpr int AMOUNT_COLUMN = 6;

// Passing false makes iteration() return instead of waiting, so the loop ends once nothing is
// pending. Timers that are due later are not waited for.
void process_events() {
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

std::vector<storage::Account_data> bookings(std::int64_t datafile_id, std::mt19937& random) {
  static const char* const categories[] = {"Lebensmittel", "Restaurant", "Miete", "Tanken", "Gehalt", "Kleidung"};
  std::vector<storage::Account_data> rows(BOOKINGS_PER_DATASET);
  for (int i = 0; i < BOOKINGS_PER_DATASET; ++i) {
    auto& row = rows[static_cast<std::size_t>(i)];
    // Days advance one per booking and start over after 3650: booking 3650 falls on 1 January 2016
    // again, so each day gets 13 or 14 of the 50,000.
    const auto day = std::chrono::sys_days(std::chrono::year{2016} / 1 / 1) + std::chrono::days(i % 3650);
    row.time1 = row.time2 = day;
    row.month = std::chrono::sys_days(std::chrono::year_month_day(day).year() / std::chrono::year_month_day(day).month() / 1);
    row.act = "Kartenzahlung";
    row.booking_text = "Händler " + std::to_string(random() % 5000) + " Filiale " + std::to_string(i);
    // The cast comes before the minus sign because negating the unsigned remainder would wrap
    // round to a huge positive number.
    row.booking_value = -static_cast<double>(random() % 20000) / 100.0;
    row.category = categories[random() % std::size(categories)];
    row.main_category = "Lebenshaltung";
    row.datafile_id = datafile_id;
  }
  return rows;
}

// One window for all benchmarks: filling the database takes longer than all of them.
struct Window {
  // The process id keeps the folders of benchmarks running at the same time apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zuna-window-bench-" + std::to_string(::getpid()));
  core::AppPaths paths = core::resolve_app_paths(dir / "userdata");
  // Optional because it can only be filled in the constructor body, after GTK is initialised.
  std::optional<runtime::StartupState> state;
  core::CrossProcessEvent shutdown;
  core::CrossProcessEvent maindataread;
  // The application receives the first end of each pair; the second stays here for the lifetime of
  // the window.
  std::pair<core::MessageChannel, core::MessageChannel> data_ends = core::MessageChannel::create_pair();
  std::pair<core::MessageChannel, core::MessageChannel> dash_ends = core::MessageChannel::create_pair();
  std::unique_ptr<gui::MainApp> app;

  Window() {
    // Unlike gtk_init, this call reports a missing display instead of ending the process, so a
    // helpful message can be given.
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("no display: run under xvfb-run");
    // Needed because GTK was started through its C function and no Gtk::Main object exists to set
    // up the gtkmm wrappers.
    Gtk::Main::init_gtkmm_internals();
    state.emplace(runtime::run_startup_setup(paths, "de_DE"));
    state->prefs.startcount = 5;
    auto conn = runtime::UserDatabase(paths).connect();
    std::mt19937 random(7);
    for (int d = 0; d < DATASETS; ++d) {
      const auto id = storage::add_datafile(conn, {0, "konto" + std::to_string(d), "Girokonto", std::nullopt, "session"});
      storage::add_cleaned_data(conn, bookings(id, random));
    }
    app = std::make_unique<gui::MainApp>(
        runtime::InterfaceEnds{shutdown, maindataread, data_ends.first, dash_ends.first}, *state);
    // Handles what the start-up has queued, so that it does not count towards the first benchmark.
    process_events();
  }
  ~Window() {
    // Members would otherwise outlive this body, and the application would still be running while
    // its folder is deleted.
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // An unknown name throws std::out_of_range.
  Gtk::TreeView& view(const char* name) { return *app->treeviews.at(name); }

  // Selects the first row whose first column equals the name and lets the window react to it. If
  // no row matches, the selection stays as it was.
  void select(const std::string& name) {
    auto& files = view("files_view");
    auto model = files.get_model();
    model->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
      Glib::ustring text;
      row->get_value(0, text);
      if (text.raw() != name) return false;
      // GTK cannot select a row under a collapsed parent, so the path is opened first.
      files.expand_to_path(model->get_path(row));
      files.get_selection()->select(row);
      // Returning true stops the walk through the model.
      return true;
    });
    process_events();
  }
};

Window& window() {
  static Window shared;
  return shared;
}

// Linux gives ru_maxrss in kilobytes, so 512000 becomes 500. It is the peak of the whole process,
// including the filling of the database, and never goes down.
double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_refresh_of_500000_cached_bookings(benchmark::State& state) {
  auto& w = window();
  for (auto _ : state) {
    w.app->update_filenames("startup");
    process_events();
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_refresh_of_500000_cached_bookings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_select_a_dataset_of_50000_bookings(benchmark::State& state) {
  auto& w = window();
  int turn = 0;
  // Alternates between konto0 and konto1, since selecting the row that is already selected would
  // change nothing.
  for (auto _ : state) w.select("konto" + std::to_string(turn++ % 2));
}
BENCHMARK(BM_select_a_dataset_of_50000_bookings)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_sort_50000_bookings_by_amount(benchmark::State& state) {
  auto& w = window();
  w.select("konto3");
  for (auto _ : state) {
    w.view("basdata_view").get_column(AMOUNT_COLUMN)->clicked();
    process_events();
  }
}
BENCHMARK(BM_sort_50000_bookings_by_amount)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_category_change_of_two_rows(benchmark::State& state) {
  auto& w = window();
  w.select("konto4");
  auto selection = w.view("basdata_view").get_selection();
  int turn = 0;
  for (auto _ : state) {
    // Drops rows selected earlier, so that the change applies to the first two only.
    selection->unselect_all();
    selection->select(Gtk::TreePath("0"));
    selection->select(Gtk::TreePath("1"));
    // The first pass sets "Tanken", the next "Restaurant" and so on, so a pass never just repeats
    // the category set by the one before.
    w.app->dropdown_choice("0", turn++ % 2 ? "Restaurant" : "Tanken", gui::BookingsView::CATEGORY_COLUMN);
    process_events();
  }
}
BENCHMARK(BM_category_change_of_two_rows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
