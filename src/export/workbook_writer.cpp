/*
 * Fills an XlsxWorkbook sheet by sheet from one dataset, whose kind decides the sheet names, the
 * extra columns and the summaries. write() opens the workbook, creates the shared cell formats and
 * passes both to the free functions, which add their sheets in tab order. Row 0 of a sheet holds
 * the headers, so entry r goes to row r + 1. The workbook runs in libxlsxwriter's constant-memory
 * mode, so the rows of a sheet must be written in ascending order. The target file is replaced
 * only by the final close(); an exception before it leaves that path untouched.
 */
#include "export/workbook_writer.hpp"

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "export/export_error.hpp"
#include "export/xlsx_workbook.hpp"

namespace zuna::exporter {

namespace {

using std::chrono::sys_days;

constexpr double DATE_WIDTH = 11;  // dd.mm.yyyy does not fit the default width
constexpr double AMOUNT_WIDTH = 10;
// Also used for the amounts of the month sheet, so a change here alters both.
constexpr double ROUNDIES_WIDTH = 8;

// Column positions of the prepared-data sheet.
enum BasisColumn : std::size_t { TIME1, TIME2, MONTH, ACT, TEXT, VAL, CAT, MAIN_CAT, NINTH, TENTH };

// The workbook owns these formats and frees them when it closes; they must not be used after that
// or in another workbook.
struct Formats {
  lxw_format* header;
  lxw_format* date;
  lxw_format* month;
  lxw_format* currency;
};

// The initialisers follow the field order of Formats. All four have the same type, so a swapped
// pair would compile and silently give cells the wrong format.
Formats add_formats(XlsxWorkbook& workbook, const NumberFormats& numbers) {
  return {workbook.add_format({.bold = true, .centred = true, .top_aligned = true, .thin_border = true, .number_format = {}}),
          workbook.add_format({.number_format = numbers.date}),
          workbook.add_format({.number_format = numbers.month}),
          workbook.add_format({.number_format = numbers.currency})};
}

// The sheet named by element 0 of the key, with element 1 as its header row.
XlsxWorksheet add_sheet(XlsxWorkbook& workbook, const core::DictSection& texts, std::string_view key,
                        const Formats& formats) {
  // add_worksheet throws for a name Excel does not accept or one already used in this workbook, so
  // the names of one dataset's sheets must differ.
  XlsxWorksheet sheet = workbook.add_worksheet(core::text(texts, key, 0));
  const auto& headers = core::texts(texts, key, 1);
  for (std::size_t col = 0; col < headers.size(); ++col) sheet.write_text(0, col, headers[col], formats.header);
  return sheet;
}

// An absent value leaves its cell blank instead of holding an empty text.
void write_text(XlsxWorksheet& sheet, std::size_t row, std::size_t col, const std::optional<std::string>& text) {
  if (text) sheet.write_text(row, col, *text);
}

// A missing amount stays blank and so remains distinct from a booked 0.
void write_amount(XlsxWorksheet& sheet, std::size_t row, std::size_t col, const std::optional<double>& amount,
                  lxw_format* format) {
  if (amount) sheet.write_number(row, col, *amount, format);
}

void write_date(XlsxWorksheet& sheet, std::size_t row, std::size_t col, const std::optional<sys_days>& day,
                lxw_format* format) {
  if (day) sheet.write_date(row, col, *day, format);
}

// The headers come from the raw table itself; the dictionary supplies only the sheet name.
void write_raw_sheet(XlsxWorkbook& workbook, const core::DictSection& texts, const core::RawTable& raw,
                     const Formats& formats) {
  XlsxWorksheet sheet = workbook.add_worksheet(core::text(texts, "sheetname_rawdata", 0));
  for (std::size_t col = 0; col < raw.columns.size(); ++col) {
    sheet.write_text(0, col, raw.columns[col], formats.header);
  }
  for (std::size_t r = 0; r < raw.rows.size(); ++r) {
    const auto& cells = raw.rows[r];
    // Runs over the row's own cells, not the header count, so a row longer than the header is
    // still written whole.
    for (std::size_t col = 0; col < cells.size(); ++col) {
      const std::size_t row = r + 1;
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
              sheet.write_text(row, col, value);
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
              // Both number types end up as double, so integers beyond 2^53 can lose their last
              // digits.
              sheet.write_number(row, col, static_cast<double>(value));
            } else if constexpr (std::is_same_v<T, std::chrono::sys_seconds>) {
              // A cell holding any other alternative of the variant matches no branch and stays
              // blank.
              sheet.write_date(row, col, value, formats.date);
            }
          },
          cells[col]);
    }
  }
}

// Holiday and account datasets share one prepared-data sheet layout.
std::string_view basis_sheet_key(DatasetKind kind) {
  switch (kind) {
    case DatasetKind::Roundies: return "sheetnames_roundies1";
    case DatasetKind::Cashbook: return "sheetnames_cashbook1";
    case DatasetKind::Holiday:
    case DatasetKind::Account: return "sheetname_basis";
  }
  // Reached only by a value outside the enumerators. Without a default label, compilers can warn
  // when a new kind is not handled above.
  throw std::logic_error("unknown DatasetKind");
}

// Columns I and J: the account only in the first row for account data (the workbook import
// reads it from I2), the paying account and cash category of the cash book, the roundies.
void write_kind_columns(XlsxWorksheet& sheet, std::size_t row, const core::Booking& booking, DatasetKind kind,
                        const Formats& formats) {
  switch (kind) {
    case DatasetKind::Roundies:
      write_amount(sheet, row, NINTH, booking.roundies, formats.currency);
      write_text(sheet, row, TENTH, booking.acc_origin);
      return;
    case DatasetKind::Cashbook:
      write_text(sheet, row, NINTH, booking.acc_name);
      write_text(sheet, row, TENTH, booking.cashcat);
      return;
    case DatasetKind::Holiday:
    case DatasetKind::Account:
      // Rows and columns count from 0, so row 1 with NINTH = 8 is cell I2. If the first booking
      // has no account name, I2 stays blank, as later rows do not fill it.
      if (row == 1) write_text(sheet, row, NINTH, booking.acc_name);
      return;
  }
}

void write_basis_sheet(XlsxWorkbook& workbook, const core::DictSection& texts, const ExportEntry& entry,
                       const Formats& formats) {
  const DatasetKind kind = dataset_kind(entry.process_type);
  XlsxWorksheet sheet = add_sheet(workbook, texts, basis_sheet_key(kind), formats);
  // Starting a row flushes the one before it, so all cells of a booking, including the kind
  // columns, are written before the next booking. An empty basis leaves just the header row.
  for (std::size_t r = 0; r < entry.basis.size(); ++r) {
    const core::Booking& booking = entry.basis[r];
    const std::size_t row = r + 1;
    write_date(sheet, row, TIME1, booking.time1, formats.date);
    write_date(sheet, row, TIME2, booking.time2, formats.date);
    write_date(sheet, row, MONTH, booking.month, formats.month);
    write_text(sheet, row, ACT, booking.act);
    write_text(sheet, row, TEXT, booking.text);
    write_amount(sheet, row, VAL, booking.val, formats.currency);
    write_text(sheet, row, CAT, booking.cat);
    write_text(sheet, row, MAIN_CAT, booking.main_cat);
    write_kind_columns(sheet, row, booking, kind, formats);
  }
  sheet.set_columns(TIME1, TIME2, DATE_WIDTH, formats.date);
  sheet.set_columns(VAL, VAL, AMOUNT_WIDTH, formats.currency);
  if (kind == DatasetKind::Roundies) sheet.set_columns(NINTH, NINTH, ROUNDIES_WIDTH, formats.currency);
}

void write_month_sheet(XlsxWorkbook& workbook, const core::DictSection& texts, std::string_view key,
                       const MonthTable& months, const Formats& formats) {
  XlsxWorksheet sheet = add_sheet(workbook, texts, key, formats);
  for (std::size_t r = 0; r < months.size(); ++r) {
    sheet.write_date(r + 1, 0, months[r].month, formats.month);
    sheet.write_number(r + 1, 1, months[r].val, formats.currency);
  }
  sheet.set_columns(1, 1, ROUNDIES_WIDTH, formats.currency);
}

// Says whether a summary sheet starts with a column for the main category, which shifts the other
// columns by one.
enum class MainCatColumn { Without, With };

// Signed sums with the balance row last; the two amount columns follow the names.
void write_summary_sheet(XlsxWorkbook& workbook, const core::DictSection& texts, std::string_view key,
                         const SummaryTable& table, MainCatColumn main_cat, const Formats& formats) {
  XlsxWorksheet sheet = add_sheet(workbook, texts, key, formats);
  // With the main category, the columns are 0 main category, 1 group, 2 and 3 amounts; without it,
  // 0 group, 1 and 2 amounts.
  const std::size_t first_amount = main_cat == MainCatColumn::With ? 2 : 1;
  for (std::size_t r = 0; r < table.size(); ++r) {
    const SummaryRow& summary = table[r];
    const std::size_t row = r + 1;
    if (main_cat == MainCatColumn::With) write_text(sheet, row, 0, summary.main_cat);
    sheet.write_text(row, first_amount - 1, summary.group);
    sheet.write_number(row, first_amount, summary.val, formats.currency);
    sheet.write_number(row, first_amount + 1, summary.val_month, formats.currency);
  }
  sheet.set_columns(first_amount, first_amount + 1, AMOUNT_WIDTH, formats.currency);
}

// Returns a reference into tables, which must outlive its use. The dataset name in the message
// tells which one lacks the summary.
const SummaryTable& main_categories_of(const ExportEntry& entry, const CategoryTables& tables) {
  if (!tables.main_categories) throw ExportError("dataset \"" + entry.name + "\" has no main-category summary");
  return *tables.main_categories;
}

// The call order sets the tab order: account workbooks show main categories before categories,
// cash books the other way round. Only roundies use the month table.
void write_summary_sheets(XlsxWorkbook& workbook, const core::DictSection& texts, const ExportEntry& entry,
                          const MonthTable& months, const CategoryTables& tables, const Formats& formats) {
  switch (dataset_kind(entry.process_type)) {
    case DatasetKind::Roundies:
      write_month_sheet(workbook, texts, "sheetnames_roundies2", months, formats);
      write_summary_sheet(workbook, texts, "sheetnames_roundies3", tables.categories, MainCatColumn::Without, formats);
      return;
    case DatasetKind::Cashbook:
      write_summary_sheet(workbook, texts, "sheetnames_cashbook2", tables.categories, MainCatColumn::Without, formats);
      write_summary_sheet(workbook, texts, "sheetnames_cashbook3", main_categories_of(entry, tables),
                          MainCatColumn::Without, formats);
      return;
    case DatasetKind::Holiday:
      write_summary_sheet(workbook, texts, "sheetname_holidaycatdata", tables.categories, MainCatColumn::Without,
                          formats);
      return;
    case DatasetKind::Account:
      write_summary_sheet(workbook, texts, "sheetname_maincatdata", main_categories_of(entry, tables),
                          MainCatColumn::Without, formats);
      // Only here do the category rows also name their main category.
      write_summary_sheet(workbook, texts, "sheetname_catdata", tables.categories, MainCatColumn::With, formats);
      return;
  }
}

}  // namespace

// Keeps a reference to texts but its own copy of the number formats.
WorkbookWriter::WorkbookWriter(const core::DictSection& texts, NumberFormats formats)
    : texts_(texts), formats_(std::move(formats)) {}

void WorkbookWriter::write(const std::filesystem::path& file, const ExportEntry& entry, const MonthTable& months,
                           const CategoryTables& tables) const {
  XlsxWorkbook workbook(file);
  // Formats belong to one workbook, so they are created anew for each file.
  const Formats formats = add_formats(workbook, formats_);
  if (entry.raw) write_raw_sheet(workbook, texts_, *entry.raw, formats);
  write_basis_sheet(workbook, texts_, entry, formats);
  write_summary_sheets(workbook, texts_, entry, months, tables, formats);
  // Needed for any output: close() writes the file and moves it to its final name, while the
  // destructor merely removes the partial file.
  workbook.close();
}

}  // namespace zuna::exporter
