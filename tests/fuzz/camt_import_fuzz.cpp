// The camt.052 import from a file, as the data worker reads it. A report may be refused
// (zuna::Error); any other exception, a crash or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>

#include "core/error.hpp"
#include "core/language_dictionary.hpp"
#include "import/camt_import.hpp"
#include "fuzz_input_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zuna::core::LanguageDictionary dictionary;
  const zuna::fuzz::FuzzInputFile file(data, size, ".xml");
  try {
    zuna::importer::read_camt_report(file.path(), dictionary.language("deu"));
  } catch (const zuna::Error&) {
  }
  return 0;
}
