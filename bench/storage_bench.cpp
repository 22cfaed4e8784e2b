// Adding 100,000 new bookings to an encrypted database that holds 1,000,000, and reading a
// dataset of 100,000 bookings back.
#include <benchmark/benchmark.h>

#include "temp_folder.hpp"

#include <filesystem>
#include <random>

#include "storage/database.hpp"
#include "storage/statement.hpp"

namespace {

using namespace std::chrono;
using zuna::storage::Account_data;

// Both benchmarks share one database, filled on first use and kept until the process ends, because
// filling it is far too slow to repeat. The write benchmark adds a dataset under the clock and
// removes it with the clock paused, so each pass starts from the same amount of data. The read
// benchmark stores its dataset once and then loads it repeatedly by name.
constexpr int EXISTING_BOOKINGS = 1'000'000;
constexpr int NEW_BOOKINGS = 100'000;
constexpr int BOOKINGS_PER_EXISTING_DATASET = 10'000;

const char* const TEXTS[] = {"REWE SAGT DANKE", "Miete Wohnung", "Gehalt", "Amazon Marketplace", "Tankstelle ARAL",
                             "Stadtwerke Strom", "Netflix", "Apotheke am Markt", "Bäckerei Schmidt", "Deutsche Bahn"};

// The generator is passed by reference and moves on, so consecutive calls with one rng give
// different bookings.
std::vector<Account_data> make_bookings(int count, std::int64_t datafile_id, std::mt19937& rng) {
  std::uniform_int_distribution<int> day(0, 3650);
  // The distribution includes both ends, hence the size minus 1 to stay inside TEXTS.
  std::uniform_int_distribution<int> text(0, std::size(TEXTS) - 1);
  std::uniform_int_distribution<int> cents(-50000, 300000);
  std::vector<Account_data> rows(static_cast<std::size_t>(count));
  for (auto& row : rows) {
    const sys_days date = sys_days(2015y / January / 1) + days(day(rng));
    const year_month_day ymd(date);
    row.time1 = date;
    row.time2 = date + days(1);
    row.month = sys_days(ymd.year() / ymd.month() / 1);
    row.act = "Lastschrift";
    row.booking_text = std::string(TEXTS[text(rng)]) + " " + std::to_string(rng() % 100000);
    // Whole cents from -50000 to 300000 become -500.00 to 3000.00.
    row.booking_value = cents(rng) / 100.0;
    row.category = "Lebensmittel";
    row.main_category = "Lebenshaltung";
    row.datafile_id = datafile_id;
  }
  return rows;
}

// folder_ is declared before conn_ so that it exists when the database is opened in it and is
// removed only after the connection has closed.
class Database {
 public:
  Database() : conn_(folder_.path() / "zuna.db", zuna::storage::PassPhrase("bench-passphrase")) {}
  zuna::storage::Connection& conn() { return conn_; }

 private:
  zuna::bench::TempFolder folder_;
  zuna::storage::Connection conn_;
};

std::int64_t add_dataset(zuna::storage::Connection& conn, const std::string& name) {
  return zuna::storage::add_datafile(conn, {0, name, "Giro", std::nullopt, "session"});
}

void fill(zuna::storage::Connection& conn) {
  zuna::storage::create_tables(conn);
  std::mt19937 rng(42);
  // 1,000,000 / 10,000 gives 100 datasets.
  for (int i = 0; i < EXISTING_BOOKINGS / BOOKINGS_PER_EXISTING_DATASET; ++i) {
    const auto id = add_dataset(conn, "existing" + std::to_string(i) + ".csv");
    zuna::storage::add_cleaned_data(conn, make_bookings(BOOKINGS_PER_EXISTING_DATASET, id, rng));
  }
}

Database& filled_database() {
  static Database db;
  // The comma expression lets the void fill() run inside a static initialiser, which happens once
  // however often the function is called.
  static const bool filled = (fill(db.conn()), true);
  (void)filled;
  return db;
}

void BM_add_cleaned_data_100k_into_1m(benchmark::State& state) {
  auto& conn = filled_database().conn();
  std::mt19937 rng(7);
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The dataset and its rows are made while the clock stands still, leaving only the insertion
    // in the measurement.
    const auto id = add_dataset(conn, "new" + std::to_string(run++) + ".csv");
    const auto rows = make_bookings(NEW_BOOKINGS, id, rng);
    state.ResumeTiming();
    zuna::storage::add_cleaned_data(conn, rows);
    state.PauseTiming();
    // Brings the database back to its former size and frees the name, since run starts at 0 again
    // in the next repetition.
    zuna::storage::remove_datafile(conn, id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_add_cleaned_data_100k_into_1m)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_get_cleaned_data_100k(benchmark::State& state) {
  auto& conn = filled_database().conn();
  // Later repetitions find the dataset already stored and skip this step.
  if (!zuna::storage::get_datafile(conn, "read.csv")) {
    std::mt19937 rng(9);
    zuna::storage::add_cleaned_data(conn, make_bookings(NEW_BOOKINGS, add_dataset(conn, "read.csv"), rng));
  }
  for (auto _ : state) {
    auto rows = zuna::storage::get_cleaned_data(conn, "read.csv");
    // Keeps the compiler from dropping a result that nothing else uses.
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_get_cleaned_data_100k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
