/*
 * Sums one set of bookings twice, by month and by name. The steps on the names have a fixed order:
 * sum_per_name sorts them by sum, attach_income_flags adds each name's flag without moving a row,
 * and income_list and cost_list then read that same list, the first by flag and sum, the second by
 * position. Nothing is kept between calls.
 */
#include "dashboard/sort_data.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace zuna::dashboard {

namespace {

using std::chrono::sys_days;

const std::optional<std::string>& level_column(const core::Booking& booking, Level level) {
  return level == Level::MainCategory ? booking.main_cat : booking.cat;
}

const std::optional<std::string>& level_column(const CategoryRow& row, Level level) {
  return level == Level::MainCategory ? row.main_cat : row.cat;
}

// In the order of first occurrence, then reversed: newest-first bookings give oldest first.
std::vector<MonthSum> sum_per_month(std::span<const core::Booking> bookings) {
  std::vector<MonthSum> months;
  // Maps a month, as its days since the epoch, to its place in months, so the vector keeps the
  // order of first occurrence that a hash map would lose.
  std::unordered_map<int, std::size_t> position;
  for (const auto& booking : bookings) {
    if (!booking.month) continue;
    const int key = booking.month->time_since_epoch().count();
    const auto [found, added] = position.try_emplace(key, months.size());
    if (added) months.push_back({*booking.month, 0.0});
    months[found->second].sum += booking.val.value_or(0.0);
  }
  std::reverse(months.begin(), months.end());
  // Rounded once at the end, so that rounding errors do not add up over the bookings.
  for (auto& month : months) month.sum = round_to_cents(month.sum);
  return months;
}

// Largest sum first; equal sums in name order.
std::vector<NamedSum> sum_per_name(std::span<const core::Booking> bookings, Level level) {
  // The keys point into the bookings' own strings, which outlive this call; the names are copied
  // only when the list is built.
  std::unordered_map<std::string_view, double> sums;
  for (const auto& booking : bookings) {
    const auto& name = level_column(booking, level);
    if (name) sums[*name] += booking.val.value_or(0.0);
  }
  std::vector<NamedSum> list;
  list.reserve(sums.size());
  for (const auto& [name, sum] : sums) list.push_back({std::string(name), round_to_cents(sum), std::nullopt});
  // The map has no set order, so the names are sorted first and the stable sort by sum keeps that
  // order among equals: B 5, A 5, C 9 becomes C, A, B.
  std::sort(list.begin(), list.end(), [](const NamedSum& a, const NamedSum& b) { return a.name < b.name; });
  std::stable_sort(list.begin(), list.end(), [](const NamedSum& a, const NamedSum& b) { return a.sum > b.sum; });
  return list;
}

void attach_income_flags(std::vector<NamedSum>& list, Level level, const CategoryTable& categories) {
  std::unordered_map<std::string_view, bool> first_flag;
  for (const auto& row : categories) {
    const auto& name = level_column(row, level);
    // try_emplace keeps the first rule's flag when several rules share a name, even where they
    // disagree.
    if (name) first_flag.try_emplace(*name, row.income_cattype);
  }
  for (auto& entry : list) {
    const auto found = first_flag.find(entry.name);
    if (found != first_flag.end()) entry.income = found->second;
  }
}

std::vector<NamedSum> income_list(const std::vector<NamedSum>& list) {
  std::vector<NamedSum> income;
  // An unset flag does not equal true, so a name without a rule stays out, as does an income name
  // with a negative sum.
  std::copy_if(list.begin(), list.end(), std::back_inserter(income),
               [](const NamedSum& entry) { return entry.income == true && entry.sum >= 0.0; });
  std::stable_sort(income.begin(), income.end(), [](const NamedSum& a, const NamedSum& b) { return a.sum < b.sum; });
  return income;
}

// Everything after as many rows as the income list has: the income rows stand first in a
// list sorted largest first, as their sums are never negative.
std::vector<NamedSum> cost_list(const std::vector<NamedSum>& list, std::size_t income_count) {
  if (income_count >= list.size()) return {};
  return {list.begin() + static_cast<std::ptrdiff_t>(income_count), list.end()};
}

std::string month_hovertext(const MonthSum& month, const MonthHoverFormat& hover) {
  const std::chrono::year_month_day date(month.month);
  const auto month_name = hover.locale.month_full(static_cast<unsigned>(date.month()));
  return "<b>" + hover.heading + "<br>" + month_name + " " + std::to_string(static_cast<int>(date.year())) +
         "</b><br><br>" + hover.balance + " " + hover.locale.currency(month.sum);
}

}  // namespace

// Halves go away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double round_to_cents(double value) { return std::round(value * 100.0) / 100.0; }

SortedData sort_data(std::span<const core::Booking> bookings, Level level, const CategoryTable& categories,
                     const MonthHoverFormat& hover) {
  SortedData result;
  result.months = sum_per_month(bookings);
  result.month_hovertexts.reserve(result.months.size());
  for (const auto& month : result.months) result.month_hovertexts.push_back(month_hovertext(month, hover));

  auto list = sum_per_name(bookings, level);
  attach_income_flags(list, level, categories);
  result.income = income_list(list);
  result.cost = cost_list(list, result.income.size());
  return result;
}

}  // namespace zuna::dashboard
