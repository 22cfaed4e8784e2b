/*
 * Pins the mapping between calendar days and signed 64-bit nanosecond counts in both directions,
 * including days before 1970, the missing date and counts that fall inside a day.
 */
#include "storage/date_encoding.hpp"

#include <gtest/gtest.h>

namespace zuna::storage {
namespace {

using namespace std::chrono;

TEST(DateEncoding, DaysBecomeNanosecondsSince1970AndBack) {
  struct Case {
    sys_days date;
    std::int64_t nanoseconds;
  };
  const Case cases[] = {
      {sys_days(1970y / January / 1), 0},
      {sys_days(1970y / January / 2), 86'400'000'000'000},
      {sys_days(1969y / December / 31), -86'400'000'000'000},
      {sys_days(2024y / June / 28), 1'719'532'800'000'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nanoseconds);
    EXPECT_EQ(encode_date(c.date), c.nanoseconds);
    EXPECT_EQ(decode_date(c.nanoseconds), c.date);
  }
}

TEST(DateEncoding, MissingDateIsTheSmallestInteger) {
  EXPECT_EQ(encode_date(std::nullopt), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(decode_date(MISSING_DATE), std::nullopt);
}

TEST(DateEncoding, TimeOfDayIsCutToItsDay) {
  EXPECT_EQ(decode_date(86'400'000'000'000 + 3'600'000'000'000), sys_days(1970y / January / 2));
  // One nanosecond before 1970 belongs to the previous day, so decoding has to round down; a
  // division that truncates toward zero would give January 1.
  EXPECT_EQ(decode_date(-1), sys_days(1969y / December / 31));
}

}  // namespace
}  // namespace zuna::storage
