/*
 * Tests turning the rows of two kinds of worksheet, prepared bookings and a cashbook, into sorted
 * bookings. The sheets are built in memory as rows of cells with the header row first, so no
 * workbook file is involved. The two readers differ in strictness: a prepared sheet drops rows
 * without a date or text and fails when none is left, while a cashbook drops undated rows but
 * fails on a dated one that is incomplete.
 */
#include "import/workbook_sheets.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"

namespace zuna::importer {
namespace {

using namespace std::chrono;
using core::Cell;
using core::Missing;

// The current layout with nine columns. The tests pass it to read_prepared_sheet as the names to
// expect, and also use it as a header row.
const std::vector<std::string> HEADERS = {"Buchungstag", "Wertstellung (Valuta)", "Monat", "Vorgang",
                                          "Buchungsinformationen", "Umsatzbetrag", "Kategorie", "Hauptkategorie",
                                          "Kontozuordnung"};

// A date cell holds a time point in seconds, here midnight of the day.
Cell day(year_month_day d) { return sys_seconds(sys_days(d)); }
Cell text(const char* t) { return std::string(t); }

std::vector<Cell> header_row(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

TEST(ReadPreparedSheet, ReadsTheCurrentAndTheOlderLayoutAlike) {
  // The later booking comes first, so the test can tell whether the rows get sorted.
  const SheetRows current = {
      header_row(HEADERS),
      {day(2024y / May / 3), day(2024y / May / 4), day(2024y / May / 1), text("Lastschrift"), text("EDEKA Köln"),
       -23.5, text("Supermarkt"), text("Lebenshaltung"), text("Girokonto Anna")},
      {day(2024y / April / 30), day(2024y / April / 30), day(2024y / April / 1), text("Gutschrift"),
       text("Lohn April"), 2100.0, text("Lohn"), text("Einkommen"), Missing{}},
  };
  // Seven columns, with the month behind the amount and neither main category nor account. A
  // reader going by fixed positions would take the wrong cells. One amount is a whole number,
  // which must read like 2100.0.
  const SheetRows older = {
      header_row({"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungsinformationen", "Umsatzbetrag", "Monat",
                  "Kategorie"}),
      {day(2024y / May / 3), day(2024y / May / 4), text("Lastschrift"), text("EDEKA Köln"), -23.5,
       day(2024y / May / 1), text("Supermarkt")},
      {day(2024y / April / 30), day(2024y / April / 30), text("Gutschrift"), text("Lohn April"), std::int64_t{2100},
       day(2024y / April / 1), text("Lohn")},
  };
  const auto from_current = read_prepared_sheet(current, HEADERS, "Nicht zugeordnet");
  const auto from_older = read_prepared_sheet(older, HEADERS, "Nicht zugeordnet");
  // The account comes from the sheet although one of its rows has none. The older layout lacks
  // that column, so the name passed by the caller is used.
  EXPECT_EQ(from_current.account, "Girokonto Anna");
  EXPECT_EQ(from_older.account, "Nicht zugeordnet");
  for (const auto* sheet : {&from_current, &from_older}) {
    ASSERT_EQ(sheet->table.size(), 2u);
    // Sorted by booking date.
    EXPECT_EQ(sheet->table[0].text, "Lohn April");
    EXPECT_EQ(sheet->table[0].val, 2100.0);
    EXPECT_EQ(sheet->table[1].time2, sys_days(2024y / May / 4));
    EXPECT_EQ(sheet->table[1].month, sys_days(2024y / May / 1));
    EXPECT_EQ(sheet->table[1].act, "Lastschrift");
    EXPECT_EQ(sheet->table[1].val, -23.5);
    EXPECT_EQ(sheet->table[1].cat, "Supermarkt");
    // Holds for the current layout too, although its first row says "Lebenshaltung": the main
    // category is not taken over from the sheet.
    EXPECT_FALSE(sheet->table[1].main_cat);
  }
}

TEST(ReadPreparedSheet, RowsWithoutDateOrTextAreLeftOutAndNoneLeftFails) {
  // The first row has no date and the second an empty text. Both are shorter than the header,
  // which is allowed, as the row added below shows.
  SheetRows rows = {header_row(HEADERS),
                    {Missing{}, Missing{}, Missing{}, text("Summe"), text("x"), 10.0, Missing{}},
                    {day(2024y / May / 3), Missing{}, Missing{}, text("Lastschrift"), text(""), -5.0, Missing{}}};
  EXPECT_THROW(read_prepared_sheet(rows, HEADERS, "-"), Error);
  // A single usable row is enough; the two others are then left out without an error.
  rows.push_back({day(2024y / May / 2), Missing{}, Missing{}, Missing{}, text("Bäcker"), -2.4, Missing{}});
  const auto sheet = read_prepared_sheet(rows, HEADERS, "-");
  ASSERT_EQ(sheet.table.size(), 1u);
  EXPECT_EQ(sheet.table[0].text, "Bäcker");
}

TEST(ReadPreparedSheet, OtherHeadersOrTooFewColumnsFail) {
  // Has as many columns as the older layout, so what gets it refused is the names.
  const SheetRows english = {header_row({"Booking date", "Valuta date", "Month", "Act", "Transction info", "Value",
                                         "Category"}),
                             {day(2024y / May / 3), Missing{}, Missing{}, Missing{}, text("x"), 1.0, Missing{}}};
  EXPECT_THROW(read_prepared_sheet(english, HEADERS, "-"), Error);
  // Here the names are right, but there are too few columns. The last check passes a sheet without
  // even a header row.
  const SheetRows narrow = {header_row({"Buchungstag", "Wertstellung (Valuta)", "Monat"}), {day(2024y / May / 3)}};
  EXPECT_THROW(read_prepared_sheet(narrow, HEADERS, "-"), Error);
  EXPECT_THROW(read_prepared_sheet({}, HEADERS, "-"), Error);
}

const std::vector<Cell> CASHBOOK_HEADER = {text("Datum"), text("Text"), text("Betrag"), text("Kategorie"),
                                           text("Konto"), text("Bargeldkategorie")};

TEST(ReadCashbookSheet, DatedRowsBecomeNegatedSortedCashPayments) {
  // Dates may be real date cells or text with the day first: "10.03.2024" is 10 March. The note
  // without a date is dropped, not refused.
  const SheetRows rows = {CASHBOOK_HEADER,
                          {day(2024y / April / 2), text("Kino"), 20.0, text("Freizeit"), text("Giro"), text("Bargeld")},
                          {Missing{}, text("Notiz ohne Datum"), Missing{}},
                          {text("10.03.2024"), text("Markt"), std::int64_t{30}, Missing{}, text("Giro"),
                           text("Bargeld")}};
  const auto table = read_cashbook_sheet(rows, "Bargeldzahlung\n(Haushaltsbuch)");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].text, "Markt");
  // Cash spent is written as a positive amount in the sheet and becomes a negative booking: 30
  // turns into -30.0.
  EXPECT_EQ(table[0].val, -30.0);
  EXPECT_EQ(table[0].time2, sys_days(2024y / March / 10));
  // Worked out from the date, as the cashbook has no month column: 10 March gives 1 March.
  EXPECT_EQ(table[0].month, sys_days(2024y / March / 1));
  EXPECT_EQ(table[0].act, "Bargeldzahlung\n(Haushaltsbuch)");
  EXPECT_FALSE(table[0].cat);
  EXPECT_EQ(table[1].cat, "Freizeit");
  EXPECT_EQ(table[1].acc_name, "Giro");
  EXPECT_EQ(table[1].cashcat, "Bargeld");
}

TEST(ReadCashbookSheet, ADatedRowWithoutTextOrAmountOrWithBadCellsFails) {
  // In order: no amount, no text, an amount that is no number, and a date cell with text that is
  // no date. The last one is an error, unlike an empty date cell, which makes the row a mere note.
  const std::vector<std::vector<Cell>> bad_rows = {
      {day(2024y / April / 2), text("Kino"), Missing{}},
      {day(2024y / April / 2), Missing{}, 20.0},
      {day(2024y / April / 2), text("Kino"), text("zwanzig")},
      {text("gestern"), text("Kino"), 20.0},
  };
  for (const auto& row : bad_rows) {
    // Each bad row gets a sheet of its own, so one failure cannot hide that another row was
    // accepted.
    EXPECT_THROW(read_cashbook_sheet({CASHBOOK_HEADER, row}, "Bar"), Error);
  }
}

}  // namespace
}  // namespace zuna::importer
