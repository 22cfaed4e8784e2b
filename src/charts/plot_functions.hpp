#pragma once

#include <vector>

#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/chart_style.hpp"
#include "charts/chart_texts.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"

namespace zuna::charts {

// The chart renderer of an export: draws each chart off-screen and writes it as one PNG file.
// Texts come from the dictionary section "Plotting_vars" and the caller; amounts, month names
// and percentages from the locale format. A chart that cannot be drawn or written throws
// ChartError and leaves no file; nothing is kept between charts.
class PlotFunctions {
 public:
  // `dictionary` is the language of the export; `format` the data worker's locale.
  PlotFunctions(const core::DictLanguage& dictionary, core::LocaleFormat format,
                ChartStyle style = {});

  // Each draws one chart entry; the month table gives the period of the title (and the month
  // chart its average). They return the value-axis limits used.
  AxisLimits monthplotter(const MonthChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                          const MonthTable& months) const;
  CostAxisLimits costplotter(const CostChartEntry& entry,
                             const AxisInstruction<CostAxisLimits>& axis,
                             const MonthTable& months) const;
  AxisLimits boxplotter(const BookingChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                        const MonthTable& months) const;
  AxisLimits violinplotter(const BookingChartEntry& entry, const AxisInstruction<AxisLimits>& axis,
                           const MonthTable& months) const;

  // The value-axis limits that hold all data of every part of a split chart (with their value
  // labels), so that the parts, each drawn with these limits, stay comparable and complete.
  AxisLimits shared_month_limits(const std::vector<MonthChartEntry>& parts, const MonthTable& months) const;
  CostAxisLimits shared_cost_limits(const std::vector<CostChartEntry>& parts, const MonthTable& months) const;
  AxisLimits shared_booking_limits(const std::vector<BookingChartEntry>& parts) const;

  void overviewplot(const BarTable& left, const BarTable& right, const MonthTable& months,
                    const OverviewChartInfo& info) const;
  void pieplotter(const PieChartEntry& entry, const MonthTable& months) const;

  const ChartTexts& texts() const { return texts_; }
  const ChartStyle& style() const { return style_; }

 private:
  ChartTexts texts_;
  ChartStyle style_;
};

}  // namespace zuna::charts
