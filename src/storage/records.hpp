#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/transaction_table.hpp"

namespace zuna::storage {

using OptionalDate = std::optional<std::chrono::sys_days>;
using OptionalText = std::optional<std::string>;

// Full rows of the database tables, in column order. Writers leave id unset; readers fill it.

struct Datafile {
  std::int64_t id = 0;
  OptionalText filename;
  OptionalText account_name;
  OptionalText rawdata_table;
  OptionalText process_type;
};

struct Account_data {
  std::int64_t id = 0;
  OptionalDate time1;
  OptionalDate time2;
  OptionalDate month;
  OptionalText act;
  OptionalText booking_text;
  std::optional<double> booking_value;
  OptionalText category;
  OptionalText main_category;
  std::optional<std::int64_t> datafile_id;
};

struct Cashbook_data {
  std::int64_t id = 0;
  OptionalDate time1;
  OptionalDate time2;
  OptionalDate month;
  OptionalText act;
  OptionalText booking_text;
  std::optional<double> booking_value;
  OptionalText category;
  OptionalText main_category;
  OptionalText account_to_credit;
  OptionalText cash_category;
};

struct Roundies_data {
  std::int64_t id = 0;
  OptionalDate time1;
  OptionalDate time2;
  OptionalDate month;
  OptionalText act;
  OptionalText booking_text;
  std::optional<double> booking_value;
  OptionalText category;
  OptionalText main_category;
  std::optional<double> roundies;
  OptionalText acc_origin;
};

struct Categories {
  std::int64_t id = 0;
  OptionalText search_string;
  OptionalText category;
  OptionalText main_category;
  bool income_cattype = false;
  OptionalText language;

  bool operator==(const Categories&) const = default;
};

struct Machine_Traindata {
  std::int64_t id = 0;
  OptionalText scan_text;
  OptionalText category;
  OptionalText language;
};

// A row of one booking table made from a row of another: the eight columns they share.
template <typename To, typename From>
To with_booking_columns(const From& from) {
  To to;
  to.time1 = from.time1;
  to.time2 = from.time2;
  to.month = from.month;
  to.act = from.act;
  to.booking_text = from.booking_text;
  to.booking_value = from.booking_value;
  to.category = from.category;
  to.main_category = from.main_category;
  return to;
}

// A booking of the shared table type from a row of a booking table: the eight columns they share.
template <typename Row>
core::Booking booking_columns(const Row& row) {
  core::Booking booking;
  booking.time1 = row.time1;
  booking.time2 = row.time2;
  booking.month = row.month;
  booking.act = row.act;
  booking.text = row.booking_text;
  booking.val = row.booking_value;
  booking.cat = row.category;
  booking.main_cat = row.main_category;
  return booking;
}

}  // namespace zuna::storage
