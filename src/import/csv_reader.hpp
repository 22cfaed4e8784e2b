#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/raw_table.hpp"
#include "import/skipped_row.hpp"

namespace zuna::importer {

enum class Encoding { Iso8859_15, Utf8, Utf16Le, Windows1250 };

// German: "." groups thousands, "," is the decimal mark. DecimalPoint: "-5.95", no grouping.
enum class NumberNotation { German, DecimalPoint };

// How one bank export is laid out. Line numbers and counts are of physical lines, blank ones
// included; a final line break starts no further line. Blank lines are never the header or a row.
struct CsvOptions {
  // A leading byte-order mark is ignored for UTF-8 and UTF-16LE.
  Encoding encoding = Encoding::Utf8;
  std::size_t skip_leading_lines = 0;
  // From 0; a listed line is skipped where a record would start on it.
  std::vector<std::size_t> skip_line_numbers;
  // Searched from the first line after the skipped leading lines; the header is the first
  // non-blank line after the first line containing it.
  std::optional<std::string> header_marker;
  // The header is the first line (after the skipped ones) that starts with this text.
  std::optional<std::string> header_prefix;
  // A file without a header line: these are its column names and every row has their count.
  std::optional<std::vector<std::string>> column_names;
  char separator = ';';
  NumberNotation notation = NumberNotation::German;
  // The table stops at its first blank line; what follows is not read.
  bool table_ends_at_empty_record = false;
  // A row with more fields than the header (or, without a header, another count) is left out
  // and noted instead of failing the reading.
  bool skip_malformed_rows = false;
  std::size_t footer_lines = 0;
  // Position in the header as written, so "Unnamed: i" names keep their numbers.
  std::optional<std::size_t> drop_column;
  // Off for files of plain texts whose digits must not become numbers.
  bool recognise_numbers = true;
  // When set, a header (after the dropped column) other than this ends the reading: the table
  // then has no rows, and its columns stop at the first one that differs. Trying many formats on
  // one file stays cheap that way, even when its first line holds millions of separators.
  std::optional<std::vector<std::string>> expected_columns;
};

// What a reading noticed beside the table: the line of each row, the rows left out, the first
// line after the table's end when more text follows it, and the first field holding a control
// character other than tab, line feed and carriage return (a sign of a damaged file).
struct CsvReadNotes {
  std::vector<std::size_t> row_lines;
  std::vector<SkippedRow> skipped;
  std::optional<std::size_t> text_after_table_line;
  std::optional<SkippedRow> control_character;
};

// Reads a ";"-separated file into named columns; a column whose values are all German numbers
// becomes integers (none written with a decimal part) or reals. Throws ParseError for an
// unreadable file, text not valid in the encoding, a missing marker or header, an unclosed
// quote, a line with more fields than the header, or a row with a control character in a field
// (read_csv_text with notes records that instead).
core::RawTable read_csv(const std::filesystem::path& file, const CsvOptions& options);

// The same for bytes already in memory; name_for_errors stands for the file in messages.
core::RawTable read_csv_bytes(std::string_view bytes, const CsvOptions& options,
                              std::string_view name_for_errors);

// The file's text as UTF-8; throws ParseError when it cannot be read or is not valid text in the
// encoding. A byte-order mark is kept: reading removes it.
std::string decode_file(const std::filesystem::path& file, Encoding encoding);

// Reads text already decoded from options.encoding; name_for_errors stands for the file.
core::RawTable read_csv_text(std::string_view text, const CsvOptions& options, std::string_view name_for_errors,
                             CsvReadNotes* notes = nullptr);

// "1.234,56", "-0,01", "+3": "." only between groups of exactly three digits, so a date such as
// 28.06.2024 or a text such as 1.23 is no number.
std::optional<double> parse_german_number(std::string_view text);

// parse_german_number, or for DecimalPoint "-5.95", "14", "+3.5" (no grouping).
std::optional<double> parse_number(std::string_view text, NumberNotation notation);

}  // namespace zuna::importer
