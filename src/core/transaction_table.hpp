#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuna::core {

// One normalised booking. Dates are whole days; every field may be missing.
struct Booking {
  std::optional<std::chrono::sys_days> time1;  // booking date
  std::optional<std::chrono::sys_days> time2;  // value date
  std::optional<std::chrono::sys_days> month;  // first day of the booking month
  std::optional<std::string> act;              // kind of booking
  std::optional<std::string> text;             // booking text
  std::optional<double> val;                   // signed amount, income positive
  std::optional<std::string> cat;
  std::optional<std::string> main_cat;
  std::optional<std::int64_t> id;       // where read from the database
  std::optional<std::int64_t> file_id;  // where read from the database
  // Cash book only.
  std::optional<std::string> acc_name;
  std::optional<std::string> cashcat;
  // Roundies only.
  std::optional<double> roundies;
  std::optional<std::string> acc_origin;
};

using TransactionTable = std::vector<Booking>;

}  // namespace zuna::core
