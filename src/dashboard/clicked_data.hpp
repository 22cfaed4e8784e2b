#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "core/transaction_table.hpp"
#include "dashboard/page_element.hpp"
#include "dashboard/sort_data.hpp"

namespace zuna::dashboard {

// What a bar or pie chart shows after a click: the overview of the main categories, or the
// categories of the clicked main category (detail).
struct ClickedData {
  std::vector<std::string> names;
  std::vector<double> amounts;  // absolute sums
  std::vector<double> shares;   // of the total of the amounts; 0 when that total is 0
  std::string title;
  std::vector<std::string> hovertexts;
  bool detail = false;
};

// The label of the first clicked point, or "" for no click data or a point without a text label.
std::string clicked_label(const Json& click_data);

// "cost-data" shows the cost list, every other main tab the income list.
ClickedData prepare_clicked_data(std::span<const core::Booking> subset, const Json& click_data,
                                 const std::string& main_tab, const CategoryTable& categories,
                                 const core::DictSection& texts, const core::LocaleFormat& locale);

}  // namespace zuna::dashboard
