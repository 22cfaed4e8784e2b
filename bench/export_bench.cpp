// The export of session datasets: the first three stages (summing with the training growth, the
// workbooks, the chart data) for ten datasets of 50,000 bookings; the workbook alone for one
// dataset of 100,000; the charts of one dataset of 50,000 bookings.
#include <benchmark/benchmark.h>

#include <random>

#include "temp_folder.hpp"
#include "classify/classification_process.hpp"
#include "core/locale_format.hpp"
#include "core/locale_settings.hpp"
#include "export/data_export.hpp"
#include "storage/database.hpp"

namespace {

using namespace std::chrono;

// Every benchmark first builds an ExportSetup outside its timed loop: a folder, a database,
// category rules and seeded random bookings. An exporter must then go through its stages in order,
// preparing and summing before it writes workbooks or charts. The first benchmark times that whole
// chain, while the other two take an exporter that is already summed and time the later stages
// alone. A stage that does not succeed ends in SkipWithError, so a broken export cannot pass for a
// fast one.
constexpr int CATEGORIES = 60;

// The seed fixes the whole sequence, so a dataset holds the same bookings in every run and timings
// stay comparable.
void add_dataset(zuna::storage::Connection& conn, const std::string& name, int bookings, unsigned seed) {
  std::mt19937 rng(seed);
  const auto id = zuna::storage::add_datafile(conn, {0, name, "Girokonto", std::nullopt, "session"});
  std::vector<zuna::storage::Account_data> rows(static_cast<std::size_t>(bookings));
  for (auto& row : rows) {
    // Offsets run from 0 to 3649, so the days reach from 1 January 2015 to 28 December 2024.
    const sys_days day = sys_days(2015y / January / 1) + days(static_cast<int>(rng() % 3650));
    const year_month_day ymd(day);
    const int category = static_cast<int>(rng() % CATEGORIES);
    // Categories 0 to 2 are income of 0.00 to 2999.99, matching the c < 3 flag in the rules; the
    // others are spending down to -199.99. Multiplying by -1.0 turns the unsigned remainder into a
    // double before it becomes negative.
    const double value = category < 3 ? (rng() % 300000) / 100.0 : -1.0 * (rng() % 20000) / 100.0;
    row = {0, day, day, sys_days(ymd.year() / ymd.month() / 1), "Lastschrift",
           "Buchung " + std::to_string(rng() % 100000), value, "Kategorie " + std::to_string(category),
           "Haupt " + std::to_string(category % 12), id};
  }
  zuna::storage::add_cleaned_data(conn, rows);
}

// The member order matters: conn opens a file inside folder, and destruction in reverse order
// closes it before the folder is deleted. The categoriser, built from conn and dictionary, goes
// before both.
struct ExportSetup {
  zuna::bench::TempFolder folder;
  zuna::core::LanguageDictionary dictionary;
  zuna::storage::Connection conn{folder.path() / "zuna.db", zuna::storage::PassPhrase("bench-passphrase")};
  std::unique_ptr<zuna::classify::ClassificationProcess> categoriser;
  std::vector<std::string> names;

  ExportSetup(int datasets, int bookings) {
    // Comes before any call of exporter(), which takes its number and date formats from the
    // process locale.
    zuna::core::set_process_locale("de_DE.UTF-8");
    zuna::storage::create_tables(conn);
    std::vector<zuna::storage::Categories> rules;
    // Names follow the same pattern as in add_dataset, so bookings and rules agree: number 14
    // gives "Kategorie 14" under "Haupt 2" in both.
    for (int c = 0; c < CATEGORIES; ++c)
      rules.push_back({0, "suche " + std::to_string(c), "Kategorie " + std::to_string(c),
                       "Haupt " + std::to_string(c % 12), c < 3, "deu"});
    zuna::storage::add_categories(conn, rules);
    for (int d = 0; d < datasets; ++d) {
      names.push_back("Konto " + std::to_string(d));
      // Seeds start at 1 and differ per dataset, so the datasets do not repeat each other's
      // bookings.
      add_dataset(conn, names.back(), bookings, static_cast<unsigned>(d + 1));
    }
    categoriser = std::make_unique<zuna::classify::ClassificationProcess>(
        "deu", dictionary.language("deu"), ZUNA_SUPPLDATA_DIR_FOR_BENCH, conn);
  }

  zuna::exporter::DataExport exporter() const {
    return {zuna::core::LocaleFormat::for_process_locale(), "deu", dictionary.language("deu")};
  }

  // An exporter that has loaded and summed every dataset, ready for the later stages.
  zuna::exporter::DataExport summed_exporter() {
    auto summed = exporter();
    summed.prepare_exportdata(conn, folder.path(), names, "all_plots");
    summed.output_data(zuna::exporter::ExportStage::AggregateData, conn, categoriser.get());
    return summed;
  }
};

using zuna::exporter::ExportStage;

void BM_stages_1_to_3_of_10_datasets_of_50k(benchmark::State& state) {
  ExportSetup setup(10, 50'000);
  for (auto _ : state) {
    auto exporter = setup.exporter();
    // Preparation happens inside the loop, so its time counts along with the three stages.
    bool ok = exporter.prepare_exportdata(setup.conn, setup.folder.path(), setup.names, "all_plots").succeeded();
    // The && chain stops at the first failure, so no stage runs on the results of one that failed.
    ok = ok && exporter.output_data(ExportStage::AggregateData, setup.conn, setup.categoriser.get()).succeeded();
    ok = ok && exporter.output_data(ExportStage::ExcelOutput, setup.conn).succeeded();
    ok = ok && exporter.output_data(ExportStage::PreparePlots, setup.conn).succeeded();
    if (!ok) state.SkipWithError("a stage failed");
  }
}
BENCHMARK(BM_stages_1_to_3_of_10_datasets_of_50k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_workbook_of_100k(benchmark::State& state) {
  ExportSetup setup(1, 100'000);
  auto exporter = setup.summed_exporter();
  for (auto _ : state) {
    if (!exporter.output_data(ExportStage::ExcelOutput, setup.conn).succeeded()) state.SkipWithError("no workbook");
  }
}
BENCHMARK(BM_workbook_of_100k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_charts_of_50k(benchmark::State& state) {
  ExportSetup setup(1, 50'000);
  auto exporter = setup.summed_exporter();
  for (auto _ : state) {
    // The chart data has to be prepared before the charts are written, and both stages count
    // towards the time.
    const bool ok = exporter.output_data(ExportStage::PreparePlots, setup.conn).succeeded() &&
                    exporter.output_data(ExportStage::OutputPlots, setup.conn).succeeded();
    if (!ok) state.SkipWithError("a chart stage failed");
  }
}
BENCHMARK(BM_charts_of_50k)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
