/*
 * Passes each chart request on to the function that draws it or computes its limits, adding the
 * texts and style stored at construction. Every such call runs inside naming_the_chart, which puts
 * the chart's path into the error message. The methods are const and share nothing but those
 * stored texts and style. The shared limits are computed over several chart entries at once,
 * without drawing any of them.
 */
#include "charts/plot_functions.hpp"

#include <exception>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "charts/box_chart.hpp"
#include "charts/chart_error.hpp"
#include "charts/cost_chart.hpp"
#include "charts/distribution_panel.hpp"
#include "charts/month_chart.hpp"
#include "charts/overview_chart.hpp"
#include "charts/pie_chart.hpp"
#include "charts/violin_chart.hpp"

namespace zuna::charts {

namespace {

// Only the message of the first error is carried over, not its type. Being noreturn, it lets the
// handlers of a function with a result end without returning one.
[[noreturn]] void fail(const std::filesystem::path& path, const std::exception& error) {
  throw ChartError("chart " + path.string() + ": " + error.what());
}

// Every failure of a chart reaches the caller as a ChartError that names the chart's file;
// a programming error (std::logic_error) stays what it is.
template <class Draw>
auto naming_the_chart(const std::filesystem::path& path, Draw draw) {
  // std::invalid_argument derives from std::logic_error, so it needs a handler of its own;
  // grid_areas, for one, throws it for a wrong number of margins. Other logic errors, such as
  // std::out_of_range, pass through unchanged.
  try {
    return draw();
  } catch (const std::runtime_error& error) {
    fail(path, error);
  } catch (const std::invalid_argument& error) {
    fail(path, error);
  }
}

}  // namespace

// The texts section is looked up here, outside naming_the_chart, so a failure at this point names
// no chart.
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

AxisLimits PlotFunctions::shared_month_limits(const std::vector<MonthChartEntry>& parts,
                                              const MonthTable& months) const {
  // Without parts there is no file to name and front() would be undefined, so default limits are
  // returned.
  if (parts.empty()) return {};
  // An error is reported under the first part's file, whichever part caused it.
  return naming_the_chart(parts.front().png_path,
                          [&] { return month_chart_limits(parts, months, texts_, style_); });
}

CostAxisLimits PlotFunctions::shared_cost_limits(const std::vector<CostChartEntry>& parts,
                                                 const MonthTable& months) const {
  // The same guard as for the month charts: it must stand before the call to front().
  if (parts.empty()) return {};
  return naming_the_chart(parts.front().png_path,
                          [&] { return cost_chart_limits(parts, months, texts_, style_); });
}

AxisLimits PlotFunctions::shared_booking_limits(const std::vector<BookingChartEntry>& parts) const {
  if (parts.empty()) return {};
  return naming_the_chart(parts.front().png_path, [&] {
    // The groups of all parts are copied into one list, so the limits cover every part together:
    // two parts with 3 and 4 groups are measured as 7.
    std::vector<CategoryValues> groups;
    for (const BookingChartEntry& part : parts) groups.insert(groups.end(), part.table.begin(), part.table.end());
    return distribution_limits(groups);
  });
}

void PlotFunctions::overviewplot(const BarTable& left, const BarTable& right,
                                 const MonthTable& months, const OverviewChartInfo& info) const {
  // The drawing returns nothing, which the wrapper's return statement allows for a void call.
  naming_the_chart(info.png_path,
                   [&] { draw_overview_chart(left, right, months, info, texts_, style_); });
}

void PlotFunctions::pieplotter(const PieChartEntry& entry, const MonthTable& months) const {
  naming_the_chart(entry.info.png_path, [&] { draw_pie_chart(entry, months, texts_, style_); });
}

}  // namespace zuna::charts
