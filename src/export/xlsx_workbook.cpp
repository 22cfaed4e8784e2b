#include "export/xlsx_workbook.hpp"

#include <locale.h>

#include "export/export_error.hpp"

namespace zuna::exporter {

namespace {

// libxlsxwriter prints the numbers of the sheets with the C library while it writes the file;
// under a locale with a decimal comma the workbook would hold "-12,25". The calling thread
// writes in the C locale instead, without touching the process locale.
class CNumbersScope {
 public:
  CNumbersScope() : c_locale_(newlocale(LC_NUMERIC_MASK, "C", locale_t{})) {
    if (c_locale_ == locale_t{}) throw ExportError("cannot select the C locale for writing numbers");
    previous_ = uselocale(c_locale_);
  }
  ~CNumbersScope() {
    uselocale(previous_);
    freelocale(c_locale_);
  }
  CNumbersScope(const CNumbersScope&) = delete;
  CNumbersScope& operator=(const CNumbersScope&) = delete;

 private:
  locale_t c_locale_;
  locale_t previous_{};
};

}  // namespace

XlsxWorkbook::XlsxWorkbook(const std::filesystem::path& file)
    : file_(file), workbook_(workbook_new(file.string().c_str())) {
  if (!workbook_) throw ExportError("cannot start the workbook " + file_.string());
}

XlsxWorksheet XlsxWorkbook::add_worksheet(const std::string& name) {
  if (const lxw_error invalid = workbook_validate_sheet_name(workbook_.get(), name.c_str()); invalid != LXW_NO_ERROR) {
    throw ExportError("sheet name \"" + name + "\" in " + file_.string() + ": " + lxw_strerror(invalid));
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook_.get(), name.c_str());
  if (sheet == nullptr) throw ExportError("cannot add the sheet \"" + name + "\" to " + file_.string());
  return XlsxWorksheet(sheet, name);
}

lxw_format* XlsxWorkbook::add_format(const CellStyle& style) {
  lxw_format* format = workbook_add_format(workbook_.get());
  if (format == nullptr) throw ExportError("cannot add a cell format to " + file_.string());
  if (style.bold) format_set_bold(format);
  if (style.centred) format_set_align(format, LXW_ALIGN_CENTER);
  if (style.top_aligned) format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
  if (style.thin_border) format_set_border(format, LXW_BORDER_THIN);
  if (!style.number_format.empty()) format_set_num_format(format, style.number_format.c_str());
  return format;
}

void XlsxWorkbook::close() {
  if (!workbook_) throw ExportError("the workbook " + file_.string() + " is already closed");
  const CNumbersScope c_numbers;
  // workbook_close frees the workbook whether or not writing succeeds.
  const lxw_error result = workbook_close(workbook_.release());
  if (result != LXW_NO_ERROR) throw ExportError("cannot write the workbook " + file_.string() + ": " + lxw_strerror(result));
}

}  // namespace zuna::exporter
