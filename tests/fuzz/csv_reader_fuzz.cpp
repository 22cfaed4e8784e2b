// The CSV reader under every encoding and a spread of layout options, and the recognition of a
// statement file by the installed recognizer set. A file may be refused (zuna::Error); any other
// exception, a crash or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "import/csv_reader.hpp"
#include "import/recognizer_set.hpp"
#include "fuzz_input_file.hpp"

namespace {

using namespace zuna::importer;

std::vector<CsvOptions> option_sets() {
  CsvOptions plain;

  CsvOptions marked;
  marked.encoding = Encoding::Iso8859_15;
  marked.header_marker = "Buchungstag";
  marked.skip_malformed_rows = true;
  marked.table_ends_at_empty_record = true;
  marked.footer_lines = 1;

  CsvOptions named;
  named.encoding = Encoding::Utf16Le;
  named.column_names = std::vector<std::string>{"Datum", "Text", "Betrag"};
  named.separator = ',';
  named.notation = NumberNotation::DecimalPoint;
  named.drop_column = 1;

  CsvOptions prefixed;
  prefixed.encoding = Encoding::Windows1250;
  prefixed.skip_leading_lines = 2;
  prefixed.skip_line_numbers = {4, 5};
  prefixed.header_prefix = "\"Datum";
  prefixed.expected_columns = std::vector<std::string>{"Datum", "Betrag"};
  prefixed.recognise_numbers = false;
  prefixed.skip_malformed_rows = true;

  return {plain, marked, named, prefixed};
}

const RecognizerSet& installed_recognizers() {
  static const RecognizerSet set = [] {
    std::ifstream in(ZUNA_FUZZ_SUPPLDATA_DIR "/accountident.zuna", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return RecognizerSet::from_json(text.str());
  }();
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<CsvOptions> options = option_sets();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& option : options) {
    try {
      read_csv_bytes(bytes, option, "fuzz.csv");
    } catch (const zuna::Error&) {
    }
  }
  // Numbers are cheap to read; only short inputs look like one.
  if (size < 64) {
    parse_number(bytes, NumberNotation::German);
    parse_number(bytes, NumberNotation::DecimalPoint);
  }
  const zuna::fuzz::FuzzInputFile file(data, size, ".csv");
  try {
    installed_recognizers().account_info_identifier(file.path());
  } catch (const zuna::Error&) {
  }
  return 0;
}
