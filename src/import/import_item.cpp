/*
 * Derives an import item from the path text alone, without opening the file.
 */
#include "import/import_item.hpp"

#include <algorithm>
#include <cctype>

namespace zuna::importer {

ImportItem make_import_item(const std::filesystem::path& path, bool cashbook) {
  std::string lower = path.string();
  // Taking unsigned char matters, as std::tolower is undefined for negative values such as UTF-8
  // bytes in a signed char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string base = path.filename().string();
  // "Umsatz.csv" less 4 gives "Umsatz", case kept; a shorter name gives "" instead of wrapping
  // round.
  auto without_last = [&](std::size_t n) { return base.size() >= n ? base.substr(0, base.size() - n) : std::string(); };
  if (lower.find(".xlsx") != std::string::npos)
    return {without_last(5), path, cashbook ? "xls_cashbook" : "xls_rawdata"};
  if (lower.find(".csv") != std::string::npos) return {without_last(4), path, "csv_rawdata"};
  if (lower.find(".xml") != std::string::npos) return {without_last(4), path, "xml_rawdata"};
  return {path.string(), path, "unknow data file"};
}

}  // namespace zuna::importer
