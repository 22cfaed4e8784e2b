#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/locale_format.hpp"
#include "core/transaction_table.hpp"

namespace zuna::dashboard {

// A category rule as the dashboard shows it: line breaks of the names already "<br>".
struct CategoryRow {
  std::optional<std::string> search_strings;
  std::optional<std::string> cat;
  std::optional<std::string> main_cat;
  bool income_cattype = false;
};

using CategoryTable = std::vector<CategoryRow>;

// The column the bookings are summed by.
enum class Level { MainCategory, Category };

struct MonthSum {
  std::chrono::sys_days month;
  double sum = 0.0;
};

struct NamedSum {
  std::string name;
  double sum = 0.0;
  // From the first category rule naming it; a name no rule knows has none.
  std::optional<bool> income;
};

struct SortedData {
  std::vector<MonthSum> months;  // oldest to newest
  std::vector<std::string> month_hovertexts;
  std::vector<NamedSum> income;  // ascending
  std::vector<NamedSum> cost;    // largest sum (smallest spending) first
};

// What a month's hover text needs: the locale's month names and currency, and the texts
// `hoverinfo_month` [0] (heading) and [1] (balance caption).
struct MonthHoverFormat {
  const core::LocaleFormat& locale;
  std::string heading;
  std::string balance;
};

// Sums per month and per name of the level, every sum rounded to cents. Expects the bookings
// newest first, as the database gives them. Bookings without a month or without a name of
// the level count only where they have one.
SortedData sort_data(std::span<const core::Booking> bookings, Level level, const CategoryTable& categories,
                     const MonthHoverFormat& hover);

double round_to_cents(double value);

}  // namespace zuna::dashboard
