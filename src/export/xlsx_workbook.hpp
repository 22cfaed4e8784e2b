#pragma once

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <string>

#include "export/c_numbers_scope.hpp"
#include "export/xlsx_worksheet.hpp"

namespace zuna::exporter {

struct CellStyle {
  bool bold = false;
  bool centred = false;      // horizontally
  bool top_aligned = false;  // vertically
  bool thin_border = false;  // on all four sides
  std::string number_format;
};

// A workbook being built. close() writes the file and throws ExportError when that fails; a
// workbook destroyed unclosed is freed without writing anything. The file is written under a
// name of its own in the same folder and renamed when complete, so a failed write (a full disk)
// leaves no partial workbook and keeps one of the same name from an earlier export. Sheets and
// formats belong to the workbook and live as long as it does. Rows go to the file in order: a
// write to a row above the last one written throws ExportError. A workbook is used on the thread
// that made it.
class XlsxWorkbook {
 public:
  explicit XlsxWorkbook(const std::filesystem::path& file);
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // Throws ExportError for a name a workbook cannot hold (too long, taken, forbidden characters).
  XlsxWorksheet add_worksheet(const std::string& name);
  lxw_format* add_format(const CellStyle& style);
  void close();

 private:
  struct FreeWorkbook {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
  };

  // Numbers are printed as cells are written, not only at close.
  CNumbersScope c_numbers_;
  std::filesystem::path file_;
  std::filesystem::path partial_;
  std::unique_ptr<lxw_workbook, FreeWorkbook> workbook_;
};

}  // namespace zuna::exporter
