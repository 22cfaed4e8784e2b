#pragma once

#include <xlsxwriter.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace zuna::exporter {

// A sheet of an XlsxWorkbook, which owns it. Every write throws ExportError naming the sheet
// when the cell is outside a workbook's limits or the value cannot be stored.
class XlsxWorksheet {
 public:
  XlsxWorksheet(lxw_worksheet* sheet, std::string name);

  void write_text(std::size_t row, std::size_t col, const std::string& text, lxw_format* format = nullptr);
  // Values that are not finite leave the cell empty: a workbook has no way to store them.
  void write_number(std::size_t row, std::size_t col, double value, lxw_format* format = nullptr);
  // Dates are stored as serial day numbers; the format decides how they show.
  void write_date(std::size_t row, std::size_t col, std::chrono::sys_days day, lxw_format* format);
  void write_date(std::size_t row, std::size_t col, std::chrono::sys_seconds moment, lxw_format* format);
  void set_columns(std::size_t first, std::size_t last, double width, lxw_format* format = nullptr);

  const std::string& name() const { return name_; }

 private:
  void check(lxw_error result, std::size_t row, std::size_t col) const;
  lxw_row_t row_index(std::size_t row) const;
  lxw_col_t col_index(std::size_t col) const;

  lxw_worksheet* sheet_;
  std::string name_;
};

}  // namespace zuna::exporter
