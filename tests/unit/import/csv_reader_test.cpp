/*
 * Checks the CSV reader by comparing the column names and cells it returns with tables written out
 * by hand. Most tests loop over a list of cases, and SCOPED_TRACE tells which case a failure
 * belongs to. Input reaches the reader as bytes through read, as fixture files through read_csv,
 * or as files written into a temporary directory first. Expected failures run through
 * parse_error_of, which hands back the caught ParseError so that its file, line, column or message
 * can be checked. The tests share only constants and small helpers and set up their own options,
 * so they can run in any order.
 */
#include "import/csv_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "import/parse_error.hpp"
#include "support/temp_dir.hpp"
#include "support/cell_printing.hpp"

namespace zuna::importer {
namespace {

using core::Cell;
using Rows = std::vector<std::vector<Cell>>;
using Columns = std::vector<std::string>;

// Expected for an empty field, whether it is written as nothing or as a pair of quotes, and also
// with number recognition switched off.
const Cell MISSING{core::Missing{}};
// The pointer is read up to its first NUL, so a text holding a NUL, or one already in a
// std::string, has to be built with Cell directly.
Cell text(const char* value) { return Cell(std::string(value)); }
// The parameter type decides the kind of cell: a literal 5 becomes a 64-bit integer here and a
// double in real. Expected rows must pick the right one, because the tests tell whole-number
// columns from real ones.
Cell integer(std::int64_t value) { return Cell(value); }
Cell real(double value) { return Cell(value); }

constexpr const char* NAME = "statement.csv";

// Taking a string_view keeps the length of a std::string argument, so bytes after an embedded NUL
// still reach the reader. A plain literal ends at its first NUL. The default options recognise
// numbers, so a field such as 1 is expected as an integer unless texts_only is passed.
core::RawTable read(std::string_view bytes, const CsvOptions& options = {}) {
  return read_csv_bytes(bytes, options, NAME);
}

// The directory macro is joined to the literal beside it by the preprocessor's string
// concatenation, so the build must define it as a quoted string.
std::filesystem::path fixture(const char* name) {
  return std::filesystem::path(ZUNA_TEST_FIXTURES_DIR "/import/csv") / name;
}

// For tests about quoting and line counting, where turning a column into numbers would only blur
// what is compared.
CsvOptions texts_only() {
  CsvOptions options;
  options.recognise_numbers = false;
  return options;
}

template <typename Read>
ParseError parse_error_of(Read&& read_table) {
  try {
    read_table();
  } catch (const ParseError& error) {
    return error;
  }
  ADD_FAILURE() << "no ParseError";
  return ParseError("", 0, "");
}

// A quote opens a quoted field only at the field's start: ab"c keeps its quote, while "ab"cd
// closes after ab and goes on as plain text, giving abcd. In """" the outer quotes delimit and the
// inner pair stands for one quote. Inside quotes CRLF becomes a line feed, but a lone carriage
// return stays.
TEST(CsvReader, QuotedFieldsHoldSeparatorsLineBreaksAndDoubledQuotes) {
  struct Case {
    const char* line;
    std::vector<Cell> row;
  };
  const Case cases[] = {
      {"x;y", {text("x"), text("y")}},
      {"\"x;1\";y", {text("x;1"), text("y")}},
      {"\"say \"\"hi\"\"\";y", {text("say \"hi\""), text("y")}},
      {"\"\"\"\";y", {text("\""), text("y")}},
      {"\"two\nlines\";y", {text("two\nlines"), text("y")}},
      {"\"two\r\nlines\";\"y\"\r\n", {text("two\nlines"), text("y")}},
      {"\"a\rb\";y", {text("a\rb"), text("y")}},
      {"\"\";y", {MISSING, text("y")}},
      {"x;\"\"", {text("x"), MISSING}},
      {"ab\"c;y", {text("ab\"c"), text("y")}},
      {"\"ab\"cd;y", {text("abcd"), text("y")}},
      {"\"end;\n\";\"\n\"", {text("end;\n"), text("\n")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // One case already ends in CRLF, so the added line feed leaves a blank line behind it, which
    // must not become a second row.
    const auto table = read("a;b\n" + std::string(c.line) + "\n", texts_only());
    EXPECT_EQ(table.columns, (Columns{"a", "b"}));
    EXPECT_EQ(table.rows, Rows{c.row});
  }
}

// The last line may end with LF, CRLF, nothing or a lone carriage return, and x must come out the
// same. The last file also shows that quotes do not keep a value from being recognised as a
// number.
TEST(CsvReader, BothLineEndsEndAFieldWithoutACarriageReturn) {
  const char* const files[] = {
      "a;b\n1;x\n",
      "a;b\r\n1;x\r\n",
      "a;b\r\n1;x",
      "a;b\r\n1;x\r",
      "\"a\";\"b\"\r\n\"1\";\"x\"\r\n",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const auto table = read(file);
    EXPECT_EQ(table.columns, (Columns{"a", "b"}));
    EXPECT_EQ(table.rows, (Rows{{integer(1), text("x")}}));
  }
}

TEST(CsvReader, HeaderNamesStayAsWrittenAndEmptyOnesAreNamedByPosition) {
  // Spaces around a name are kept, since callers match names exactly as written. Generated names
  // use the zero-based position: the closing separator opens a sixth, empty field, which becomes
  // Unnamed: 5. A quoted empty name is treated like an unquoted one.
  const auto table = read(" Buchungstag ;;\"\";Betrag (EUR);Mandatsreferenz ;\n");
  EXPECT_EQ(table.columns,
            (Columns{" Buchungstag ", "Unnamed: 1", "Unnamed: 2", "Betrag (EUR)", "Mandatsreferenz ", "Unnamed: 5"}));
  EXPECT_TRUE(table.rows.empty());
}

TEST(CsvReader, ShorterLinesGetMissingValues) {
  // The line ;; holds three empty fields and so is a row of missing values, whereas a line with
  // nothing on it is no row. Column b still becomes an integer column, because its missing values
  // have no say in the kind.
  const auto table = read("a;b;c\nx\nx;2\n;;\n");
  EXPECT_EQ(table.rows, (Rows{{text("x"), MISSING, MISSING}, {text("x"), integer(2), MISSING}, {MISSING, MISSING, MISSING}}));
}

TEST(CsvReader, LineWithMoreFieldsThanTheHeaderFailsNamingItsPhysicalLine) {
  struct Case {
    const char* file;
    std::size_t line;
    std::size_t column;
  };
  const Case cases[] = {
      {"a;b\n1;2;\n", 2, 3},
      {"a;b\n1;2\n1;2;3;4\n", 3, 3},
      {"a;b\n\"1\n2\n3\";x\n\nq;w;e\n", 6, 3},
      {"a;b\r\n\r\n\"x\r\ny\";z;\r\n", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto error = parse_error_of([&] { read(c.file); });
    EXPECT_EQ(error.file(), NAME);
    EXPECT_EQ(error.line(), c.line);
    EXPECT_EQ(error.column(), c.column);
    EXPECT_NE(std::string(error.what()).find("statement.csv, line " + std::to_string(c.line)), std::string::npos)
        << error.what();
  }
}

TEST(CsvReader, UnclosedQuoteFailsNamingTheLineWhereItsRecordStarts) {
  const auto error = parse_error_of([] { read("a;b\nx;y\n\"open;z\nmore\n"); });
  EXPECT_EQ(error.line(), 3u);
}

TEST(CsvReader, UnclosedQuoteReachingTheFooterFails) {
  CsvOptions options;
  options.footer_lines = 1;
  const auto error = parse_error_of([&] { read("a;b\n\"x;\nfooter\"\n", options); });
  EXPECT_EQ(error.line(), 2u);
}

TEST(CsvReader, LeadingFooterAndListedLinesAreCountedAsPhysicalLines) {
  struct Case {
    const char* name;
    const char* file;
    CsvOptions options;
  };
  // Skipped lines are dropped as raw lines before quotes mean anything, so an unpaired quote in
  // one of them does not run on into the header. Blank lines directly after them are passed over
  // in the search for the header.
  const auto leading = [](std::size_t count) {
    CsvOptions options = texts_only();
    options.skip_leading_lines = count;
    return options;
  };
  // Blank lines at the end count as footer lines, but the line break that ends the last line does
  // not begin another. With a count of 1, a file ending in foot and a line break loses foot, while
  // one ending in z;w and two line breaks loses only the blank line.
  const auto footer = [](std::size_t count) {
    CsvOptions options = texts_only();
    options.footer_lines = count;
    return options;
  };
  const auto listed = [](std::vector<std::size_t> numbers, std::size_t footer_count = 0) {
    CsvOptions options = texts_only();
    options.skip_line_numbers = std::move(numbers);
    options.footer_lines = footer_count;
    return options;
  };
  // The search for the marker starts after the skipped lines, and the header is the first line
  // that is not blank after the marker line. Without the skip, the case whose title line also
  // begins with the marker would take the wrong line as its header.
  const auto marker = [](std::size_t skipped) {
    CsvOptions options = texts_only();
    options.skip_leading_lines = skipped;
    options.header_marker = "gebuchte Umsätze;";
    return options;
  };
  // Each file must read as the header h1;h2 and the rows x;y and z;w.
  const Case cases[] = {
      {"no options", "h1;h2\nx;y\nz;w\n", texts_only()},
      {"skipped leading lines include blank ones", "title\n\nperiod\nh1;h2\nx;y\nz;w\n", leading(3)},
      {"a blank line after the skipped ones is not the header", "p1\np2\n\nh1;h2\nx;y\nz;w\n", leading(2)},
      {"a skipped line may hold a quote", "\"open\np\nh1;h2\nx;y\nz;w\n", leading(2)},
      {"blank lines between rows are no rows", "h1;h2\n\nx;y\n\r\n\nz;w\n\n", texts_only()},
      {"footer lines include a blank one", "h1;h2\nx;y\nz;w\n\nold;balance\n", footer(2)},
      {"a final line break starts no footer line", "h1;h2\nx;y\nz;w\nfoot\n", footer(1)},
      {"the last line needs no line break", "h1;h2\nx;y\nz;w\nfoot", footer(1)},
      {"a blank last line is a footer line", "h1;h2\nx;y\nz;w\n\n", footer(1)},
      {"footer lines ended by CRLF", "h1;h2\r\nx;y\r\nz;w\r\n\r\nfoot\r\n", footer(2)},
      {"a listed line below the header", "h1;h2\nunit;unit\nx;y\nz;w\nfoot\n", listed({1}, 1)},
      {"listed lines anywhere", "junk\nh1;h2\nx;y\nskip\nz;w\n", listed({3, 0})},
      {"listed line numbers count blank lines", "h1;h2\n\nskip\nx;y\nz;w\n", listed({2})},
      {"the header follows the marker line", "Konto\nmeta\ngebuchte Umsätze;\nh1;h2\nx;y\nz;w\n", marker(1)},
      {"the marker is not searched in skipped lines", "gebuchte Umsätze; title\nmeta\ngebuchte Umsätze;\nh1;h2\nx;y\nz;w\n",
       marker(1)},
      {"blank lines around the marker line count", "Konto\n\ngebuchte Umsätze;\n\nh1;h2\nx;y\nz;w\n", marker(1)},
      {"without skipped lines the first line is searched", "gebuchte Umsätze;\nh1;h2\nx;y\nz;w\n", marker(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto table = read(c.file, c.options);
    EXPECT_EQ(table.columns, (Columns{"h1", "h2"}));
    EXPECT_EQ(table.rows, (Rows{{text("x"), text("y")}, {text("z"), text("w")}}));
  }
}

TEST(CsvReader, ListedLineInsideAQuotedFieldBelongsToTheField) {
  CsvOptions options = texts_only();
  options.skip_line_numbers = {2};
  const auto table = read("h1;h2\n\"x\ny\";z\nw;v\n", options);
  EXPECT_EQ(table.rows, (Rows{{text("x\ny"), text("z")}, {text("w"), text("v")}}));
}

TEST(CsvReader, FileWithoutHeaderFails) {
  struct Case {
    const char* name;
    const char* file;
    CsvOptions options;
  };
  CsvOptions all_skipped;
  all_skipped.skip_leading_lines = 2;
  CsvOptions all_footer;
  all_footer.footer_lines = 2;
  CsvOptions marker;
  marker.header_marker = "gebuchte Umsätze;";
  CsvOptions marker_only_in_skipped = marker;
  marker_only_in_skipped.skip_leading_lines = 1;
  // The options equal those of marker; the case differs in its file, which ends straight after the
  // marker line.
  CsvOptions marker_as_last_line = marker;
  CsvOptions listed;
  listed.skip_line_numbers = {0, 1};
  const Case cases[] = {
      {"empty", "", {}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}},
      {"only blank lines", "\n\r\n\n", {}},
      {"every line skipped", "a;b\n1;2\n", all_skipped},
      {"blank lines after the skipped ones", "a;b\n1;2\n\n\n", all_skipped},
      {"every line a footer line", "a;b\n1;2\n", all_footer},
      {"every line listed", "a;b\n1;2\n", listed},
      {"no marker line", "a;b\n1;2\n", marker},
      {"marker only in a skipped line", "gebuchte Umsätze;\na;b\n1;2\n", marker_only_in_skipped},
      {"nothing after the marker line", "a;b\ngebuchte Umsätze;\n", marker_as_last_line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = parse_error_of([&] { read(c.file, c.options); });
    EXPECT_EQ(error.file(), NAME);
    EXPECT_EQ(error.line(), 0u);
  }
}

// Dots only group thousands: the first group has one to three digits, each later one exactly
// three, and a number is grouped throughout or not at all. So 1.234 is 1234, while 1234.567 and
// the date 28.06.2024 are no numbers. A comma needs digits on both sides, and a sign may stand
// only in front.
TEST(CsvReader, GermanNumbersAreRecognisedOnlyInTheirExactNotation) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1.234,56", 1234.56},
      {"-0,01", -0.01},
      {"+3", 3.0},
      {"-5", -5.0},
      {"1.234", 1234.0},
      {"12.345.678,9", 12345678.9},
      {"1234567", 1234567.0},
      {"1234,5", 1234.5},
      {"0,5", 0.5},
      {"007", 7.0},
      {"28.06.2024", std::nullopt},
      {"15.03.21", std::nullopt},
      {"1.23", std::nullopt},
      {"1.2345", std::nullopt},
      {"1234.567", std::nullopt},
      {"1.234.56", std::nullopt},
      {"1..234", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {",5", std::nullopt},
      {"5,", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1,234.5", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"--5", std::nullopt},
      {"5-", std::nullopt},
      {" 5", std::nullopt},
      {"1 234", std::nullopt},
      {"1e5", std::nullopt},
      {"12,50 €", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_german_number(c.text), c.value);
  }
}

// The kind is decided for a whole column. One value that is no number keeps every text as written,
// so 1.234 beside a date stays 1.234. One decimal part, even ,00, or one whole number beyond 64
// bits makes all values real. Missing values do not count.
TEST(CsvReader, ColumnOfGermanNumbersBecomesIntegersOrRealsAndAnyOtherValueKeepsItText) {
  struct Case {
    const char* name;
    std::vector<const char*> fields;
    std::vector<Cell> cells;
  };
  // Four hundred digits go past the largest double, about 1.8e308, so the column must stay text
  // instead of turning into infinity. The string is declared before the cases because one of them
  // keeps a pointer into it.
  const std::string many_nines(400, '9');
  const Case cases[] = {
      {"whole numbers", {"1.234", "-5", "+3", "\"7\""}, {integer(1234), integer(-5), integer(3), integer(7)}},
      {"one decimal part makes every value real", {"1.234", "1.234,56", "-0,01"}, {real(1234), real(1234.56), real(-0.01)}},
      {"a written decimal part makes a real", {"5,00", "3"}, {real(5), real(3)}},
      {"empty fields are missing", {"", "12.345.678,9", "\"\""}, {MISSING, real(12345678.9), MISSING}},
      {"the largest integer", {"9.223.372.036.854.775.807"}, {integer(std::numeric_limits<std::int64_t>::max())}},
      {"beyond the integers", {"9.223.372.036.854.775.808", "1"}, {real(9223372036854775808.0), real(1)}},
      {"a date", {"1.234", "28.06.2024"}, {text("1.234"), text("28.06.2024")}},
      {"a dotted decimal", {"4", "1.23"}, {text("4"), text("1.23")}},
      {"a word", {"-85,00", "n/a", ""}, {text("-85,00"), text("n/a"), MISSING}},
      {"an amount with its currency", {"-1.200,00 €", "5"}, {text("-1.200,00 €"), text("5")}},
      {"too many digits for a real", {many_nines.c_str(), "5"}, {Cell(many_nines), text("5")}},
      {"nothing but missing values", {"", ""}, {MISSING, MISSING}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tested field sits between two text columns, so an empty value does not make the line
    // blank, and the neighbours show that each column is converted on its own.
    std::string file = "key;value;other\n";
    Rows rows;
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      file += std::string("k;") + c.fields[i] + ";x\n";
      rows.push_back({text("k"), c.cells[i], text("x")});
    }
    EXPECT_EQ(read(file).rows, rows);
  }
}

TEST(CsvReader, NumberRecognitionSwitchedOffKeepsTexts) {
  const auto table = read("a;b\n1.234;-0,01\n5;\n", texts_only());
  EXPECT_EQ(table.rows, (Rows{{text("1.234"), text("-0,01")}, {text("5"), MISSING}}));
}

// The position is zero-based and counts unnamed columns. Names are generated before the column is
// removed, so dropping column 0 leaves Unnamed: 1 with its number. Dropping column 0 also empties
// the second row, which still stays in the table as missing values.
TEST(CsvReader, DroppedColumnIsRemovedByItsPositionInTheHeader) {
  struct Case {
    std::size_t dropped;
    Columns columns;
    Rows rows;
  };
  const Case cases[] = {
      {0, {"Unnamed: 1", "c", "Unnamed: 3"}, {{integer(2), text("x"), MISSING}, {MISSING, MISSING, MISSING}}},
      {1, {"a", "c", "Unnamed: 3"}, {{text("n/a"), text("x"), MISSING}, {text("1"), MISSING, MISSING}}},
      {3, {"a", "Unnamed: 1", "c"}, {{text("n/a"), integer(2), text("x")}, {text("1"), MISSING, MISSING}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped);
    CsvOptions options;
    options.drop_column = c.dropped;
    // The dropped column's values must neither count as fields too many nor decide any column's kind.
    const auto table = read("a;;c;\nn/a;2;x;\n1\n", options);
    EXPECT_EQ(table.columns, c.columns);
    EXPECT_EQ(table.rows, c.rows);
  }
}

// The header has positions 0 and 1, so 2 is the first one that does not exist. The error names the
// header's physical line, which is 2 because the skipped title is counted.
TEST(CsvReader, DroppingAColumnTheHeaderLacksFails) {
  CsvOptions options;
  options.skip_leading_lines = 1;
  options.drop_column = 2;
  const auto error = parse_error_of([&] { read("title\na;b\n1;2\n", options); });
  EXPECT_EQ(error.line(), 2u);
}

// The fixtures must all give the same table. A byte-order mark left in the text would show up in
// front of the first column name, and UTF-16LE must also be read when the mark is absent.
TEST(CsvReader, EachEncodingIsDecodedToUtf8) {
  struct Case {
    const char* fixture;
    Encoding encoding;
  };
  const Case cases[] = {
      {"iso_8859_15_euro_sign.csv", Encoding::Iso8859_15},
      {"utf8_with_byte_order_mark.csv", Encoding::Utf8},
      {"utf8_without_byte_order_mark.csv", Encoding::Utf8},
      {"utf16le_with_byte_order_mark.csv", Encoding::Utf16Le},
      {"utf16le_without_byte_order_mark.csv", Encoding::Utf16Le},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    CsvOptions options;
    options.encoding = c.encoding;
    const auto table = read_csv(fixture(c.fixture), options);
    EXPECT_EQ(table.columns, (Columns{"Empfänger", "Betrag", "Währung"}));
    EXPECT_EQ(table.rows, (Rows{{text("Bäckerei Grün"), real(-1234.56), text("€")}}));
  }
}

TEST(CsvReader, Windows1250IsDecodedToUtf8) {
  CsvOptions options;
  options.encoding = Encoding::Windows1250;
  const auto table = read_csv(fixture("windows_1250_hungarian_czech.csv"), options);
  EXPECT_EQ(table.columns, (Columns{"Empfänger", "Betrag"}));
  EXPECT_EQ(table.rows, (Rows{{text("Szőke Péter"), real(12.5)}, {text("Černý s.r.o."), real(-3)}}));
}

TEST(CsvReader, TextInvalidInItsEncodingFailsNamingTheLine) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::size_t line;
  };
  // Puts a zero byte after each character, which is UTF-16LE for ASCII only; surrogates are
  // therefore added as raw bytes in the cases.
  const auto utf16 = [](std::string_view ascii) {
    std::string bytes;
    for (char c : ascii) bytes += {c, '\0'};
    return bytes;
  };
  const Case cases[] = {
      {"broken UTF-8 sequence", "a;b\nx;\xC3(\n", Encoding::Utf8, 2},
      {"UTF-8 cut inside a character", "a;b\nx;y\nz;\xE2\x82", Encoding::Utf8, 3},
      {"UTF-8 overlong form", "a;b\n\xC0\xAF;y\n", Encoding::Utf8, 2},
      {"byte Windows-1250 leaves undefined", "a;b\n\x98;y\n", Encoding::Windows1250, 2},
      {"UTF-16LE with an odd byte count", utf16("a;b\nx;y\n") + "x", Encoding::Utf16Le, 3},
      {"UTF-16LE lone surrogate", utf16("a;b\nx;y\n") + std::string("\x00\xDC", 2) + utf16("\n"), Encoding::Utf16Le, 3},
      {"UTF-16LE surrogate without its pair", utf16("a;b\n") + std::string("\x3D\xD8", 2) + utf16("x\n"), Encoding::Utf16Le, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CsvOptions options;
    options.encoding = c.encoding;
    const auto error = parse_error_of([&] { read(c.bytes, options); });
    EXPECT_EQ(error.line(), c.line);
    EXPECT_NE(std::string(error.what()).find("not valid"), std::string::npos) << error.what();
  }
}

// Tab, line feed and carriage return belong in fields; any other control character marks a
// damaged file, reported at the line that holds it (line breaks in quoted fields counted).
TEST(CsvReader, AControlCharacterInAFieldFailsNamingItsLineAndField) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::size_t line;
    const char* reason;
  };
  // The explicit lengths keep the embedded NULs, at which a literal would otherwise end. In the
  // UTF-16LE case most zero bytes are just the upper halves of ASCII characters; only the pair of
  // zeros after x forms a real U+0000.
  const Case cases[] = {
      {"NUL in an unquoted field", std::string("a;b\nx;y\nz;w\0v\n", 14), Encoding::Utf8, 3,
       "field 2 holds the control character U+0000"},
      {"escape in a quoted field's second line", "a;b\n\"x\ny\x1B\";z\n", Encoding::Iso8859_15, 3,
       "field 1 holds the control character U+001B"},
      {"delete", "a;b\nx;y\x7F\n", Encoding::Windows1250, 2, "field 2 holds the control character U+007F"},
      {"NUL in UTF-16LE", std::string("a\0;\0b\0\n\0x\0\0\0;\0y\0\n\0", 18), Encoding::Utf16Le, 2,
       "field 1 holds the control character U+0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CsvOptions options;
    options.encoding = c.encoding;
    const auto error = parse_error_of([&] { read(c.bytes, options); });
    EXPECT_EQ(error.line(), c.line);
    EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();

    // A reading that takes notes reads on and notes the first one instead.
    const test::TempDir dir;
    const auto file = dir.path() / NAME;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before decode_file opens it. Binary mode keeps line ends from being translated.
    std::ofstream(file, std::ios::binary) << c.bytes;
    CsvReadNotes notes;
    // The same options that made read throw must pass once a notes object is given; the
    // character's line then arrives in the notes and not in an exception.
    read_csv_text(decode_file(file, c.encoding), options, NAME, &notes);
    // ASSERT leaves the test at once, so the empty optional is not dereferenced below.
    ASSERT_TRUE(notes.control_character.has_value());
    EXPECT_EQ(notes.control_character->line, c.line);
  }
  // Tabs and both line ends stay part of a text.
  EXPECT_EQ(read("a;b\r\n\"x\ty\";\"z\r\nw\"\r\n", texts_only()).rows, (Rows{{text("x\ty"), text("z\nw")}}));
}

TEST(CsvReader, InvalidFilesFailNamingFileAndLine) {
  struct Case {
    const char* fixture;
    Encoding encoding;
    std::size_t line;
  };
  const Case cases[] = {
      {"utf8_invalid_byte_on_line_3.csv", Encoding::Utf8, 3},
      {"windows_1250_undefined_byte_on_line_2.csv", Encoding::Windows1250, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    CsvOptions options;
    options.encoding = c.encoding;
    const auto error = parse_error_of([&] { read_csv(fixture(c.fixture), options); });
    EXPECT_EQ(error.file(), fixture(c.fixture).string());
    EXPECT_EQ(error.line(), c.line);
    EXPECT_NE(std::string(error.what()).find(c.fixture), std::string::npos) << error.what();
  }
}

TEST(CsvReader, LatinTextReadAsUtf8FailsInsteadOfComingOutGarbled) {
  CsvOptions options;
  options.encoding = Encoding::Utf8;
  const auto error = parse_error_of([&] { read_csv(fixture("iso_8859_15_euro_sign.csv"), options); });
  EXPECT_EQ(error.line(), 1u);
}

TEST(CsvReader, UnreadableFileFails) {
  test::TempDir dir;
  const std::filesystem::path paths[] = {dir.path() / "missing.csv", dir.path()};
  for (const auto& path : paths) {
    SCOPED_TRACE(path.string());
    const auto error = parse_error_of([&] { read_csv(path, {}); });
    EXPECT_EQ(error.file(), path.string());
    EXPECT_EQ(error.line(), 0u);
  }
}

TEST(CsvReader, CharactersSplitBetweenReadsOfALargeFileAreDecodedWhole) {
  struct Piece {
    std::string utf8;
    std::string utf16le;
  };
  const auto ascii = [](std::string_view value) {
    Piece piece{std::string(value), ""};
    for (char c : value) piece.utf16le += {c, '\0'};
    return piece;
  };
  // Both characters take several bytes: the first has four in UTF-8 and a surrogate pair in
  // UTF-16, the euro sign three and two. Its UTF-16 string needs the explicit length because the
  // pair contains a zero byte.
  const Piece grin{"\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)};
  const Piece euro{"\xE2\x82\xAC", "\xAC\x20"};
  struct Case {
    const char* name;
    Encoding encoding;
    std::string byte_order_mark;
    std::string first_field;  // its length shifts where the file's pieces end
  };
  const Case cases[] = {
      {"UTF-16LE", Encoding::Utf16Le, "\xFF\xFE", "x"},
      {"UTF-16LE shifted", Encoding::Utf16Le, "\xFF\xFE", "xy"},
      {"UTF-8", Encoding::Utf8, "", "x"},
      {"UTF-8 shifted", Encoding::Utf8, "", "xy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool wide = c.encoding == Encoding::Utf16Le;
    std::string bytes = c.byte_order_mark;
    std::string long_field;
    for (const Piece& piece : {ascii("h;v\n"), ascii(c.first_field + ";")}) bytes += wide ? piece.utf16le : piece.utf8;
    // The 30,000 pairs make 210,000 bytes in UTF-8 or 180,000 in UTF-16LE, enough for a reader
    // working in pieces to cut through characters. The longer first field moves all of them by one
    // byte or one code unit, so a boundary that happens to fall between characters in one case
    // falls elsewhere in the other.
    for (int i = 0; i < 60000; ++i) {
      const Piece& piece = i % 2 == 0 ? grin : euro;
      bytes += wide ? piece.utf16le : piece.utf8;
      long_field += piece.utf8;
    }
    bytes += wide ? ascii("\n").utf16le : "\n";
    test::TempDir dir;
    const auto path = dir.path() / "large.csv";
    std::ofstream(path, std::ios::binary) << bytes;
    CsvOptions options;
    options.encoding = c.encoding;
    const auto table = read_csv(path, options);
    EXPECT_EQ(table.rows, (Rows{{Cell(c.first_field), Cell(long_field)}}));
  }
}

// The blank line comes after the six skipped ones and is not counted among them. Position 6 is the
// seventh column, leaving six. The amounts are real throughout because -4.8 shares the column with
// -1024, while the amount with a currency keeps its column as text.
TEST(CsvReader, DkbCreditCardExportWithBlankLineBeforeHeader) {
  CsvOptions options;
  options.encoding = Encoding::Iso8859_15;
  options.skip_leading_lines = 6;
  options.drop_column = 6;
  const auto table = read_csv(fixture("dkb_credit_card_blank_line_before_header.csv"), options);
  EXPECT_EQ(table.columns, (Columns{"Umsatz abgerechnet und nicht im Saldo enthalten", "Wertstellung", "Belegdatum",
                                    "Beschreibung", "Betrag (EUR)", "Ursprünglicher Betrag"}));
  EXPECT_EQ(table.rows,
            (Rows{{text("Ja"), text("02.05.2024"), text("30.04.2024"), text("Bäckerei Schmidt"), real(-4.8), MISSING},
                  {text("Nein"), text("15.05.2024"), text("14.05.2024"), text("Buchhandlung; Lange & Söhne"),
                   real(-1024), text("-1.100,00 USD")}}));
}

// The two footer lines have to go before rows are built, and dropping position 5 leaves five
// columns. The booking texts check that quotes and a line break inside a field survive in a
// realistic file.
TEST(CsvReader, ComdirectExportWithBlankLineAndOldBalanceAsFooter) {
  CsvOptions options;
  options.encoding = Encoding::Iso8859_15;
  options.skip_leading_lines = 4;
  options.footer_lines = 2;
  options.drop_column = 5;
  const auto table = read_csv(fixture("comdirect_giro_blank_line_and_old_balance_footer.csv"), options);
  EXPECT_EQ(table.columns, (Columns{"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext", "Umsatz in EUR"}));
  EXPECT_EQ(table.rows,
            (Rows{{text("28.06.2024"), text("28.06.2024"), text("Lastschrift / Belastung"),
                   text("Auftraggeber: Stadtwerke Buchungstext: Abschlag \"Juni\""), real(-85)},
                  {text("27.06.2024"), text("27.06.2024"), text("Übertrag / Überweisung"),
                   text("Empfänger: Anna Beispiel\nKto/IBAN: DE00123456780000000000"), real(1500)}}));
}

// One line is skipped, then the marker line is searched and the header taken after it. Amounts
// written with a euro sign are no German numbers to the reader, so they are expected as texts.
TEST(CsvReader, FyrstExportHeaderFollowsTheMarkerLine) {
  CsvOptions options;
  options.encoding = Encoding::Windows1250;
  options.skip_leading_lines = 1;
  options.header_marker = "gebuchte Umsätze;";
  options.drop_column = 8;
  const auto table = read_csv(fixture("fyrst_header_after_marker_line.csv"), options);
  EXPECT_EQ(table.columns, (Columns{"Buchungsdatum", "Wertstellung", "Umsatzart", "Buchungsdetails", "Auftraggeber",
                                    "Empfänger", "Betrag (€)", "Saldo (€)"}));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][5], text("Hausverwaltung Nowák"));
  EXPECT_EQ(table.rows[0][6], text("-1.200,00 €"));
  EXPECT_EQ(table.rows[1][4], text("Dvořák GmbH"));
}

}  // namespace
}  // namespace zuna::importer

namespace zuna::importer {
namespace {

// A header other than the expected one is no error: the names come back with no rows, so a caller
// can compare them and try something else. With a matching header the rows are read as usual.
TEST(CsvReaderExpectedColumns, AnotherHeaderStopsBeforeTheRows) {
  CsvOptions options;
  options.expected_columns = std::vector<std::string>{"Datum", "Betrag"};
  // The wide second line would be an error if the rows were read.
  const auto other = read_csv_bytes("Datum;Wert\n1;2;3\n", options, "other.csv");
  EXPECT_EQ(other.columns, (std::vector<std::string>{"Datum", "Wert"}));
  EXPECT_TRUE(other.rows.empty());

  const auto expected = read_csv_bytes("Datum;Betrag\n01.02.2024;-1,50\n", options, "expected.csv");
  ASSERT_EQ(expected.rows.size(), 1u);
  EXPECT_EQ(expected.rows[0][1], core::Cell{-1.5});
}

// A damaged file's first line of a million separators is given up at its first field that
// cannot belong to the header looked for, instead of becoming a million column names.
TEST(CsvReaderExpectedColumns, AHeaderIsGivenUpAtItsFirstFieldThatCannotMatch) {
  const std::string separators(1'000'000, ';');
  struct WideCase {
    const char* name;
    std::string text;
    std::optional<std::size_t> drop_column;
    std::vector<std::string> columns_read;
  };
  // The names returned run up to and including the first one that cannot match. Positions still
  // count the dropped column: after Datum, x and Betrag the next field is number 3, hence Unnamed:
  // 3 although x is absent from the result. In the quoted case the million separators form one
  // single field, so its whole text is the third name.
  const WideCase cases[] = {
      {"unnamed at once", separators + "\n01.02.2024;1\n", std::nullopt, {"Unnamed: 0"}},
      {"expected, then too wide", "Datum;Betrag;" + separators + "\n", std::nullopt, {"Datum", "Betrag", "Unnamed: 2"}},
      {"wide after a dropped column", "Datum;x;Betrag" + separators + "\n", 1, {"Datum", "Betrag", "Unnamed: 3"}},
      {"quoted", "\"Datum\";\"Betrag\";\"" + separators + "\"\n", std::nullopt, {"Datum", "Betrag", separators}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CsvOptions options;
    options.expected_columns = std::vector<std::string>{"Datum", "Betrag"};
    options.drop_column = c.drop_column;
    const auto table = read_csv_bytes(c.text, options, "wide.csv");
    EXPECT_EQ(table.columns, c.columns_read);
    EXPECT_TRUE(table.rows.empty());
  }
}

}  // namespace
}  // namespace zuna::importer
