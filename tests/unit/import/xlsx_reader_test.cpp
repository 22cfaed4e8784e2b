/*
 * Checks how Excel workbooks become typed cells, first through the two date helpers and then
 * through XlsxReader itself. The reader is fed from three sources: stored fixture files, workbooks
 * written on the spot with libxlsxwriter, and archives put together part by part with libzip. The
 * reading tests open a file, read a sheet by name and compare the whole table, so a lost blank or
 * a shifted column shows up as a difference. The refusal tests expect an XlsxError instead and
 * look for fragments of its message.
 */
#include "import/xlsx_reader.hpp"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/xlsx_dates.hpp"
#include "support/cell_printing.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

using namespace std::chrono;
using core::Cell;
using Rows = std::vector<std::vector<Cell>>;

// Gaps inside a row, blank rows and padding up to the widest row are all expected as this value,
// which is distinct from an empty text.
const Cell MISSING{core::Missing{}};
Cell text(const char* value) { return Cell(std::string(value)); }
// Number cells are expected as real even when they hold a whole number: the 3 written with
// worksheet_write_number comes back as real(3).
Cell real(double value) { return Cell(value); }
// A boolean cell is expected as an integer, so the TRUE written by write_export_like_workbook
// comes back as integer(1).
Cell integer(std::int64_t value) { return Cell(value); }
// The day counts as midnight and the time of day is added to it, without any time zone. Plain
// dates and months leave the second argument out and so stay at midnight.
Cell at(year_month_day day, seconds time_of_day = seconds(0)) { return Cell(sys_seconds(sys_days(day)) + time_of_day); }

std::filesystem::path fixture(const char* name) {
  // The macro has to expand to a string literal, since the subfolder is joined to it by literal
  // concatenation at compile time.
  return std::filesystem::path(ZUNA_TEST_FIXTURES_DIR "/import/xlsx") / name;
}

TEST(XlsxDates, NumberFormatCodesShowDatesOnlyWithDateOrTimeLetters) {
  struct Case {
    const char* code;
    bool shows_date;
  };
  // The first group holds letters that must not count: the d in [Red], the escaped letters in
  // \d\a\y, the quoted Tag and the E of an exponent. The second group holds what must count,
  // including elapsed times in brackets such as [h] and [SS], capitals, and the era and Buddhist
  // year letters. Brackets therefore cannot simply be dropped: [Red] and [mm] need different
  // answers.
  const Case cases[] = {
      {"General", false},
      {"0.00", false},
      {"#,##0 €", false},
      {"\"€\" #,##0.00;[Red]-\"€\" #,##0.00", false},
      {"_-* #,##0.00\\ \"€\"_-;\\-* #,##0.00\\ \"€\"_-;_-* \"-\"??\\ \"€\"_-;_-@_-", false},
      {"#,##0.00\" €\";[RED]\\-#,##0.00\" €\"", false},
      {"[$€-407] #,##0.00", false},
      {"0.00E+00", false},
      {"##0.0e-0", false},
      {"@", false},
      {"0%", false},
      {"\"Tag\" 0", false},
      {"\\d\\a\\y 0", false},
      {"[Blue][>100]0", false},
      {"", false},
      {"dd.mm.yyyy", true},
      {"DD.MM.YYYY", true},
      {"mmm yyyy", true},
      {"[$-407]mmm\\ yy;@", true},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
      {"hh:mm", true},
      {"mm:ss.0", true},
      {"[h]:mm:ss", true},
      {"[mm]", true},
      {"[SS]", true},
      {"h:mm AM/PM", true},
      {"\"Jahr\" yyyy", true},
      {"ge.m.d", true},
      {"bbbb/mm", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(is_date_format_code(c.code), c.shows_date);
  }
  // Custom number formats start at id 164, so this loop covers the whole range below them.
  // Checking each id both ways also catches a range that is one too wide, for example 23 or 48
  // taken for a date.
  for (int id = 0; id < 164; ++id) {
    SCOPED_TRACE(id);
    const bool builtin_date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
                              (id >= 50 && id <= 58);
    EXPECT_EQ(is_date_format_id(id), builtin_date);
  }
}

// Excel's 1900 system counts a 29 February 1900 that never existed, as serial 60. Up to 60 the
// days therefore count from 31 December 1899, and from 61 on from 30 December 1899, which is why
// 60 and 61 both give 1 March.
TEST(XlsxDates, SerialNumbersCountFromTheWorkbooksDateSystem) {
  struct Case {
    double serial;
    DateSystem system;
    // Empty when the serial lies outside the calendar: below zero, or past 2958465, which is 31
    // December 9999.
    std::optional<sys_seconds> time;
  };
  const auto day = [](year_month_day d, seconds s = seconds(0)) { return sys_seconds(sys_days(d)) + s; };
  // Fractions are rounded to whole seconds. 45306.99999999 lies less than a thousandth of a second
  // before midnight and must become 16 January, not 23:59:59 on the 15th. The two systems lie 1462
  // days apart, so 45292 in the 1900 system and 43830 in the 1904 system are the same 1 January
  // 2024.
  const Case cases[] = {
      {1, DateSystem::Excel1900, day(1900y / January / 1)},
      {59, DateSystem::Excel1900, day(1900y / February / 28)},
      {59.5, DateSystem::Excel1900, day(1900y / February / 28, hours(12))},
      {60, DateSystem::Excel1900, day(1900y / March / 1)},
      {61, DateSystem::Excel1900, day(1900y / March / 1)},
      {62, DateSystem::Excel1900, day(1900y / March / 2)},
      {45292, DateSystem::Excel1900, day(2024y / January / 1)},
      {45351.5729166667, DateSystem::Excel1900, day(2024y / February / 29, hours(13) + minutes(45))},
      {45306.99999999, DateSystem::Excel1900, day(2024y / January / 16)},
      {0.25, DateSystem::Excel1900, day(1899y / December / 31, hours(6))},
      {2958465, DateSystem::Excel1900, day(9999y / December / 31)},
      {0, DateSystem::Excel1904, day(1904y / January / 1)},
      {60, DateSystem::Excel1904, day(1904y / March / 1)},
      {43830, DateSystem::Excel1904, day(2024y / January / 1)},
      {43830.75, DateSystem::Excel1904, day(2024y / January / 1, hours(18))},
      {-1, DateSystem::Excel1900, std::nullopt},
      {2958466, DateSystem::Excel1900, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.serial << (c.system == DateSystem::Excel1904 ? " (1904)" : " (1900)"));
    EXPECT_EQ(serial_to_time(c.serial, c.system), c.time);
  }
}

TEST(XlsxReader, ReadsLibreOfficeCashBook) {
  const XlsxReader reader(fixture("libreoffice_cashbook.xlsx"));
  EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"Haushaltsbuch", "Leer"}));
  // The blank row in the middle stays as eight missing cells, so later rows keep their position.
  // Spaces around a text (" Kasse ") and line breaks within it are kept as well.
  const Rows expected = {
      {text("Datum"), text("Beschreibung"), text("Betrag"), text("Kategorie"), text("Konto"), text("Bargeldkategorie"),
       text("Monat"), text("Notiz")},
      {at(2024y / January / 2), text("Bäckerei Müller"), real(3.8), text("Lebensmittel"), text("Girokonto"),
       text("Essen"), at(2024y / January / 1), MISSING},
      {at(2024y / January / 15, hours(15) + minutes(30)), text("Geschenk für\nOma"), real(25), MISSING,
       text("Girokonto"), text(" Kasse "), at(2024y / January / 1), text("ab")},
      {MISSING, MISSING, MISSING, MISSING, MISSING, MISSING, MISSING, MISSING},
      {at(2024y / February / 15), text("Straßenbahn – Tageskarte"), real(8.6), text("Verkehr"), text("Girokonto"),
       text("Fahrt"), at(2024y / February / 1), integer(1)},
  };
  EXPECT_EQ(reader.read_sheet("Haushaltsbuch"), expected);
  // A sheet without content gives no rows at all, rather than one row of missing cells.
  EXPECT_EQ(reader.read_sheet("Leer"), Rows{});
}

TEST(XlsxReader, PlacesExcelCellsByTheirReferencesAndCountsOnWithout) {
  const XlsxReader reader(fixture("excel_sparse.xlsx"));
  EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"Übersicht", "Aufbereitete Daten"}));
  // Every row is filled up to the width of the widest one, here five columns, and rows absent
  // between two others appear as missing cells. The text with _x0041_ must keep these characters
  // and not turn them into an A.
  const Rows expected = {
      {text("Buchungstag"), text("Wertstellung"), text("Umsatzbetrag"), MISSING, text("Kategorie ")},
      {MISSING, MISSING, MISSING, MISSING, MISSING},
      {at(2024y / January / 15), MISSING, real(-1234.56), MISSING, text("Miete\nJanuar")},
      {MISSING, at(2024y / January / 15, hours(12)), real(99.5), at(2024y / January / 1), text("Café\tBar a_x0041_b")},
      {text("Größe"), real(42), MISSING, MISSING, real(7)},
      {text("inline"), text("rich inline"), MISSING, MISSING, MISSING},
      {MISSING, MISSING, MISSING, MISSING, MISSING},
      {integer(0), MISSING, MISSING, MISSING, text("Buchungstagx")},
  };
  // The second sheet is read before the first: one reader serves several sheets, by name and in
  // whatever order they are asked for.
  EXPECT_EQ(reader.read_sheet("Aufbereitete Daten"), expected);
  EXPECT_EQ(reader.read_sheet("Übersicht"), (Rows{{text("Summe"), real(-1234.56)}}));
}

TEST(XlsxReader, ReadsThe1904DateSystemAndAbsolutePartNames) {
  const XlsxReader reader(fixture("date1904_absolute_targets.xlsx"));
  // In the 1904 system the first day has serial 0, so a zero in a date cell is a real date here, 1
  // January 1904.
  const Rows expected = {{text("Datum")},
                         {at(1904y / January / 1)},
                         {at(2024y / January / 1)},
                         {at(2024y / January / 1, hours(18))}};
  EXPECT_EQ(reader.read_sheet("Mac"), expected);
}

// Frees the workbook when a failed assertion leaves the writing function early. On the normal path
// workbook_close frees it, so the pointer must be released first.
struct WorkbookFreer {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFreer>;

// As our export writes it: dates, amounts and months with number formats, texts with umlauts and
// line breaks, a blank row in the middle.
void write_export_like_workbook(const std::filesystem::path& file, bool constant_memory) {
  lxw_workbook_options options{};
  // With constant memory libxlsxwriter flushes each row as soon as a later one begins and stores
  // texts in the cells instead of the shared string table. The writes below must therefore go row
  // by row from top to bottom; a write to an earlier row would be lost.
  options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
  WorkbookPtr workbook(workbook_new_opt(file.c_str(), &options));
  // A fatal assertion returns from this function only and needs a void return type, which is why
  // the workbook is written to a given path instead of being returned.
  ASSERT_TRUE(workbook);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Aufbereitete Daten");
  workbook_add_worksheet(workbook.get(), "Zweites Blatt");
  lxw_format* date = workbook_add_format(workbook.get());
  format_set_num_format(date, "dd.mm.yyyy");
  lxw_format* currency = workbook_add_format(workbook.get());
  format_set_num_format(currency, "#,##0.00 \"€\"");
  lxw_format* month = workbook_add_format(workbook.get());
  format_set_num_format(month, "mmm yyyy");
  lxw_format* bold = workbook_add_format(workbook.get());
  format_set_bold(bold);

  const char* headers[] = {"Buchungstag", "Umsatzbetrag", "Monat", "Buchungsinformationen", "Anzahl"};
  // The bound must match the number of headers.
  for (lxw_col_t col = 0; col < 5; ++col) worksheet_write_string(sheet, 0, col, headers[col], nullptr);
  lxw_datetime day1 = {2024, 1, 31, 0, 0, 0};
  lxw_datetime month1 = {2024, 1, 1, 0, 0, 0};
  worksheet_write_datetime(sheet, 1, 0, &day1, date);
  worksheet_write_number(sheet, 1, 1, -12.34, currency);
  worksheet_write_datetime(sheet, 1, 2, &month1, month);
  worksheet_write_string(sheet, 1, 3, "Bäckerei Öztürk\nBrötchen", nullptr);
  worksheet_write_number(sheet, 1, 4, 3, nullptr);
  // The time of day is stored although the format dd.mm.yyyy hides it. The reader is expected to
  // return 13:45:30 all the same, because it reads the serial and not the displayed text.
  lxw_datetime day2 = {2024, 2, 29, 13, 45, 30};
  lxw_datetime month2 = {2024, 2, 1, 0, 0, 0};
  // Row index 2 is skipped on purpose, which makes the blank row of the expected table.
  worksheet_write_datetime(sheet, 3, 0, &day2, date);
  worksheet_write_number(sheet, 3, 1, 1234567.891, currency);
  worksheet_write_datetime(sheet, 3, 2, &month2, month);
  worksheet_write_string(sheet, 3, 3, "Straße – Überweisung", nullptr);
  worksheet_write_boolean(sheet, 3, 4, 1, nullptr);
  lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("Gehalt ")};
  lxw_rich_string_tuple strong = {bold, const_cast<char*>("März")};
  // The library finds the end of the fragments by the closing null pointer. The reader has to join
  // them into one text, "Gehalt März", and drop the bold.
  lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
  worksheet_write_rich_string(sheet, 4, 3, rich, nullptr);
  // The last argument is the stored result. The reader is expected to return this "AB" and not the
  // formula.
  worksheet_write_formula_str(sheet, 4, 4, "=\"A\"&\"B\"", nullptr, "AB");
  // workbook_close writes the file and frees the workbook even when it fails, so ownership is
  // given up in the same call; otherwise the deleter would free it a second time.
  ASSERT_EQ(workbook_close(workbook.release()), LXW_NO_ERROR);
}

TEST(XlsxReader, ReadsLibxlsxwriterWorkbooksWithSharedOrInlineStrings) {
  const Rows expected = {
      {text("Buchungstag"), text("Umsatzbetrag"), text("Monat"), text("Buchungsinformationen"), text("Anzahl")},
      {at(2024y / January / 31), real(-12.34), at(2024y / January / 1), text("Bäckerei Öztürk\nBrötchen"), real(3)},
      {MISSING, MISSING, MISSING, MISSING, MISSING},
      {at(2024y / February / 29, hours(13) + minutes(45) + seconds(30)), real(1234567.891), at(2024y / February / 1),
       text("Straße – Überweisung"), integer(1)},
      {MISSING, MISSING, MISSING, text("Gehalt März"), text("AB")},
  };
  // Both ways of storing texts must lead to the same table, so the expectation is shared by the
  // two passes.
  for (const bool constant_memory : {false, true}) {
    SCOPED_TRACE(constant_memory ? "inline strings" : "shared strings");
    test::TempDir dir;
    const auto file = dir.path() / "Auswertung.xlsx";
    write_export_like_workbook(file, constant_memory);
    const XlsxReader reader(file);
    EXPECT_EQ(reader.sheet_names(), (std::vector<std::string>{"Aufbereitete Daten", "Zweites Blatt"}));
    EXPECT_EQ(reader.read_sheet("Aufbereitete Daten"), expected);
    EXPECT_EQ(reader.read_sheet("Zweites Blatt"), Rows{});
  }
}

TEST(XlsxReader, RefusesUnreadableWorkbooksNamingTheFile) {
  test::TempDir dir;
  const auto write_file = [&](const char* name, const std::string& bytes) {
    const auto file = dir.path() / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is handed out. Binary mode keeps line ends as given.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  };
  struct Case {
    const char* what;
    std::filesystem::path file;
    std::uint64_t max_part_size;
    // Without a sheet name only the constructor runs, so these files have to be refused on
    // opening. With a name the error may also come from read_sheet.
    std::optional<std::string> sheet;
    std::vector<std::string> message_parts;
  };
  const auto limit = XlsxReader::DEFAULT_MAX_PART_SIZE;
  const Case cases[] = {
      {"a CSV file renamed", write_file("Umsätze.xlsx", "Buchungstag;Betrag\n01.02.2024;-3,50\n"), limit, {},
       {"not a zip archive"}},
      {"an empty file", write_file("leer.xlsx", ""), limit, {}, {"empty file"}},
      {"no file", dir.path() / "fehlt.xlsx", limit, {}, {"cannot be opened"}},
      {"a zip without workbook", fixture("no_workbook_part.xlsx"), limit, {}, {"no part xl/workbook.xml"}},
      {"a missing sheet", fixture("libreoffice_cashbook.xlsx"), limit, "Processed Data",
       {"no sheet named \"Processed Data\""}},
      {"malformed XML", fixture("malformed_sheet.xlsx"), limit, "Daten",
       {"malformed XML in part xl/worksheets/sheet1.xml", "line 2"}},
      {"a DOCTYPE", fixture("doctype_sheet.xlsx"), limit, "Daten", {"xl/worksheets/sheet1.xml", "DOCTYPE"}},
      {"a part declared larger than the limit", fixture("libreoffice_cashbook.xlsx"), 1000, {},
       {"inflates to more than 1000 bytes"}},
      {"a part inflating beyond its declared size and the limit", fixture("understated_part_size.xlsx"), 1'000'000,
       "Daten", {"part xl/worksheets/sheet1.xml inflates to more than 1000000 bytes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const XlsxReader reader(c.file, c.max_part_size);
      if (c.sheet) reader.read_sheet(*c.sheet);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no XlsxError";
    } catch (const XlsxError& error) {
      const std::string message = error.what();
      // Each message has to name the file, whichever step refused it.
      EXPECT_NE(message.find(c.file.string()), std::string::npos) << message;
      for (const auto& part : c.message_parts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
  // Without the low limit the understated part is read, an empty sheet of blanks.
  EXPECT_EQ(XlsxReader(fixture("understated_part_size.xlsx")).read_sheet("Daten"), Rows{});
}


// A workbook of one sheet "Daten" whose sheet data and shared strings are given as XML, for
// shapes no writer makes.
void write_crafted_workbook(const std::filesystem::path& file, const std::string& sheet_data,
                            const std::string& shared_strings) {
  const std::string relationships_namespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The sheet is found through rId1, whose target is relative to xl/; the shared strings have only
  // their relationship type to be found by. There is no content types part, so the reader must
  // manage with the relationships alone.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"" + relationships_namespace + "\"><sheets><sheet name=\"Daten\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationships_namespace +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + relationships_namespace +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet_data + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", "<sst>" + shared_strings + "</sst>"},
  };
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  // Bound by reference on purpose: libzip keeps pointers into these strings until zip_close, and a
  // copy made per pass would be gone by then.
  for (const auto& [name, xml] : parts) {
    // The final 0 leaves ownership of the buffer with the caller; libzip neither copies nor frees
    // it.
    zip_source_t* source = zip_source_buffer(archive, xml.data(), xml.size(), 0);
    ASSERT_NE(source, nullptr);
    // The result is the index of the new entry, so 0 is a success. From here on the archive owns
    // the source.
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);  // reads the buffers, which live until here
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The limits hold while the rows arrive, whether or not rows and cells carry their numbers, so a
// small file cannot make the reader hold a huge table before it is refused.
TEST(XlsxReader, RefusesSheetsBeyondItsLimitsAsTheirRowsArrive) {
  // One MiB of text, so 65 of them make 65 MiB in both cases that use it.
  const std::string long_text(1 << 20, 'x');
  struct Case {
    const char* what;
    std::string sheet_data;
    std::string shared_strings;
    const char* message_part;
  };
  // An unnumbered row counts on from the one before: after row 1048576 it would be row 1048577. In
  // the third case the width of three columns from C1 is applied to 900000 rows, which makes
  // 2700000 cells although only two hold a value. In the fourth, the shared text is stored once
  // but counted for each of the 65 cells that use it.
  const Case cases[] = {
      {"a numbered last row followed by a row without number",
       "<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>", "", "more than 1048576 rows"},
      {"rows without numbers past the last row", repeated("<row/>", 1'048'576) + "<row><c><v>1</v></c></row>", "",
       "more than 1048576 rows"},
      {"a value at a remote cell padding the table out", "<row><c r=\"C1\"><v>1</v></c></row><row r=\"900000\"><c><v>2</v></c></row>",
       "", "more than 2097152 cells"},
      {"one long shared string in many cells", repeated("<row><c t=\"s\"><v>0</v></c></row>", 65),
       "<si><t>" + long_text + "</t></si>", "MiB of text"},
      {"shared strings beyond their limit", "", repeated("<si><t>" + long_text + "</t></si>", 65), "shared strings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto file = dir.path() / "crafted.xlsx";
    write_crafted_workbook(file, c.sheet_data, c.shared_strings);
    try {
      XlsxReader(file).read_sheet("Daten");
      ADD_FAILURE() << "read without refusal";
    } catch (const XlsxError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
  }
  // Within the limits the same shapes read.
  test::TempDir dir;
  const auto file = dir.path() / "fits.xlsx";
  // The unnumbered row lands on 1048576, the last one allowed. With a single column the padded
  // table has 1048576 cells, half the cell limit.
  write_crafted_workbook(file, "<row r=\"1048575\"><c><v>1</v></c></row><row><c t=\"s\"><v>0</v></c></row>",
                         "<si><t>am Ende</t></si>");
  const auto rows = XlsxReader(file).read_sheet("Daten");
  // Fatal, because the lines below index up to the last row. Row n of the sheet sits at index n -
  // 1.
  ASSERT_EQ(rows.size(), 1'048'576u);
  EXPECT_EQ(rows[1'048'574], (std::vector<Cell>{real(1)}));
  EXPECT_EQ(rows[1'048'575], (std::vector<Cell>{text("am Ende")}));
}

}  // namespace
}  // namespace zuna::importer
