#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "import/csv_reader.hpp"
#include "import/parse_error.hpp"

namespace zuna::importer {

// A statement file that many formats are tried on: it is decoded once per encoding asked for,
// not once per format. Only the latest text decoded in full is kept, so a large file is held once
// (twice while another encoding is tried).
class StatementFile {
 public:
  explicit StatementFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // The file's text as UTF-8; throws ParseError (again on every call) when the file cannot be
  // read or is not valid text in that encoding.
  const std::string& text(Encoding encoding);

 private:
  std::filesystem::path path_;
  std::optional<Encoding> decoded_as_;
  std::string text_;
  std::map<Encoding, ParseError> failures_;
};

}  // namespace zuna::importer
