#pragma once

#include <array>
#include <string_view>

#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "dashboard/page_element.hpp"

namespace zuna::dashboard {

// Bar colours, the largest amount first. Bars beyond the 24th repeat the list from its start.
inline constexpr std::array<std::string_view, 24> BARPLOT_COLORS{
    "#007bb7", "#ff7e00", "#1c9524", "#dc2317", "#956cbf", "#905548", "#e67cc3", "#808080",
    "#c0bb0f", "#00c0d1", "#49ade4", "#ffb571", "#5ad15e", "#ec7d7b", "#c7b1dd", "#c08c81",
    "#f5cee9", "#b3b3b3", "#e5e15e", "#4fe1ef", "#003c5d", "#ac4c00", "#0a4e0e", "#841009"};

// The amounts the logarithmic bar axis may mark: 1, 2.5, 5 and 7.5 times each power of ten
// from 1 to 100 million, which covers a long-term dataset's sums.
std::array<double, 36> barplot_tick_values();

// The plotly.js layouts every chart starts from, made once for the process locale and the
// dashboard texts. Figures take their own copy; nobody changes these after construction.
struct ChartTemplates {
  ChartTemplates(const core::LocaleFormat& locale, const core::DictSection& texts);

  Json BARPLOT_LAYOUT;
  Json PIEPLOT_LAYOUT;
  Json MONTHPLOT_LAYOUT;
};

}  // namespace zuna::dashboard
