#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zuna::importer {

// Why a file cannot be read for an import ("no such file", "permission denied", "is a
// directory", "is not a regular file"), or nothing when it can. The type is looked at before
// the file is opened: opening a named pipe for reading waits for a writer, perhaps for ever.
std::optional<std::string> why_unreadable(const std::filesystem::path& file);

// Twenty years of a household's bookings, 2,000 a year, take about 7 MB as a bank's CSV and
// 40 MB as a camt.052 report; a larger file is most likely no statement. A CSV import holds
// about eight times the file in memory while it runs, so its limit is lower.
constexpr std::uintmax_t MAX_CSV_FILE_BYTES = std::uintmax_t{20} << 20;
constexpr std::uintmax_t MAX_STATEMENT_FILE_BYTES = std::uintmax_t{100} << 20;

// Why a file is too large to import under `limit` bytes, or nothing when it is not; its size is
// all that is read.
std::optional<std::string> why_too_large(const std::filesystem::path& file, std::uintmax_t limit);

}  // namespace zuna::importer
