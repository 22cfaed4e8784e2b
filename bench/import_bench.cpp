// Importing a 100,000-booking DKB current-account statement end to end: recognition,
// normalisation, categorisation with 300 search strings and the classifier, storage with the
// raw table; into an empty database and into one that holds 1,000,000 bookings, with the
// built-in recognizers and with the installed recognizer file, which tries today's layouts after
// them. The recognition of a damaged 50 MB file whose first line is nothing but separators, and
// the rejection of statements in a layout nobody writes.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <fstream>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "classify/classification_process.hpp"
#include "import/datafile_handler.hpp"
#include "storage/database.hpp"

namespace {

using namespace std::chrono;

constexpr int BOOKINGS = 100'000;
constexpr int STORED_BOOKINGS = 1'000'000;
constexpr int SEARCH_STRINGS = 300;

const char* const PAYEES[] = {"REWE Markt GmbH", "EDEKA Center", "ALDI SÜD", "Shell Deutschland", "Stadtwerke München",
                              "Vodafone GmbH", "Amazon EU S.a.r.l.", "Deutsche Bahn AG", "Netflix International",
                              "Müller Drogerie", "Bäckerei Öztürk", "Allianz Versicherung"};
const char* const KINDS[] = {"Lastschrift", "Kartenzahlung", "Gutschrift", "Überweisung", "Dauerauftrag"};

std::string word(std::mt19937& rng) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
  std::string w;
  for (int i = 0, n = 4 + static_cast<int>(rng() % 6); i < n; ++i) w += letters[rng() % 26];
  return w;
}

constexpr const char* DKB_HEADER =
    "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber / Begünstigter\";\"Verwendungszweck\";"
    "\"Kontonummer\";\"BLZ\";\"Betrag (EUR)\";\"Gläubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\";\n";
// One column name off from DKB's, so every recognizer reads as far as it ever would.
constexpr const char* UNKNOWN_HEADER =
    "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber / Begünstigter\";\"Verwendungszweck\";"
    "\"Kontonummer\";\"BLZ\";\"Betrag\";\"Gläubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\";\n";

// The statement as the bank writes it: UTF-8 text converted to ISO-8859-15 on the way out.
void write_dkb_statement(const std::filesystem::path& file, const char* header = DKB_HEADER, int bookings = BOOKINGS) {
  std::mt19937 rng(11);
  std::string text =
      "\"Kontonummer:\";\"DE12120300001234567890 / Girokonto\";\n\n\"Von:\";\"01.01.2015\";\n\"Bis:\";\"31.12.2024\";\n"
      "\"Kontostand vom 31.12.2024:\";\"2.345,67 EUR\";\n\n";
  text += header;
  for (int i = 0; i < bookings; ++i) {
    const year_month_day day(sys_days(2015y / January / 1) + days(static_cast<int>(rng() % 3650)));
    char date[16];
    std::snprintf(date, sizeof date, "%02u.%02u.%04d", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
    const int cents = static_cast<int>(rng() % 200000) - 150000;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%d,%02d", cents / 100, std::abs(cents % 100));
    text += std::string("\"") + date + "\";\"" + date + "\";\"" + KINDS[rng() % std::size(KINDS)] + "\";\"" +
            PAYEES[rng() % std::size(PAYEES)] + "\";\"" + word(rng) + " " + std::to_string(rng() % 100000) +
            "\";\"DE02700202700010108669\";\"HYVEDEMMXXX\";\"" + amount + "\";\"\";\"\";\"\";\n";
  }
  gsize written = 0;
  gchar* latin = g_convert(text.data(), static_cast<gssize>(text.size()), "ISO-8859-15", "UTF-8", nullptr, &written,
                           nullptr);
  std::ofstream(file, std::ios::binary).write(latin, static_cast<std::streamsize>(written));
  g_free(latin);
}

void add_rules_and_training(zuna::storage::Connection& conn) {
  std::mt19937 rng(3);
  std::vector<zuna::storage::Categories> rules;
  for (int i = 0; i < SEARCH_STRINGS; ++i)
    rules.push_back({0, word(rng) + " " + word(rng), "Kategorie " + std::to_string(i % 60),
                     "Haupt " + std::to_string(i % 12), false, "deu"});
  zuna::storage::add_categories(conn, rules);
  std::vector<zuna::storage::Machine_Traindata> texts;
  for (int i = 0; i < 5000; ++i)
    texts.push_back({0, std::string(KINDS[i % 5]) + " " + PAYEES[i % 12] + " " + word(rng),
                     "Kategorie " + std::to_string(i % 60), "deu"});
  zuna::storage::write_csv_training_data_to_db(conn, texts);
}

void fill_with_bookings(zuna::storage::Connection& conn) {
  std::mt19937 rng(5);
  for (int d = 0; d < STORED_BOOKINGS / 10'000; ++d) {
    const auto id = zuna::storage::add_datafile(conn, {0, "stored" + std::to_string(d), "Giro", std::nullopt, "session"});
    std::vector<zuna::storage::Account_data> rows(10'000);
    for (auto& row : rows) {
      const sys_days day = sys_days(2015y / January / 1) + days(static_cast<int>(rng() % 3650));
      row = {0, day, day, day, "Lastschrift", word(rng) + " " + std::to_string(rng()), -1.0 * (rng() % 10000) / 100,
             "Kategorie", "Haupt", id};
    }
    zuna::storage::add_cleaned_data(conn, rows);
  }
}

// Read like the data worker reads it from the user-data folder, but a file that does not load
// fails the benchmark instead of falling back to the built-in set.
zuna::importer::RecognizerSet installed_recognizers() {
  std::ifstream in(std::filesystem::path(ZUNA_SUPPLDATA_DIR_FOR_BENCH) / "accountident.zuna", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return zuna::importer::RecognizerSet::from_json(text.str());
}

void import_statement(benchmark::State& state, bool with_stored_bookings, const zuna::importer::RecognizerSet& recognizers) {
  zuna::bench::TempFolder folder;
  const auto statement = folder.path() / "Umsätze DKB.csv";
  write_dkb_statement(statement);
  const zuna::core::LanguageDictionary dictionary;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto db_file = folder.path() / ("zuna" + std::to_string(run++) + ".db");
    zuna::storage::Connection conn(db_file, zuna::storage::PassPhrase("bench-passphrase"));
    zuna::storage::create_tables(conn);
    add_rules_and_training(conn);
    if (with_stored_bookings) fill_with_bookings(conn);
    zuna::classify::ClassificationProcess categoriser("deu", dictionary.language("deu"), ZUNA_SUPPLDATA_DIR_FOR_BENCH,
                                                      conn);
    categoriser.machine_classifier().train_machinemodel(conn);
    zuna::importer::DataFileHandler handler(dictionary.language("deu"), recognizers);
    state.ResumeTiming();
    const auto outcome = handler.process_data({"Umsätze DKB", statement, "csv_rawdata"}, categoriser, conn);
    state.PauseTiming();
    if (!outcome.code.empty()) state.SkipWithError(outcome.reason.c_str());
    std::filesystem::remove(db_file);
    state.ResumeTiming();
  }
}

void BM_import_100k_dkb_into_empty_database(benchmark::State& state) {
  import_statement(state, false, zuna::importer::RecognizerSet::builtin());
}
BENCHMARK(BM_import_100k_dkb_into_empty_database)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Budget: within 10 % of the built-in recognizers' time above.
void BM_import_100k_dkb_into_empty_database_installed_recognizers(benchmark::State& state) {
  import_statement(state, false, installed_recognizers());
}
BENCHMARK(BM_import_100k_dkb_into_empty_database_installed_recognizers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void BM_import_100k_dkb_into_1m_bookings(benchmark::State& state) {
  import_statement(state, true, zuna::importer::RecognizerSet::builtin());
}
BENCHMARK(BM_import_100k_dkb_into_1m_bookings)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Every format gives the header up at its first field that cannot match, so this costs about
// one decoding of the file per encoding tried, not a column name per separator.
void BM_recognise_50mb_first_line_of_separators(benchmark::State& state) {
  zuna::bench::TempFolder folder;
  const auto damaged = folder.path() / "damaged.csv";
  {
    std::ofstream out(damaged, std::ios::binary);
    out << std::string(50'000'000, ';') << "\n";
    for (int i = 0; i < 10; ++i) out << "01.02.2024;EDEKA;-1,50\n";
  }
  const auto recognizers = zuna::importer::RecognizerSet::builtin();
  for (auto _ : state) {
    try {
      recognizers.account_info_identifier(damaged);
      state.SkipWithError("the damaged file was recognised");
    } catch (const zuna::importer::RecognitionError&) {
    }
  }
}
BENCHMARK(BM_recognise_50mb_first_line_of_separators)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Budget: under 50 ms with the installed recognizers. Every recognizer reads the whole file, so
// the cost grows with its size: a year of bookings, and as many as the DKB file above.
void reject_unknown_layout(benchmark::State& state, const zuna::importer::RecognizerSet& recognizers) {
  zuna::bench::TempFolder folder;
  const auto unknown = folder.path() / "unknown.csv";
  write_dkb_statement(unknown, UNKNOWN_HEADER, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    try {
      recognizers.account_info_identifier(unknown);
      state.SkipWithError("the file of no known layout was recognised");
    } catch (const zuna::importer::RecognitionError&) {
    }
  }
}

void BM_reject_unknown_layout(benchmark::State& state) {
  reject_unknown_layout(state, zuna::importer::RecognizerSet::builtin());
}
BENCHMARK(BM_reject_unknown_layout)->Arg(1'000)->Arg(BOOKINGS)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_reject_unknown_layout_installed_recognizers(benchmark::State& state) {
  reject_unknown_layout(state, installed_recognizers());
}
BENCHMARK(BM_reject_unknown_layout_installed_recognizers)
    ->Arg(1'000)
    ->Arg(BOOKINGS)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
