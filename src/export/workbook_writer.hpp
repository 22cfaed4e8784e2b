#pragma once

#include <filesystem>
#include <string>

#include "core/language_dictionary.hpp"
#include "export/export_tables.hpp"

namespace zuna::exporter {

// Workbook number formats of date cells, month cells and amounts.
struct NumberFormats {
  std::string date;
  std::string month = "mmm yyyy";
  std::string currency;
};

// Writes one dataset's workbook: the raw sheet when there is a raw table, the prepared-data
// sheet and the summary sheets of its kind, all values, no formulas. Throws ExportError when a
// sheet cannot be built or the file cannot be written, and when the summaries of the kind are
// missing.
class WorkbookWriter {
 public:
  // texts: the DataExport_vars section; it must outlive the writer.
  WorkbookWriter(const core::DictSection& texts, NumberFormats formats);

  void write(const std::filesystem::path& file, const ExportEntry& entry, const MonthTable& months,
             const CategoryTables& tables) const;

 private:
  const core::DictSection& texts_;
  NumberFormats formats_;
};

}  // namespace zuna::exporter
