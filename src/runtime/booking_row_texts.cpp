/*
 * Builds the ten column texts of a booking and compares bookings by their raw fields instead of
 * those texts. Cells are filled by position, so their order must match the columns of the view.
 * The dataset decides whether account and cash category come from the booking or are the same for
 * all its rows.
 */
#include "runtime/booking_row_texts.hpp"

#include <chrono>

namespace zuna::runtime {
namespace {

// The cash-category column of any dataset but the cash book.
constexpr const char* NOT_USED = "not used";

std::string date_text(const std::optional<std::chrono::sys_days>& day, const core::LocaleFormat& format) {
  return day ? format.date(*day) : std::string();
}

std::string month_text(const std::optional<std::chrono::sys_days>& day, const core::LocaleFormat& format) {
  if (!day) return {};
  const std::chrono::year_month_day ymd(*day);
  return format.month_abbrev(static_cast<unsigned>(ymd.month())) + " " + std::to_string(static_cast<int>(ymd.year()));
}

template <typename T>
int compare_optional(const std::optional<T>& a, const std::optional<T>& b) {
  // With a value missing, presence decides: missing against present gives 0 - 1 = -1, the reverse
  // 1, and two missing values 0, which keeps the ordering consistent.
  if (!a || !b) return static_cast<int>(a.has_value()) - static_cast<int>(b.has_value());
  return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

}  // namespace

BookingRowTexts booking_row_texts(const core::Booking& booking, const ListedDataset& dataset,
                                  const core::LocaleFormat& format) {
  BookingRowTexts row;
  // A booking without a row id gets 0, so 0 does not identify a stored row.
  row.id = booking.id.value_or(0);
  row.cells[0] = date_text(booking.time1, format);
  row.cells[1] = booking.time2 ? date_text(booking.time2, format) : row.cells[0];
  // The month falls back to the booking date when the month field is missing; with neither, the
  // cell stays empty.
  row.cells[2] = month_text(booking.month ? booking.month : booking.time1, format);
  row.cells[3] = booking.act.value_or("");
  row.cells[4] = booking.text.value_or("");
  row.cells[5] = booking.val ? format.currency(*booking.val) : std::string();
  row.cells[6] = booking.cat.value_or("");
  row.cells[7] = booking.main_cat.value_or("");
  if (dataset.is_cashbook()) {
    row.cells[8] = booking.acc_name.value_or("");
    row.cells[9] = booking.cashcat.value_or("");
  } else {
    // Outside the cash book the account is a property of the dataset, so the booking's own
    // acc_name is not shown.
    row.cells[8] = dataset.account_name;
    row.cells[9] = NOT_USED;
  }
  return row;
}

int compare_bookings(const core::Booking& a, const core::Booking& b, SortField field) {
  switch (field) {
    case SortField::Time1: return compare_optional(a.time1, b.time1);
    case SortField::Time2: return compare_optional(a.time2, b.time2);
    case SortField::Val: return compare_optional(a.val, b.val);
  }
  return 0;
}

}  // namespace zuna::runtime
