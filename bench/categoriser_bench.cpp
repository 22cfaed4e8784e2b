// Categorising 100,000 bookings against 300 search strings.
#include <benchmark/benchmark.h>

#include "temp_folder.hpp"

#include <filesystem>
#include <random>

#include "classify/classification_process.hpp"
#include "storage/database.hpp"

namespace {

constexpr int BOOKINGS = 100'000;
constexpr int SEARCH_STRINGS = 300;

const char* const MERCHANTS[] = {"REWE", "EDEKA", "ALDI SUED", "LIDL", "Netto Marken-Discount", "dm-drogerie markt",
                                 "Rossmann", "Shell", "ARAL", "Deutsche Bahn", "Amazon EU", "Zalando", "IKEA",
                                 "Stadtwerke", "Vodafone", "Telekom", "Allianz", "HUK-COBURG", "Spotify", "Netflix"};

// Gives 4 to 10 letters.
std::string word(std::mt19937& rng) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
  std::string w;
  const int length = 4 + static_cast<int>(rng() % 7);
  for (int i = 0; i < length; ++i) w += letters[rng() % 26];
  return w;
}

// The member order matters: conn_ opens its file inside folder_, so the folder has to be
// constructed first, and the connection is destroyed before it.
class Fixture {
 public:
  Fixture() : conn_(folder_.path() / "zuna.db", zuna::storage::PassPhrase("bench-passphrase")) {
    zuna::storage::create_tables(conn_);
    std::mt19937 rng(3);
    std::vector<zuna::storage::Categories> rules;
    for (int i = 0; i < SEARCH_STRINGS; ++i) {
      // The first 20 rules are the merchants, so the literal 20 must not exceed the length of
      // MERCHANTS. The other 280 are random word pairs that the bookings will hardly ever contain.
      const std::string search = i < 20 ? MERCHANTS[i] : word(rng) + " " + word(rng);
      // Since 12 divides 60, a category keeps one main category however often it recurs: rules 15
      // and 75 both give "Kategorie 15" under "Haupt 3".
      rules.push_back({0, search, "Kategorie " + std::to_string(i % 60), "Haupt " + std::to_string(i % 12), false, "deu"});
    }
    zuna::storage::add_categories(conn_, rules);
    for (int i = 0; i < BOOKINGS; ++i) {
      zuna::core::Booking row;
      row.act = "Lastschrift";
      // Every third booking starts with a random word in place of a merchant, so about a third
      // normally match no rule. The pointer from c_str() stays valid because the temporary word
      // lives until the whole expression is done.
      row.text = std::string(i % 3 ? MERCHANTS[rng() % std::size(MERCHANTS)] : word(rng).c_str()) + " " +
                 word(rng) + " " + std::to_string(rng() % 100000) + " Berlin/DE";
      row.val = -static_cast<double>(rng() % 10000) / 100.0;
      table_.push_back(std::move(row));
    }
  }
  zuna::storage::Connection& conn() { return conn_; }
  const zuna::core::TransactionTable& table() const { return table_; }

 private:
  zuna::bench::TempFolder folder_;
  zuna::storage::Connection conn_;
  zuna::core::TransactionTable table_;
};

// Runs once per repetition, so each one fills a new database and table before its clock starts.
void BM_categorise_100k_bookings_300_search_strings(benchmark::State& state) {
  Fixture fixture;
  const zuna::core::LanguageDictionary dictionary;
  zuna::classify::ClassificationProcess process("deu", dictionary.language("deu"), ZUNA_SUPPLDATA_DIR_FOR_BENCH,
                                                fixture.conn());
  // Untrained classifier: unmatched rows take the fallback, so only the search strings are timed.
  for (auto _ : state) {
    auto result = process.categorize_rawdata(fixture.table(), "csvdata");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_categorise_100k_bookings_300_search_strings)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
