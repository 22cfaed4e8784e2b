#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/language_dictionary.hpp"
#include "storage/connection.hpp"

namespace zuna::importer {

// Turns the long-term file of versions before the database (";"-separated UTF-8, a header,
// nine columns in either of two layouts) into one long-term dataset per account, named with the
// dictionary's prefix, creating or extending it. A file that cannot be read or has another
// column count imports nothing; storage failures throw StorageError.
void longtermdata_import(storage::Connection& conn, const std::filesystem::path& file,
                         const core::DictLanguage& dictionary);

// A date as the old files wrote it: "2024-01-31", "31.01.2024", either with a time of day that is
// dropped ("2024-01-31 00:00:00", "2024-01-31T08:15:00"), or a month "2024-01" (its first day).
std::optional<std::chrono::sys_days> parse_longterm_date(std::string_view text);

}  // namespace zuna::importer
