/*
 * Writes text, numbers, dates and column widths into one sheet through libxlsxwriter and turns a
 * refusal into an ExportError naming the sheet. Zero-based positions pass through row_index and
 * col_index before the library sees them, and its result code then goes through check. Both date
 * forms become a count of days and take the same path as a number.
 */
#include "export/xlsx_worksheet.hpp"

#include <cmath>
#include <utility>

#include "export/export_error.hpp"

namespace zuna::exporter {

namespace {

using namespace std::chrono;

// Day 0 of the 1900 date system as workbooks count it (serials agree from 1900-03-01 on).
constexpr sys_days SERIAL_EPOCH = sys_days(1899y / December / 30d);
constexpr double SECONDS_PER_DAY = 86400.0;

std::string cell_name(std::size_t row, std::size_t col) {
  return "row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1);
}

}  // namespace

XlsxWorksheet::XlsxWorksheet(lxw_worksheet* sheet, std::string name) : sheet_(sheet), name_(std::move(name)) {}

lxw_row_t XlsxWorksheet::row_index(std::size_t row) const {
  if (row >= LXW_ROW_MAX) throw ExportError("sheet \"" + name_ + "\": more rows than a workbook sheet holds");
  return static_cast<lxw_row_t>(row);
}

lxw_col_t XlsxWorksheet::col_index(std::size_t col) const {
  // Checked before the cast: the library's column type has 16 bits, so column 65536 would
  // otherwise wrap to column 0.
  if (col >= LXW_COL_MAX) throw ExportError("sheet \"" + name_ + "\": more columns than a workbook sheet holds");
  return static_cast<lxw_col_t>(col);
}

void XlsxWorksheet::check(lxw_error result, std::size_t row, std::size_t col) const {
  if (result != LXW_NO_ERROR) {
    throw ExportError("sheet \"" + name_ + "\", " + cell_name(row, col) + ": " + lxw_strerror(result));
  }
}

void XlsxWorksheet::write_text(std::size_t row, std::size_t col, const std::string& text, lxw_format* format) {
  check(worksheet_write_string(sheet_, row_index(row), col_index(col), text.c_str(), format), row, col);
}

void XlsxWorksheet::write_number(std::size_t row, std::size_t col, double value, lxw_format* format) {
  if (!std::isfinite(value)) {
    // With a format, a blank cell is still written so that the formatting shows; without one there
    // is nothing to store and the cell is skipped.
    if (format != nullptr) check(worksheet_write_blank(sheet_, row_index(row), col_index(col), format), row, col);
    return;
  }
  check(worksheet_write_number(sheet_, row_index(row), col_index(col), value, format), row, col);
}

void XlsxWorksheet::write_date(std::size_t row, std::size_t col, sys_days day, lxw_format* format) {
  write_number(row, col, static_cast<double>((day - SERIAL_EPOCH).count()), format);
}

void XlsxWorksheet::write_date(std::size_t row, std::size_t col, sys_seconds moment, lxw_format* format) {
  const auto seconds = (moment - sys_seconds(SERIAL_EPOCH)).count();
  // The fraction is the time of day: noon on 2021-01-01 is 44197 days and 43200 seconds after the
  // epoch, stored as 44197.5.
  write_number(row, col, static_cast<double>(seconds) / SECONDS_PER_DAY, format);
}

void XlsxWorksheet::set_columns(std::size_t first, std::size_t last, double width, lxw_format* format) {
  check(worksheet_set_column(sheet_, col_index(first), col_index(last), width, format), 0, first);
}

}  // namespace zuna::exporter
