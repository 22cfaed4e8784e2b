#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell.hpp"
#include "import/xlsx_dates.hpp"
#include "import/xlsx_error.hpp"

namespace zuna::importer {

class ZipArchive;

// Reads the cells of a workbook's sheets (Office Open XML, as Excel, LibreOffice and
// libxlsxwriter write it). Throws XlsxError, naming the file, for a file that is no zip, has no
// workbook part, lacks a sheet, holds a part that inflates beyond max_part_size, or malformed XML.
// One thread at a time.
class XlsxReader {
 public:
  static constexpr std::uint64_t DEFAULT_MAX_PART_SIZE = std::uint64_t{1} << 30;

  // Opens the zip and reads the workbook part with its relationships, the styles and the shared strings.
  explicit XlsxReader(const std::filesystem::path& file, std::uint64_t max_part_size = DEFAULT_MAX_PART_SIZE);
  ~XlsxReader();
  XlsxReader(XlsxReader&&) noexcept;
  XlsxReader& operator=(XlsxReader&&) noexcept;

  // In workbook order.
  const std::vector<std::string>& sheet_names() const;

  // Every row of the named sheet from row 1 to the last row holding a value, each padded with
  // core::Missing to the widest row; a row absent from the file is all Missing. Shared, inline
  // and formula strings give texts, an empty text gives Missing; numbers give doubles, or
  // sys_seconds when the cell's number format shows a date or time; booleans give 0 or 1; error
  // values give Missing. Throws XlsxError for a sheet that is not there or is no worksheet.
  std::vector<std::vector<core::Cell>> read_sheet(std::string_view name) const;

 private:
  std::unique_ptr<ZipArchive> archive_;
  std::vector<std::string> sheet_names_;
  // The worksheet part of each sheet; empty for a chart or dialog sheet.
  std::vector<std::string> sheet_parts_;
  DateSystem date_system_ = DateSystem::Excel1900;
  // Per cell style (the s attribute): whether its number format shows a date or time.
  std::vector<bool> date_styles_;
  std::vector<std::string> shared_strings_;
};

}  // namespace zuna::importer
