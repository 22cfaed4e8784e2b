#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zuna::importer {

// Writes a ";"-separated UTF-8 file: the header, then the rows. Fields holding ";", a double
// quote or a line break are quoted, quotes doubled; a missing value is an empty field.
// Throws zuna::Error when the file cannot be written.
void write_csv(const std::filesystem::path& file, const std::vector<std::string>& header,
               const std::vector<std::vector<std::optional<std::string>>>& rows);
// The same into a stream.
void write_csv(std::ostream& out, const std::vector<std::string>& header,
               const std::vector<std::vector<std::optional<std::string>>>& rows);

}  // namespace zuna::importer
