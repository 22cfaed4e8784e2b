#pragma once

#include <filesystem>
#include <string>

namespace zuna::importer {

// One file to import: the dataset name, the path and the import type ("csv_rawdata",
// "xml_rawdata", "xls_rawdata", "xls_cashbook" or "unknow data file").
struct ImportItem {
  std::string name;
  std::filesystem::path path;
  std::string type;
};

// As the file browser forms it: the lower-cased path tested for ".xlsx", ".csv", ".xml" in
// turn. cashbook chooses "xls_cashbook" for workbooks.
ImportItem make_import_item(const std::filesystem::path& path, bool cashbook = false);

}  // namespace zuna::importer
