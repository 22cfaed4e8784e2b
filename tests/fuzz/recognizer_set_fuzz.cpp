// The recognizer file. A file may be refused (zuna::Error); any other exception, a crash or
// undefined behaviour is a fault, and so is a set that does not read back as itself once written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "import/recognizer_set.hpp"

namespace {

using zuna::importer::RecognizerSet;

std::optional<RecognizerSet> read_set(std::string_view text) {
  try {
    return RecognizerSet::from_json(text);
  } catch (const zuna::Error&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto set = read_set(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!set) return 0;
  const auto written = read_set(set->to_json());
  if (!written || !(*written == *set)) {
    std::fputs("a recognizer set written to its file does not read back as the same set\n", stderr);
    std::abort();
  }
  return 0;
}
