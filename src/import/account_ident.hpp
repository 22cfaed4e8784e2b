#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/raw_table.hpp"
#include "import/recognizer_set.hpp"
#include "import/statement_file.hpp"

namespace zuna::importer {

// Mode "capy": day.month.four-digit year; "iso": year-month-day; any other mode:
// day.month.two-digit year.
// Day and month may have one or two digits; a text that does not fit is no date.
std::optional<std::chrono::sys_days> dateadjuster(std::string_view text, std::string_view mode);

// What one recognizer makes of a file; result type "other_acctype" when it is not its format.
struct RecognizerResult {
  std::string result_type;
  core::RawTable raw;
  const ReadingVariant* variant = nullptr;  // the one that matched
  Encoding encoding = Encoding::Utf8;       // the file was read in
  CsvReadNotes notes;
  // Row -> column -> the text of a date cell that is no date.
  std::map<std::size_t, std::map<std::size_t, std::string>> unreadable_dates;
};

inline constexpr std::string_view OTHER_ACCTYPE = "other_acctype";

// A variant that cannot read the file, or whose fix-ups fail, counts as a non-match of that variant. With
// skip_malformed_rows, rows with too many fields are left out (and noted) instead.
RecognizerResult run_recognizer(const Recognizer& recognizer, StatementFile& file, bool skip_malformed_rows = false);

}  // namespace zuna::importer
