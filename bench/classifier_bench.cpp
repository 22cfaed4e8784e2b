// Training the machine classifier on 500,000 training texts and categorising 100,000 bookings
// with it; the texts are German bank bookings of about 200 categories made up here. Training and
// categorising use two threads: their time is wall-clock, their CPU column adds up both threads.
#include <benchmark/benchmark.h>

#include "temp_folder.hpp"
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "classify/machine_classifier.hpp"
#include "classify/text_preprocessor.hpp"
#include "storage/database.hpp"

namespace {

using zuna::classify::MachineClassifier;
using Examples = std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>;

const std::filesystem::path SUPPLDATA = ZUNA_SUPPLDATA_DIR_FOR_BENCH;
// bookings() puts this into each row's cat and the benchmark passes the same string to
// machine_categorizer, so the two must stay equal.
constexpr const char* SENTINEL = "signformachineclassifier";
constexpr int TRAINING_TEXTS = 500'000;
constexpr int BOOKINGS = 100'000;

const char* const TOPICS[] = {"Lebensmittel", "Wohnen", "Mobilität", "Freizeit", "Gesundheit", "Kleidung",
                              "Versicherung", "Urlaub", "Vorsorge", "Einnahmen", "Finanzen", "Kinder",
                              "Spenden", "Haustiere", "Garten", "Bildung", "Technik", "Geschenke",
                              "Abonnements", "Steuern"};
const char* const QUALIFIERS[] = {"Alltag", "Extra", "online", "vor Ort", "Familie", "Auto", "Haus", "Reise",
                                  "Sport", "sonstige"};
const char* const KINDS[] = {"Lastschrift", "Kartenzahlung", "Überweisung", "Dauerauftrag", "Gutschrift"};
const char* const FORMS[] = {"GmbH", "AG", "SE", "e.V.", "KG", "GmbH & Co. KG", "", "", ""};
const char* const CITIES[] = {"Berlin",  "München",   "Hamburg", "Köln",        "Frankfurt", "Stuttgart",
                              "Leipzig", "Dortmund",  "Nürnberg", "Würzburg",   "Lübeck",    "Göttingen",
                              "Tübingen", "Freiburg i. Br.", "Saarbrücken", "Düsseldorf"};
const char* const PAYMENTS[] = {"VISA Debit", "girocard", "Apple Pay", "Google Pay"};
const char* const MONTHS[] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                              "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const SYLLABLES[] = {"ka", "lo", "mar", "ter", "ri", "sen", "ba", "do", "wi", "ne", "hof",
                                 "stein", "berg", "feld", "ma", "tu", "ro", "li", "gra", "vo", "zen", "ku"};
const char* const TRADES[] = {"Markt", "Laden", "Praxis", "Service", "Handel", "Zentrum", "Shop", "Werk"};

// The category is an index into the generator's categories_, and kind points at a literal in
// KINDS, so copying or moving a payee keeps both valid.
struct Payee {
  std::string name;
  std::string iban;
  std::string brand;
  int category;
  const char* kind;
};

// Invents a fixed set of payees in its constructor and then draws bookings from them. The payees
// come from an engine with its own constant seed, the bookings from rng_. Generators with
// different seeds therefore share payees and categories but produce different texts, which lets
// one supply the training set and another the test set.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {
    // Topic and qualifier are joined by a newline, giving 20 x 10 = 200 categories and, with eight
    // payees for each, 1,600 payees.
    for (const auto* topic : TOPICS)
      for (const auto* qualifier : QUALIFIERS) categories_.push_back(std::string(topic) + "\n" + qualifier);
    // About eight payees per category, each booked with a Zipf-like frequency.
    std::mt19937 payee_rng(7);
    for (int k = 0; k < static_cast<int>(categories_.size()); ++k) {
      for (int p = 0; p < 8; ++p) {
        Payee payee;
        payee.brand = word(payee_rng);
        // The syllables are lower-case ASCII, so the shift by 'A' - 'a' capitalises the first
        // letter without a locale.
        payee.brand[0] = static_cast<char>(payee.brand[0] - 'a' + 'A');
        payee.name = payee.brand;
        if (payee_rng() % 2) payee.name += std::string(" ") + TRADES[payee_rng() % std::size(TRADES)];
        const char* form = FORMS[payee_rng() % std::size(FORMS)];
        if (*form) payee.name += std::string(" ") + form;
        if (payee_rng() % 3 == 0) payee.name += std::string(" ") + CITIES[payee_rng() % std::size(CITIES)];
        payee.iban = "DE" + digits(payee_rng, 20);
        payee.category = k;
        // Even and odd payees of a category use neighbouring kinds, wrapping at the end: category
        // 4 has Gutschrift for even p and Lastschrift for odd p. The kind alone thus does not give
        // the category away.
        payee.kind = KINDS[(k + p % 2) % std::size(KINDS)];
        payees_.push_back(std::move(payee));
        // Within a category the weight falls from 1 for the first payee to about 0.19 for the
        // eighth. The second factor runs from 1 to 7 over the categories, so some are much more
        // frequent than others.
        weights_.push_back(1.0 / std::pow(static_cast<double>(p + 1), 0.8) * (1 + k % 7));
      }
    }
    // Needs the complete weights. They are pushed together with the payees, so a drawn index is
    // valid for payees_ as well.
    pick_ = std::discrete_distribution<std::size_t>(weights_.begin(), weights_.end());
  }

  // One booking: kind, text and its true category.
  std::tuple<std::string, std::string, const std::string*> booking() {
    const Payee& p = payees_[pick_(rng_)];
    std::string text = p.name + " || " + remittance(p) + " || " + p.iban;
    // Three percent of the bookings get a category drawn at random, which can by chance be the
    // right one. A classifier that recognises every payee would still reach only about 97 percent
    // accuracy. Both branches name stored strings, so the reference binds to an element of
    // categories_ and not to a copy.
    const auto& category = rng_() % 100 < 3 ? categories_[rng_() % categories_.size()] : categories_[p.category];
    // The pointer is valid as long as this generator lives. Both callers copy the string before
    // they draw the next booking.
    return {p.kind, std::move(text), &category};
  }

  // The kind is put in front of the text here, while bookings() keeps it apart in row.act. The
  // category is copied, so the examples outlive the generator.
  Examples training_texts(int count) {
    Examples examples;
    examples.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto [kind, text, category] = booking();
      examples.emplace_back(kind + " " + text, *category);
    }
    return examples;
  }

  // Appends one category to truth per row, in row order. The caller has to pass an empty vector
  // for truth[i] to belong to table[i].
  zuna::core::TransactionTable bookings(int count, std::vector<std::string>* truth) {
    zuna::core::TransactionTable table(static_cast<std::size_t>(count));
    for (auto& row : table) {
      auto [kind, text, category] = booking();
      row.act = std::move(kind);
      row.text = std::move(text);
      row.cat = SENTINEL;
      row.main_cat = "Vorgeschlagene\nKategorien";
      truth->push_back(*category);
    }
    return table;
  }

 private:
  // Two to four syllables, such as "kalo" or "marterri".
  std::string word(std::mt19937& rng) {
    std::string w;
    const int parts = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < parts; ++i) w += SYLLABLES[rng() % std::size(SYLLABLES)];
    return w;
  }

  std::string digits(std::mt19937& rng, int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d += static_cast<char>('0' + rng() % 10);
    return d;
  }

  // Gives 0 to bound - 1, and bound must not be 0. Callers add the lowest value they want, as in 1
  // + below(28).
  unsigned below(unsigned bound) { return static_cast<unsigned>(rng_() % bound); }

  // Days stop at 28 so that the date exists in every month; the years run from 2015 to 2024.
  std::string date() {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u.%02u.20%02u", 1 + below(28), 1 + below(12), 15 + below(10));
    return buffer;
  }

  // Writes a remittance text in the style of the payee's kind. The reference and the month are
  // drawn before the kind is looked at, and each branch uses what it needs, often just the first
  // digits of the reference.
  std::string remittance(const Payee& p) {
    const std::string ref = digits(rng_, 10);
    const std::string month = MONTHS[rng_() % 12];
    std::string t;
    // The kind is a plain character pointer, so it is wrapped in a string_view to compare the text
    // and not the address.
    if (std::string_view(p.kind) == "Kartenzahlung") {
      char clock[64];
      std::snprintf(clock, sizeof clock, "20%02u-%02u-%02u %02u:%02u Debitk.%u ", 15 + below(10), 1 + below(12),
                    1 + below(28), 7 + below(15), below(60), 1 + below(8));
      t = clock + std::string(PAYMENTS[rng_() % std::size(PAYMENTS)]);
      if (rng_() % 10 < 3) t += " " + p.brand + " SAGT DANKE " + ref.substr(0, 8);
    } else if (std::string_view(p.kind) == "Lastschrift") {
      switch (rng_() % 4) {
        case 0: t = "Rechnung " + ref + " vom " + date(); break;
        case 1: t = "Kundennr. " + ref.substr(0, 7) + " Beitrag " + month + " 2024"; break;
        case 2: t = "EREF+" + ref + " MREF+M" + ref.substr(0, 6) + " CRED+DE98ZZZ09999999999 SVWZ+" + p.brand; break;
        // Dropping the first three characters leaves month and year: 05.03.2019 becomes 03.2019.
        default: t = "Vertrag " + ref.substr(0, 8) + " Abschlag " + date().substr(3); break;
      }
    } else if (std::string_view(p.kind) == "Gutschrift") {
      t = rng_() % 2 ? "Erstattung zu Vorgang " + ref : "Gutschrift " + p.brand + " " + ref.substr(0, 6);
    } else {
      // Takes the kinds not handled above, Überweisung and Dauerauftrag, so a kind added to KINDS
      // would land here too.
      t = rng_() % 2 ? "Zahlung " + month + "; Kd.-Nr. " + ref.substr(0, 6)
                     : "Rechnung Nr. " + ref.substr(0, 6) + " vom " + date() + ", Betrag " +
                           std::to_string(rng_() % 500) + ",00 €";
    }
    // Applies to all kinds, so these words say nothing about the category and act as noise for the
    // classifier.
    if (rng_() % 100 < 15) t += " für Familie Müller";
    return t;
  }

  std::mt19937 rng_;
  std::vector<std::string> categories_;
  std::vector<Payee> payees_;
  std::vector<double> weights_;
  std::discrete_distribution<std::size_t> pick_;
};

// Built on the first call and shared by the benchmarks that need it. They call it before their
// timed loops, so generating 500,000 texts is not measured, whichever benchmark a filter lets run
// first.
const Examples& training_texts() {
  static const Examples examples = Generator(1).training_texts(TRAINING_TEXTS);
  return examples;
}

// Linux gives ru_maxrss in KiB, hence the division by 1024. The value never falls during the
// process, so a later benchmark also reports what an earlier one reached.
double peak_memory_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The second number in statm is the count of resident pages, which is multiplied by the page size.
// If the file cannot be opened or parsed, the result is 0.
double resident_memory_mib() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_preprocess_500k_texts(benchmark::State& state) {
  const auto& examples = training_texts();
  const zuna::classify::TextPreprocessor preprocessor("deu", SUPPLDATA);
  // One buffer serves all texts, so its memory does not have to be set up again for each of them.
  zuna::classify::WordBuffer buffer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::size_t words = 0;
    for (const auto& example : examples) words += preprocessor.preprocess_into(*example.first, buffer).size();
    benchmark::DoNotOptimize(words);
  }
  for (const auto& example : examples) bytes += example.first->size();
  // The bytes are summed after the loop, outside the timing, and multiplied by the iterations
  // because each one goes over all texts.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_preprocess_500k_texts)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

// peak_MiB is the process's high-water mark, texts included; above_texts_MiB what training adds
// on top of the resident texts (meaningful in the first repetition, before the mark is raised).
void BM_train_500k_texts(benchmark::State& state) {
  const auto& examples = training_texts();
  MachineClassifier classifier("deu", SUPPLDATA);
  // Taken after the texts and the classifier exist, so that neither is counted in above_texts_MiB.
  const double before = resident_memory_mib();
  for (auto _ : state) classifier.train(examples);
  state.counters["categories"] = static_cast<double>(classifier.categories().size());
  state.counters["peak_MiB"] = peak_memory_mib();
  state.counters["above_texts_MiB"] = peak_memory_mib() - before;
}
BENCHMARK(BM_train_500k_texts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_categorize_100k_bookings(benchmark::State& state) {
  MachineClassifier classifier("deu", SUPPLDATA);
  classifier.train(training_texts());
  std::vector<std::string> truth;
  // Seed 2 gives new bookings from the payees that the training texts of seed 1 were drawn from,
  // so the accuracy is measured on freshly drawn texts.
  const auto bookings = Generator(2).bookings(BOOKINGS, &truth);
  zuna::core::TransactionTable table;
  for (auto _ : state) {
    state.PauseTiming();
    // The categoriser writes its answers into the table, so each iteration needs a new copy with
    // the sentinel in every row. The copying is kept out of the time.
    table = bookings;
    state.ResumeTiming();
    classifier.machine_categorizer(table, SENTINEL);
  }
  std::size_t right = 0;
  // Compares the table left by the last iteration with truth, which relies on the rows having kept
  // their order.
  for (std::size_t i = 0; i < table.size(); ++i) right += *table[i].cat == truth[i];
  state.counters["accuracy"] = static_cast<double>(right) / static_cast<double>(table.size());
  state.counters["peak_MiB"] = peak_memory_mib();
}
BENCHMARK(BM_categorize_100k_bookings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The worker trains from the encrypted database: reading the rows comes on top of training.
class TrainingDatabase {
 public:
  // Writes all training texts as rows of language "deu", the one both benchmarks below read. The
  // folder is declared before the connection because the database file lies in it.
  TrainingDatabase() : conn_(folder_.path() / "zuna.db", zuna::storage::PassPhrase("bench-passphrase")) {
    zuna::storage::create_tables(conn_);
    std::vector<zuna::storage::Machine_Traindata> rows;
    for (const auto& [text, category] : training_texts()) rows.push_back({0, text, category, "deu"});
    zuna::storage::write_csv_training_data_to_db(conn_, rows);
  }
  zuna::storage::Connection& conn() { return conn_; }

 private:
  zuna::bench::TempFolder folder_;
  zuna::storage::Connection conn_;
};

// Filled on the first call, ahead of the timed loops, and then shared by the two benchmarks below.
// A run that filters both out never pays for writing the rows.
TrainingDatabase& training_database() {
  static TrainingDatabase db;
  return db;
}

void BM_read_500k_training_rows(benchmark::State& state) {
  auto& conn = training_database().conn();
  // The rows are dropped at the end of the statement, so the time covers freeing them as well as
  // reading them.
  for (auto _ : state) benchmark::DoNotOptimize(zuna::storage::get_training_data(conn, "deu"));
}
BENCHMARK(BM_read_500k_training_rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

void BM_train_machinemodel_500k_rows(benchmark::State& state) {
  auto& conn = training_database().conn();
  MachineClassifier classifier("deu", SUPPLDATA);
  // Covers the whole path from the database to the model, so it can be set against the plain read
  // above and BM_train_500k_texts.
  for (auto _ : state) classifier.train_machinemodel(conn);
  state.counters["peak_MiB"] = peak_memory_mib();
}
BENCHMARK(BM_train_machinemodel_500k_rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
