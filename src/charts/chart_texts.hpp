#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "charts/chart_data.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"

namespace zuna::charts {

// The texts of the charts: the dictionary section "Plotting_vars" and everything the locale
// formats (periods, currency ticks, value labels, percentages, month names).
class ChartTexts {
 public:
  ChartTexts(core::DictSection plotting_vars, core::LocaleFormat format);

  // A text of "Plotting_vars"; a missing key throws std::logic_error.
  const std::string& text(std::string_view key, std::size_t position) const;
  const std::string& category_axis_label() const { return category_axis_label_; }

  // Oldest and newest month as "Jan 2023 bis Dez 2023"; empty without months.
  std::string period(const MonthTable& months) const;
  // The title, a line feed and the period in parentheses (the title alone without months).
  std::string title_with_period(const std::string& title, const MonthTable& months) const;
  // Month names of the month chart's axis; with the year on a second line.
  std::string month_tick(std::chrono::sys_days month, bool with_year) const;

  // Value axis: cut to a whole number, currency with grouping, no decimals ("1 500 €").
  std::string currency_tick(double value) const;
  // Bar ends: currency with grouping and two decimals ("-1 234,56 €").
  std::string value_label(double value) const;
  // Pie slices: one decimal and "%" ("12,5%").
  std::string percentage(double share) const;
  // The amount beside the month chart's average line.
  std::string average_label(double average) const;

 private:
  std::string month_year(std::chrono::sys_days month) const;

  core::DictSection plotting_vars_;
  core::LocaleFormat format_;
  std::string category_axis_label_;
  std::string period_separator_;
};

}  // namespace zuna::charts
