/*
 * Exports sample datasets to workbooks and checks them by reading the files back. Most tests store
 * datasets in the fixture's database, call export_workbooks and open the result, so data must be
 * stored before the export runs. Sheet names and values are read through XlsxReader, the
 * importer's own reader, while formats and widths come from WorkbookLook. The last test fills an
 * entry by hand and calls WorkbookWriter directly.
 */
#include "export/workbook_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "export_fixture.hpp"
#include "import/workbook_sheets.hpp"
#include "import/xlsx_reader.hpp"
#include "support/cell_printing.hpp"
#include "workbook_parts.hpp"

namespace zuna::exporter::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using core::Cell;
using Rows = std::vector<std::vector<Cell>>;

// The value that tests expect from a cell read back without content.
const Cell MISSING{core::Missing{}};
Cell text(const char* value) { return Cell(std::string(value)); }
// A date cell is expected as the midnight that begins the day.
Cell date(sys_days day) { return Cell(sys_seconds(day)); }

class WorkbookTest : public ExportTest {
 protected:
  // One dataset of every kind, the giro account with its raw table.
  void add_one_of_each_kind() {
    core::RawTable raw;
    // The header "Umsatz" appears twice on purpose: the sheet must keep both columns, the amount
    // and the currency.
    raw.columns = {"Buchungstag", "Umsatz", "Umsatz"};
    raw.rows = {{sys_seconds(sys_days(2024y / January / 5d)), 50.0, std::string("EUR")}};
    storage::store_rawdata(conn, "giro_raw", raw);
    // The last argument ties the raw table to this dataset, the only one here whose workbook gets
    // a "Rohdaten" sheet.
    add_dataset("Giro", "Girokonto", "session", giro_rows(), "giro_raw");
    // The category contains an ampersand, which XML must escape, and a line break.
    add_dataset("Urlaube", "Urlaubsauswertung", "session_holiday",
                {account_row(2024y / May / 3d, -300, "Hotel", "Urlaub &\nReisen", "Hotel Meer")});
    // Cash book and roundies datasets are added without an account or rows; their bookings go into
    // tables of their own.
    add_dataset("Haushaltsbuch", std::nullopt, "cashbook");
    storage::add_cashbook_data(conn, {{0, 2024y / January / 9d, 2024y / January / 9d, 2024y / January / 1d, "Bargeld",
                                       "Bäcker", -12, "Brot", "Lebenshaltung", "Giro", "Bäcker"}});
    add_dataset("Sparcents", std::nullopt, "roundies");
    // The monthly sums are 0.25, 0.8 and 0.5 for January to March, so sorting by size gives a
    // different order than sorting by date.
    storage::add_roundies_data(conn,
                               {{0, 2024y / January / 9d, 2024y / January / 9d, 2024y / January / 1d, "Lastschrift", "a",
                                 -1.75, "X", "Y", 0.25, "Giro"},
                                {0, 2024y / February / 2d, 2024y / February / 2d, 2024y / February / 1d, "Lastschrift",
                                 "b", -2.2, "X", "Y", 0.8, "Giro"},
                                {0, 2024y / March / 2d, 2024y / March / 2d, 2024y / March / 1d, "Lastschrift", "c",
                                 -3.5, "X", "Y", 0.5, "Kreditkarte"}});
  }

  const core::DictSection& texts(const std::string& language = "deu") const {
    return core::section(dictionary.language(language), "DataExport_vars");
  }
  // Each sheet key holds the sheet name at index 0 and the column headers at index 1.
  std::vector<std::string> headers(const char* key, const std::string& language = "deu") const {
    return core::texts(texts(language), key, 1);
  }
};

// Wraps header names as cells so that they compare directly with a row from the reader.
std::vector<Cell> as_cells(const std::vector<std::string>& names) {
  std::vector<Cell> cells;
  for (const auto& name : names) cells.emplace_back(name);
  return cells;
}

// Compares names in workbook order, so a sheet that is missing, extra or misplaced fails.
TEST_F(WorkbookTest, SheetsAndHeadersFollowTheProcessType) {
  add_one_of_each_kind();
  const DataExport data_export = export_workbooks({"Giro", "Urlaube", "Haushaltsbuch", "Sparcents"});
  struct Case {
    const char* dataset;
    std::vector<std::pair<std::string, std::vector<std::string>>> sheets;
  };
  // Takes name and headers from the dictionary, so a changed wording there needs no change here.
  const auto sheet = [&](const char* key) { return std::pair(core::text(texts(), key, 0), headers(key)); };
  const Case cases[] = {
      {"Giro",
       {{"Rohdaten", {"Buchungstag", "Umsatz", "Umsatz"}}, sheet("sheetname_basis"), sheet("sheetname_maincatdata"),
        sheet("sheetname_catdata")}},
      {"Urlaube", {sheet("sheetname_basis"), sheet("sheetname_holidaycatdata")}},
      {"Haushaltsbuch", {sheet("sheetnames_cashbook1"), sheet("sheetnames_cashbook2"), sheet("sheetnames_cashbook3")}},
      {"Sparcents", {sheet("sheetnames_roundies1"), sheet("sheetnames_roundies2"), sheet("sheetnames_roundies3")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataset);
    const importer::XlsxReader reader(data_export.workbook_file(c.dataset));
    std::vector<std::string> names;
    for (const auto& [name, header] : c.sheets) names.push_back(name);
    EXPECT_EQ(reader.sheet_names(), names);
    for (const auto& [name, header] : c.sheets) {
      SCOPED_TRACE(name);
      const Rows rows = reader.read_sheet(name);
      // Stops the test before front() is called on an empty sheet, which would be undefined.
      ASSERT_FALSE(rows.empty());
      EXPECT_THAT(rows.front(), ElementsAreArray(as_cells(header)));
    }
  }
  EXPECT_EQ(data_export.workbook_file("Giro"), data_export.result_dir() / "Giro" / "Giro_Auswertung.xlsx");
}

TEST_F(WorkbookTest, PreparedSheetHoldsDatesAndTheAccountOnlyInI2AndImportsBack) {
  for (const char* locale : {GERMAN, AMERICAN}) {
    SCOPED_TRACE(locale);
    const std::string language = core::working_language(locale);
    // Both passes share one database, so each language gets a dataset name of its own.
    const std::string name = "Giro_" + language;
    add_dataset(name, "Girokonto", "session", giro_rows());
    const DataExport data_export = export_workbooks({name}, locale);
    const importer::XlsxReader reader(data_export.workbook_file(name));
    const Rows rows = reader.read_sheet(core::text(texts(language), "sheetname_basis", 0));

    // One header row and nine bookings.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_THAT(rows[1], ElementsAre(date(2024y / February / 28d), date(2024y / February / 29d),
                                     date(2024y / February / 1d), text("Gutschrift"), text("Lohn Februar"),
                                     Cell(1250.0), text("Gehalt"), text("Einkommen"), text("Girokonto")));
    // Index 8 is column I. Row 2 of the sheet, checked above, is the only data row that names the
    // account.
    for (std::size_t r = 2; r < rows.size(); ++r) EXPECT_EQ(rows[r][8], MISSING) << "row " << r + 1;

    // The headers are taken in the same language as the export, matching the sheet name looked up
    // above.
    const auto sheet = importer::read_prepared_sheet(rows, headers("sheetname_basis", language), "Nicht zugeordnet");
    EXPECT_EQ(sheet.account, "Girokonto");
    auto expected = giro_rows();  // oldest first, as the import sorts
    ASSERT_EQ(sheet.table.size(), expected.size());
    // The sizes were asserted equal above, so one index serves both lists.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(*expected[i].booking_text);
      const core::Booking& got = sheet.table[i];
      EXPECT_EQ(got.time1, expected[i].time1);
      EXPECT_EQ(got.time2, expected[i].time2);
      EXPECT_EQ(got.month, expected[i].month);
      EXPECT_EQ(got.act, expected[i].act);
      EXPECT_EQ(got.text, expected[i].booking_text);
      EXPECT_EQ(got.val, expected[i].booking_value);
      EXPECT_EQ(got.cat, expected[i].category);
    }
  }
}

// In the rows checked here the second amount is half the first: 2500 and 1250, -800 and -400, 1610
// and 805.
TEST_F(WorkbookTest, SummarySheetsHoldSignedSumsWithTheBalanceRowLast) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  const DataExport data_export = export_workbooks({"Giro"});
  const importer::XlsxReader reader(data_export.workbook_file("Giro"));

  const Rows categories = reader.read_sheet("Aufstellung Kategorien");
  // The header, five categories and the balance row.
  ASSERT_EQ(categories.size(), 7u);
  EXPECT_THAT(categories[1], ElementsAre(text("Einkommen"), text("Gehalt"), Cell(2500.0), Cell(1250.0)));
  EXPECT_THAT(categories[3],
              ElementsAre(text("Wohnen & gr.\nAnschaffungen"), text("Miete"), Cell(-800.0), Cell(-400.0)));
  // A category whose sum is zero still gets its row.
  EXPECT_THAT(categories[5], ElementsAre(text("Sonstiges"), text("Erstattung"), Cell(0.0), Cell(0.0)));
  // The balance label fills both text columns of this sheet, but the single one of the main
  // category sheet.
  EXPECT_THAT(categories[6], ElementsAre(text("Gesamtsaldo\nder Periode"), text("Gesamtsaldo\nder Periode"),
                                         Cell(1610.0), Cell(805.0)));

  const Rows main_categories = reader.read_sheet("Aufstellung Hauptkategorien");
  ASSERT_EQ(main_categories.size(), 6u);
  EXPECT_THAT(main_categories[1], ElementsAre(text("Einkommen"), Cell(2530.0), Cell(1265.0)));
  // Both summaries cover the same bookings, so their balance rows must agree.
  EXPECT_THAT(main_categories[5], ElementsAre(text("Gesamtsaldo\nder Periode"), Cell(1610.0), Cell(805.0)));
}

TEST_F(WorkbookTest, RoundiesMonthSheetListsEachMonthBesideItsOwnSumLargestFirst) {
  add_one_of_each_kind();
  const DataExport data_export = export_workbooks({"Sparcents"});
  const importer::XlsxReader reader(data_export.workbook_file("Sparcents"));
  const Rows months = reader.read_sheet("Monatliche Sparcents");
  // Matching the whole sheet also proves that no balance row follows the months.
  EXPECT_THAT(months, ElementsAre(ElementsAre(text("Monat"), text("Sparcents")),
                                  ElementsAre(date(2024y / February / 1d), Cell(0.8)),
                                  ElementsAre(date(2024y / March / 1d), Cell(0.5)),
                                  ElementsAre(date(2024y / January / 1d), Cell(0.25))));
  const Rows basis = reader.read_sheet("Aufbereitete Daten");
  ASSERT_EQ(basis.size(), 4u);
  // The March booking, stored last, comes first: this sheet lists the newest booking at the top.
  EXPECT_THAT(basis[1], ElementsAre(date(2024y / March / 2d), date(2024y / March / 2d), date(2024y / March / 1d),
                                    text("Lastschrift"), text("c"), Cell(-3.5), text("X"), text("Y"), Cell(0.5),
                                    text("Kreditkarte")));
}

TEST_F(WorkbookTest, CellsLookAsTheLocaleWants) {
  add_one_of_each_kind();
  struct Case {
    const char* locale;
    const char* date_format;
    const char* currency_format;
  };
  // The part of a currency format after the semicolon applies to negative amounts, here shown in
  // red.
  const Case cases[] = {
      {GERMAN, "dd.mm.yyyy", "_-* #,##0.00_-€;[Red]-* #,##0.00_-€"},
      {AMERICAN, "mm/dd/yyyy", "_-* $#,##0.00_-;[Red]-* $#,##0.00_-"},
      {BRITISH, "dd/mm/yy", "_-* £#,##0.00_-;[Red]-* £#,##0.00_-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // Data words follow the language: the cash book is stored under the German name here.
    const DataExport data_export = export_workbooks({"Giro", "Haushaltsbuch"}, c.locale);
    // The styles are read at construction, so a new look is built after the export of each pass.
    const test::WorkbookLook giro(data_export.workbook_file("Giro"));
    // Positions of the sheets in the giro workbook, in the order that the sheet name test expects.
    constexpr int RAW = 0, BASIS = 1, MAIN = 2, CATS = 3;
    for (const int sheet : {RAW, BASIS, MAIN, CATS}) {
      SCOPED_TRACE(sheet);
      const test::CellLook header = giro.cell(sheet, "A1");
      EXPECT_TRUE(header.bold);
      EXPECT_EQ(header.horizontal, "center");
      EXPECT_EQ(header.vertical, "top");
      EXPECT_TRUE(header.thin_border);
    }
    EXPECT_EQ(giro.cell(RAW, "A2").number_format, c.date_format);
    EXPECT_EQ(giro.cell(BASIS, "A2").number_format, c.date_format);
    EXPECT_EQ(giro.cell(BASIS, "B2").number_format, c.date_format);
    // The month format is the same for all three locales, unlike the day format.
    EXPECT_EQ(giro.cell(BASIS, "C2").number_format, "mmm yyyy");
    EXPECT_EQ(giro.cell(BASIS, "F2").number_format, c.currency_format);
    EXPECT_FALSE(giro.cell(BASIS, "F2").bold);
    EXPECT_EQ(giro.cell(MAIN, "B2").number_format, c.currency_format);
    // Row 7 is the balance row, after the header and five categories; column D is its second
    // amount.
    EXPECT_EQ(giro.cell(CATS, "D7").number_format, c.currency_format);

    const test::WorkbookLook cashbook(data_export.workbook_file("Haushaltsbuch"));
    EXPECT_EQ(cashbook.cell(0, "C2").number_format, "mmm yyyy");
    EXPECT_EQ(cashbook.cell(2, "C3").number_format, c.currency_format);
  }
}

TEST_F(WorkbookTest, ColumnWidthsByProcessType) {
  add_one_of_each_kind();
  const DataExport data_export = export_workbooks({"Giro", "Urlaube", "Haushaltsbuch", "Sparcents"});
  struct Case {
    const char* dataset;
    int sheet;
    int column;
    // No value means that the sheet must not set a width for this column.
    std::optional<double> width;
  };
  // Sheets and columns count from 0, so {"Giro", 1, 5, 10} is column F of the second sheet, which
  // holds the amounts.
  const Case cases[] = {
      {"Giro", 1, 0, 11},     {"Giro", 1, 1, 11},     {"Giro", 1, 2, std::nullopt}, {"Giro", 1, 5, 10},
      {"Giro", 1, 8, std::nullopt},                   {"Giro", 2, 1, 10},           {"Giro", 2, 2, 10},
      {"Giro", 3, 1, std::nullopt},                   {"Giro", 3, 2, 10},           {"Giro", 3, 3, 10},
      {"Urlaube", 0, 5, 10},  {"Urlaube", 1, 1, 10},  {"Urlaube", 1, 2, 10},
      {"Haushaltsbuch", 0, 5, 10}, {"Haushaltsbuch", 1, 1, 10}, {"Haushaltsbuch", 1, 2, 10},
      {"Haushaltsbuch", 2, 1, 10}, {"Haushaltsbuch", 2, 2, 10},
      {"Sparcents", 0, 5, 10}, {"Sparcents", 0, 8, 8}, {"Sparcents", 1, 1, 8},
      {"Sparcents", 2, 1, 10}, {"Sparcents", 2, 2, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dataset) + " sheet " + std::to_string(c.sheet) + " column " + std::to_string(c.column));
    const test::WorkbookLook look(data_export.workbook_file(c.dataset));
    const auto width = look.column_width(c.sheet, c.column);
    // Must be an assertion: the width is dereferenced below whenever the case expects one.
    ASSERT_EQ(width.has_value(), c.width.has_value());
    if (c.width) {
      EXPECT_NEAR(*width, *c.width, 1e-9);
    }
  }
}

// Searches the raw XML of the worksheet parts, since a value read from a cell would not show
// whether a formula stands behind it.
TEST_F(WorkbookTest, WorkbooksHoldValuesNeverFormulas) {
  add_one_of_each_kind();
  const DataExport data_export = export_workbooks({"Giro", "Urlaube", "Haushaltsbuch", "Sparcents"});
  for (const char* dataset : {"Giro", "Urlaube", "Haushaltsbuch", "Sparcents"}) {
    SCOPED_TRACE(dataset);
    const auto file = data_export.workbook_file(dataset);
    for (const auto& part : test::zip_part_names(file)) {
      if (part.starts_with("xl/worksheets/")) {
        EXPECT_EQ(test::zip_part(file, part).find("<f>"), std::string::npos) << part;
      }
    }
  }
}

TEST_F(WorkbookTest, SecondExportInTheSameMonthReplacesTheWorkbook) {
  add_dataset("Giro", "Girokonto", "session", giro_rows());
  // The path is copied out, as the export object it comes from is gone after this statement.
  const auto file = export_workbooks({"Giro"}).workbook_file("Giro");
  // Renaming the account between the exports makes cell I2 tell which of them the file holds.
  storage::change_account_names(conn, "single_file", "Gemeinschaftskonto", "Giro");
  EXPECT_EQ(export_workbooks({"Giro"}).workbook_file("Giro"), file);
  const importer::XlsxReader reader(file);
  EXPECT_EQ(reader.read_sheet("Aufbereitete Daten")[1][8], text("Gemeinschaftskonto"));
}

// The data worker runs under the user's locale, which writes decimal commas through the C library.
TEST_F(WorkbookTest, NumbersStayMachineReadableUnderAGermanProcessLocale) {
  // Resets the locale on every way out, including a failed assertion, because later tests run in
  // the same process.
  struct RestoreLocale {
    ~RestoreLocale() { std::setlocale(LC_ALL, "C"); }
  } restore;
  // A machine without the German locale fails this test instead of skipping it.
  ASSERT_FALSE(core::set_process_locale(GERMAN).fell_back);
  // The amount has a fraction so that a decimal comma would show up in the file.
  add_dataset("Giro", "Girokonto", "session", {account_row(2024y / January / 5d, -12.25, "Miete", "Wohnen", "Miete")});
  const DataExport data_export = export_workbooks({"Giro"});

  const importer::XlsxReader reader(data_export.workbook_file("Giro"));
  EXPECT_EQ(reader.read_sheet("Aufbereitete Daten")[1][5], Cell(-12.25));
  const test::WorkbookLook look(data_export.workbook_file("Giro"));
  // With a comma the stored width would be parsed as 10 and reported as 9.2890625, outside the
  // tolerance. Without a raw table, sheet 0 is the prepared data.
  EXPECT_NEAR(look.column_width(0, 5).value_or(0), 10, 1e-9);
}

// NaN and infinity have no representation as a number cell, so both are tried: one in a booking,
// one in a summary row.
TEST_F(WorkbookTest, AmountsThatAreNotFiniteLeaveTheirCellsEmpty) {
  ExportEntry entry;
  entry.name = "Giro";
  entry.process_type = "session";
  core::Booking booking;
  booking.time1 = 2024y / January / 5d;
  booking.text = "kaputt";
  booking.val = std::numeric_limits<double>::quiet_NaN();
  entry.basis = {booking};
  // One category row with an infinite sum; the main category table stays empty.
  CategoryTables tables{{{std::nullopt, "Saldo", std::numeric_limits<double>::infinity(), 0}}, SummaryTable{}};
  const auto file = dir.path() / "nan.xlsx";
  WorkbookWriter(texts(), {"dd.mm.yyyy", "mmm yyyy", "#,##0.00"}).write(file, entry, {}, tables);

  const importer::XlsxReader reader(file);
  const Rows basis = reader.read_sheet("Aufbereitete Daten");
  // The booking keeps its row and its other cells; only the amount is left out.
  ASSERT_EQ(basis.size(), 2u);
  EXPECT_EQ(basis[1][0], date(2024y / January / 5d));
  EXPECT_EQ(basis[1][5], MISSING);
  EXPECT_EQ(reader.read_sheet("Aufstellung Kategorien")[1][2], MISSING);
}

}  // namespace
}  // namespace zuna::exporter::testing
