#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace zuna::storage {

// Dates are stored as nanoseconds since 1970-01-01 00:00 without time zone; a missing date is
// the smallest 64-bit integer.
inline constexpr std::int64_t MISSING_DATE = std::numeric_limits<std::int64_t>::min();

std::int64_t encode_date(const std::optional<std::chrono::sys_days>& date);
std::optional<std::chrono::sys_days> decode_date(std::int64_t nanoseconds);

}  // namespace zuna::storage
