#include "charts/plot_functions.hpp"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "charts/box_chart.hpp"
#include "charts/chart_error.hpp"
#include "charts/cost_chart.hpp"
#include "charts/month_chart.hpp"
#include "charts/overview_chart.hpp"
#include "charts/pie_chart.hpp"
#include "charts/violin_chart.hpp"

namespace zuna::charts {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::exception& error) {
  throw ChartError("chart " + path.string() + ": " + error.what());
}

// Every failure of a chart reaches the caller as a ChartError that names the chart's file;
// a programming error (std::logic_error) stays what it is.
template <class Draw>
auto naming_the_chart(const std::filesystem::path& path, Draw draw) {
  try {
    return draw();
  } catch (const std::runtime_error& error) {
    fail(path, error);
  } catch (const std::invalid_argument& error) {
    fail(path, error);
  }
}

}  // namespace

PlotFunctions::PlotFunctions(const core::DictLanguage& dictionary, core::LocaleFormat format,
                             ChartStyle style)
    : texts_(core::section(dictionary, "Plotting_vars"), std::move(format)),
      style_(std::move(style)) {}

AxisLimits PlotFunctions::monthplotter(const MonthChartEntry& entry,
                                       const AxisInstruction<AxisLimits>& axis,
                                       const MonthTable& months) const {
  return naming_the_chart(entry.png_path,
                          [&] { return draw_month_chart(entry, axis, months, texts_, style_); });
}

CostAxisLimits PlotFunctions::costplotter(const CostChartEntry& entry,
                                          const AxisInstruction<CostAxisLimits>& axis,
                                          const MonthTable& months) const {
  return naming_the_chart(entry.png_path,
                          [&] { return draw_cost_chart(entry, axis, months, texts_, style_); });
}

AxisLimits PlotFunctions::boxplotter(const BookingChartEntry& entry,
                                     const AxisInstruction<AxisLimits>& axis,
                                     const MonthTable& months) const {
  return naming_the_chart(entry.png_path,
                          [&] { return draw_box_chart(entry, axis, months, texts_, style_); });
}

AxisLimits PlotFunctions::violinplotter(const BookingChartEntry& entry,
                                        const AxisInstruction<AxisLimits>& axis,
                                        const MonthTable& months) const {
  return naming_the_chart(entry.png_path,
                          [&] { return draw_violin_chart(entry, axis, months, texts_, style_); });
}

void PlotFunctions::overviewplot(const BarTable& left, const BarTable& right,
                                 const MonthTable& months, const OverviewChartInfo& info) const {
  naming_the_chart(info.png_path,
                   [&] { draw_overview_chart(left, right, months, info, texts_, style_); });
}

void PlotFunctions::pieplotter(const PieChartEntry& entry, const MonthTable& months) const {
  naming_the_chart(entry.info.png_path, [&] { draw_pie_chart(entry, months, texts_, style_); });
}

}  // namespace zuna::charts
