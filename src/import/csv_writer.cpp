/*
 * Puts a header and rows into semicolon-separated lines. The path overload opens the file and
 * leaves the layout to the stream overload, which passes each line through write_line and each
 * value through write_field.
 */
#include "import/csv_writer.hpp"

#include <fstream>

#include "core/error.hpp"

namespace zuna::importer {
namespace {

void write_field(std::ostream& out, const std::string& field) {
  if (field.find_first_of(";\"\r\n") == std::string::npos) {
    out << field;
    return;
  }
  out << '"';
  for (char c : field) {
    // The field a;"b" comes out as "a;""b""".
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

template <typename Fields, typename Text>
void write_line(std::ostream& out, const Fields& fields, Text text_of) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) out << ';';
    write_field(out, text_of(field));
    first = false;
  }
  out << '\n';
}

}  // namespace

void write_csv(std::ostream& out, const std::vector<std::string>& header,
               const std::vector<std::vector<std::optional<std::string>>>& rows) {
  write_line(out, header, [](const std::string& s) { return s; });
  for (const auto& row : rows) write_line(out, row, [](const std::optional<std::string>& s) { return s.value_or(""); });
}

void write_csv(const std::filesystem::path& file, const std::vector<std::string>& header,
               const std::vector<std::vector<std::optional<std::string>>>& rows) {
  // Binary mode keeps the line ends as a bare line feed on platforms that would otherwise
  // translate them.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw Error("cannot write " + file.string());
  write_csv(out, header, rows);
  // Closing flushes what is still buffered, so a failure at that point shows in the check below.
  out.close();
  if (!out) throw Error("cannot write " + file.string());
}

}  // namespace zuna::importer
