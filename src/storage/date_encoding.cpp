#include "storage/date_encoding.hpp"

namespace zuna::storage {
namespace {
constexpr std::int64_t NANOSECONDS_PER_DAY = 86'400'000'000'000;
}

std::int64_t encode_date(const std::optional<std::chrono::sys_days>& date) {
  if (!date) return MISSING_DATE;
  return std::int64_t{date->time_since_epoch().count()} * NANOSECONDS_PER_DAY;
}

std::optional<std::chrono::sys_days> decode_date(std::int64_t nanoseconds) {
  if (nanoseconds == MISSING_DATE) return std::nullopt;
  // Floor, so that a stored time of day before 1970 still gives its own day.
  std::int64_t days = nanoseconds / NANOSECONDS_PER_DAY;
  if (nanoseconds % NANOSECONDS_PER_DAY < 0) --days;
  return std::chrono::sys_days(std::chrono::days(days));
}

}  // namespace zuna::storage
