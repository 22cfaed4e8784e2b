// Reading the prepared-data sheet of a ZUNA workbook with 100,000 bookings in 9 columns (dates,
// texts, amounts), written by libxlsxwriter as our export writes it.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <memory>
#include <random>
#include <string>

#include "temp_folder.hpp"
#include "import/xlsx_reader.hpp"

namespace {

// A workbook is written once, outside the timed loop, and then read back from disk. Every pass
// opens the file with a new reader, so opening and parsing both count. The number of rows read is
// compared with the number written, so an incomplete read is reported as an error and not as a
// good time. The rows come from a fixed seed, which gives the same content in each repetition.
constexpr int BOOKINGS = 100'000;
constexpr const char* SHEET = "Aufbereitete Daten";

const char* const PAYEES[] = {"REWE Markt GmbH", "EDEKA Center", "ALDI SÜD", "Shell Deutschland", "Stadtwerke München",
                              "Vodafone GmbH", "Amazon EU S.a.r.l.", "Deutsche Bahn AG", "Netflix International",
                              "Müller Drogerie", "Bäckerei Öztürk", "Allianz Versicherung"};
const char* const KINDS[] = {"Lastschrift", "Kartenzahlung", "Gutschrift", "Überweisung", "Dauerauftrag"};
const char* const HEADERS[] = {"Buchungstag", "Wertstellung (Valuta)", "Monat", "Vorgang", "Buchungsinformationen",
                               "Umsatzbetrag", "Kategorie", "Hauptkategorie", "Konto"};

// Frees a workbook that is abandoned before workbook_close, for example when an exception leaves
// the writing function.
struct WorkbookFreer {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// The month and day go through unsigned because the chrono types offer no direct conversion to
// int. The time fields stay 0, so the cell holds a whole day.
lxw_datetime to_datetime(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())), 0, 0, 0};
}

// Returns false if the workbook cannot be created or if closing it reports an error.
bool write_bookings_workbook(const std::filesystem::path& file) {
  using namespace std::chrono;
  std::unique_ptr<lxw_workbook, WorkbookFreer> workbook(workbook_new(file.c_str()));
  if (!workbook) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), SHEET);
  lxw_format* date = workbook_add_format(workbook.get());
  // A spreadsheet stores a date as a plain number, and only the cell format marks it as a date.
  format_set_num_format(date, "dd.mm.yyyy");
  lxw_format* month = workbook_add_format(workbook.get());
  format_set_num_format(month, "mmm yyyy");
  lxw_format* currency = workbook_add_format(workbook.get());
  format_set_num_format(currency, "#,##0.00 \"€\"");
  for (lxw_col_t col = 0; col < 9; ++col) worksheet_write_string(sheet, 0, col, HEADERS[col], nullptr);
  std::mt19937 rng(7);
  // Row 0 holds the headers, so the bookings fill rows 1 to 100,000 and the upper bound is
  // included.
  for (lxw_row_t row = 1; row <= BOOKINGS; ++row) {
    const sys_days day = sys_days(2015y / January / 1) + days(static_cast<int>(rng() % 3650));
    lxw_datetime booked = to_datetime(day);
    lxw_datetime valued = to_datetime(day + days(1));
    // A booking of 17 March 2019 gets 1 March 2019 here, which the month format shows without the
    // day.
    lxw_datetime first_of_month = to_datetime(sys_days(year_month_day(day).year() / year_month_day(day).month() / 1));
    const std::string text = std::string(PAYEES[rng() % std::size(PAYEES)]) + " Ref " + std::to_string(rng() % 1'000'000);
    const std::string category = "Kategorie " + std::to_string(rng() % 60);
    const std::string main_category = "Haupt " + std::to_string(rng() % 12);
    worksheet_write_datetime(sheet, row, 0, &booked, date);
    worksheet_write_datetime(sheet, row, 1, &valued, date);
    worksheet_write_datetime(sheet, row, 2, &first_of_month, month);
    worksheet_write_string(sheet, row, 3, KINDS[rng() % std::size(KINDS)], nullptr);
    worksheet_write_string(sheet, row, 4, text.c_str(), nullptr);
    // The cast to int comes before the subtraction, which would wrap in unsigned arithmetic.
    // Amounts run from -1500.00 to 499.99.
    worksheet_write_number(sheet, row, 5, (static_cast<int>(rng() % 200000) - 150000) / 100.0, currency);
    worksheet_write_string(sheet, row, 6, category.c_str(), nullptr);
    worksheet_write_string(sheet, row, 7, main_category.c_str(), nullptr);
    worksheet_write_string(sheet, row, 8, "Girokonto", nullptr);
  }
  // workbook_close writes the file and frees the workbook even on failure, so the pointer must
  // give up ownership first or it would be freed twice.
  return workbook_close(workbook.release()) == LXW_NO_ERROR;
}

void BM_read_100k_bookings_sheet(benchmark::State& state) {
  zuna::bench::TempFolder folder;
  const auto file = folder.path() / "Auswertung.xlsx";
  if (!write_bookings_workbook(file)) {
    state.SkipWithError("the workbook was not written");
    return;
  }
  for (auto _ : state) {
    // Built anew in each pass, so nothing a reader may hold from an earlier pass shortens the
    // measurement.
    const zuna::importer::XlsxReader reader(file);
    const auto rows = reader.read_sheet(SHEET);
    // The extra row is the header.
    if (rows.size() != BOOKINGS + 1) state.SkipWithError("the sheet was not read whole");
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_read_100k_bookings_sheet)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
