/*
 * Turns a chart click and a range of bookings into the names, amounts, shares, title and hover
 * texts of a bar or pie chart. The clicked label decides the level: a main category found among
 * the bookings opens its categories, anything else gives the overview. sort_data then sums the
 * bookings, and the main tab picks its cost or income list. The result vectors run in parallel,
 * one place per list entry.
 */
#include "dashboard/clicked_data.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

namespace zuna::dashboard {

namespace {

bool is_main_category_of(std::span<const core::Booking> subset, const std::string& name) {
  // The empty name stands for "nothing clicked", so it must not match a booking whose main
  // category is empty.
  return !name.empty() && std::any_of(subset.begin(), subset.end(),
                                      [&](const core::Booking& b) { return b.main_cat == name; });
}

core::TransactionTable bookings_of_main_category(std::span<const core::Booking> subset, const std::string& name) {
  core::TransactionTable bookings;
  std::copy_if(subset.begin(), subset.end(), std::back_inserter(bookings),
               [&](const core::Booking& b) { return b.main_cat == name; });
  return bookings;
}

// A blank before a line break would indent the second line of the title; one blank reads well.
std::string without_blank_breaks(std::string name) {
  constexpr std::string_view blank_break = " <br>";
  // The break goes together with its blank: "Living <br>Costs" becomes "Living Costs", while
  // "Living<br>Costs" keeps its break.
  for (auto at = name.find(blank_break); at != std::string::npos; at = name.find(blank_break, at + 1)) {
    name.replace(at, blank_break.size(), " ");
  }
  return name;
}

std::string hovertext(const std::string& name, double amount, double share, const std::string& sign,
                      const core::DictSection& texts, const core::LocaleFormat& locale) {
  // The amount arrives without its sign, so the sign is put in as text. The share is a fraction:
  // 0.1234 reads as 12.34 with the locale's decimal point.
  return "<b>" + name + "</b><br><br>" + core::text(texts, "hoverinfo_piebar", 0) + sign +
         locale.currency(amount) + "<br>" + core::text(texts, "hoverinfo_piebar", 1) + " " +
         locale.number(share * 100.0, 2, false) + " %";
}

}  // namespace

std::string clicked_label(const Json& click_data) {
  // Click data is null until something is clicked, so the shape is tested at each level before it
  // is read. Any other shape ends in the empty name, which leads to the overview.
  if (!click_data.is_object()) return {};
  const auto points = click_data.find("points");
  if (points == click_data.end() || !points->is_array() || points->empty()) return {};
  const auto& first = points->front();
  if (!first.is_object()) return {};
  const auto label = first.find("label");
  if (label == first.end() || !label->is_string()) return {};
  return label->get<std::string>();
}

ClickedData prepare_clicked_data(std::span<const core::Booking> subset, const Json& click_data,
                                 const std::string& main_tab, const CategoryTable& categories,
                                 const core::DictSection& texts, const core::LocaleFormat& locale) {
  ClickedData result;
  const auto name = clicked_label(click_data);
  const MonthHoverFormat month_hover{locale, core::text(texts, "hoverinfo_month", 0),
                                     core::text(texts, "hoverinfo_month", 1)};
  SortedData sorted;
  // A label that is no main category of these bookings leads back to the overview. That covers a
  // click on a category in the detail view, and a main category that has no booking in the chosen
  // dates.
  if (is_main_category_of(subset, name)) {
    result.detail = true;
    result.title = "<b>" + core::text(texts, "labels_pie_bar_sub", 2) + " in " + without_blank_breaks(name) + "</b>";
    sorted = sort_data(bookings_of_main_category(subset, name), Level::Category, categories, month_hover);
  } else {
    result.title = "<b>" + core::text(texts, "labels_pie_bar_main", 2) + "</b>";
    sorted = sort_data(subset, Level::MainCategory, categories, month_hover);
  }

  const bool cost_tab = main_tab == "cost-data";
  const auto& list = cost_tab ? sorted.cost : sorted.income;
  const std::string sign = cost_tab ? " -" : " +";
  for (const auto& entry : list) {
    result.names.push_back(entry.name);
    // The chosen list already fixes the sign for the hover text, and a logarithmic axis has no
    // place for negative amounts.
    result.amounts.push_back(std::abs(entry.sum));
  }
  const double total = std::accumulate(result.amounts.begin(), result.amounts.end(), 0.0);
  for (std::size_t i = 0; i < result.amounts.size(); ++i) {
    // Amounts of 30 and 10 give shares of 0.75 and 0.25. If all amounts are 0 the share is set to
    // 0, since 0 / 0 would put NaN into the chart and its hover text.
    const double share = total > 0.0 ? result.amounts[i] / total : 0.0;
    result.shares.push_back(share);
    result.hovertexts.push_back(hovertext(result.names[i], result.amounts[i], share, sign, texts, locale));
  }
  return result;
}

}  // namespace zuna::dashboard
