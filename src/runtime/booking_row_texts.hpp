#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/locale_format.hpp"
#include "core/transaction_table.hpp"
#include "runtime/dataset_catalog.hpp"

namespace zuna::runtime {

// One booking as the bookings view shows it: the row id and the texts of the columns
// booking date, value date, month, kind, text, amount, category, main category, account and
// cash category. A missing value date shows the booking date; other missing values show empty.
struct BookingRowTexts {
  std::int64_t id = 0;
  std::array<std::string, 10> cells;
};

BookingRowTexts booking_row_texts(const core::Booking& booking, const ListedDataset& dataset,
                                  const core::LocaleFormat& format);

// The cached fields that the date and amount columns sort by, so that "10,00 €" comes after
// "9,00 €" and months follow the calendar.
enum class SortField { Time1, Time2, Val };
// Missing values sort first.
int compare_bookings(const core::Booking& a, const core::Booking& b, SortField field);

}  // namespace zuna::runtime
