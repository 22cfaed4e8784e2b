#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "dashboard/page_element.hpp"

namespace zuna::dashboard {

// The element trees of the dashboard page and their styles, free of any data state.

Json TABS_GENERAL();
Json TAB_STYLE();
Json TAB_SELECTED_STYLE();

// Earliest and latest booking date of a dataset; missing for a dataset without bookings.
struct DateBounds {
  std::optional<std::chrono::sys_days> first;
  std::optional<std::chrono::sys_days> last;
};

// The whole page as it loads. Without a picture the picture block is left out.
Json page_layout(const core::DictSection& texts, const std::vector<std::string>& dataset_names,
                 const std::optional<std::string>& picture_address);

Json maintab_subheader(const core::DictSection& texts, const std::string& main_tab);

Json date_selection(const core::DictSection& texts, const DateBounds& bounds, bool compare);

// Shown instead of pickers and charts for a dataset without bookings, which would only draw
// empty charts on an arbitrary time axis.
Json no_bookings_note(const std::string& note);

Json sum_heading(const core::LocaleFormat& locale, double amount);

// The content of a chart area: caption and total, the period note, then the chart element.
Json chart_area_content(const core::DictSection& texts, const std::string& caption, const Json& total_heading,
                        Json chart);

// "YYYY-MM-DD", as the date pickers exchange dates.
std::string iso_date(std::chrono::sys_days day);
// A picker's date: nothing for null, the day of "YYYY-MM-DD" (anything after the day, such as
// a time, is ignored); throws std::invalid_argument for any other value.
std::optional<std::chrono::sys_days> parse_picker_date(const Json& value);

}  // namespace zuna::dashboard
