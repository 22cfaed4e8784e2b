// The workbook reader: every sheet of a workbook read from a file. A workbook may be refused
// (zuna::Error); any other exception, a crash or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>

#include "core/error.hpp"
#include "import/xlsx_reader.hpp"
#include "fuzz_input_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zuna::fuzz::FuzzInputFile file(data, size, ".xlsx");
  try {
    const zuna::importer::XlsxReader reader(file.path());
    for (const auto& name : reader.sheet_names()) {
      try {
        reader.read_sheet(name);
      } catch (const zuna::Error&) {
      }
    }
  } catch (const zuna::Error&) {
  }
  return 0;
}
