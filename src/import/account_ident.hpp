#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/raw_table.hpp"
#include "import/recognizer_set.hpp"
#include "import/statement_file.hpp"

namespace zuna::importer {

// Mode "capy": day.month.four-digit year; any other mode: day.month.two-digit year.
// Day and month may have one or two digits; a text that does not fit is no date.
std::optional<std::chrono::sys_days> dateadjuster(std::string_view text, std::string_view mode);

// What one recognizer makes of a file; result type "other_acctype" when it is not its format.
struct RecognizerResult {
  std::string result_type;
  core::RawTable raw;
};

inline constexpr std::string_view OTHER_ACCTYPE = "other_acctype";

// A variant that cannot read the file, or whose fix-ups fail, counts as a non-match.
RecognizerResult run_recognizer(const Recognizer& recognizer, StatementFile& file);

}  // namespace zuna::importer
