/*
 * Builds the strings that charts show, from one dictionary section and one locale format. The
 * constructor looks up the texts that are needed repeatedly; the methods then only combine them
 * with formatted months and amounts. A title contains the period, which in turn joins two
 * month-and-year texts, while ticks and labels each pass a single value to the locale format.
 */
#include "charts/chart_texts.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zuna::charts {

namespace {

// Pushes the amount clear of the average label's first line.
constexpr std::string_view AVERAGE_INDENT = "        ";

}  // namespace

// Members are initialised in the order of the class declaration, so plotting_vars_ is already
// filled when the last two read it. The parameter of nearly the same name has been moved from by
// then.
ChartTexts::ChartTexts(core::DictSection plotting_vars, core::LocaleFormat format)
    : plotting_vars_(std::move(plotting_vars)),
      format_(std::move(format)),
      category_axis_label_(core::text(plotting_vars_, "ax_catlabel", 0)),
      period_separator_(" " + core::text(plotting_vars_, "separator_months", 0) + " ") {}

const std::string& ChartTexts::text(std::string_view key, std::size_t position) const {
  return core::text(plotting_vars_, key, position);
}

std::string ChartTexts::month_year(std::chrono::sys_days month) const {
  const std::chrono::year_month_day day(month);
  return format_.month_abbrev(static_cast<unsigned>(day.month())) + " " +
         std::to_string(static_cast<int>(day.year()));
}

// The months may come in any order, since the oldest and newest are searched for. A single month
// appears on both sides of the separator.
std::string ChartTexts::period(const MonthTable& months) const {
  if (months.empty()) return {};
  const auto [oldest, newest] =
      std::minmax_element(months.begin(), months.end(),
                          [](const MonthRow& a, const MonthRow& b) { return a.month < b.month; });
  return month_year(oldest->month) + period_separator_ + month_year(newest->month);
}

std::string ChartTexts::title_with_period(const std::string& title,
                                          const MonthTable& months) const {
  if (months.empty()) return title;
  return title + "\n(" + period(months) + ")";
}

std::string ChartTexts::month_tick(std::chrono::sys_days month, bool with_year) const {
  const std::chrono::year_month_day day(month);
  std::string tick = format_.month_abbrev(static_cast<unsigned>(day.month()));
  if (with_year) tick += "\n" + std::to_string(static_cast<int>(day.year()));
  return tick;
}

// Cuts towards zero before formatting, so 1999.9 shows as 1999 and -1.9 as -1.
std::string ChartTexts::currency_tick(double value) const {
  return format_.currency(std::trunc(value), 0);
}

std::string ChartTexts::value_label(double value) const { return format_.currency(value, 2); }

std::string ChartTexts::percentage(double share) const {
  return format_.number(share, 1, false) + "%";
}

std::string ChartTexts::average_label(double average) const {
  return std::string(AVERAGE_INDENT) + format_.currency(average, 2);
}

}  // namespace zuna::charts
