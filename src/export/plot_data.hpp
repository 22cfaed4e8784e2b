#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/axis_instruction.hpp"
#include "charts/chart_data.hpp"
#include "charts/plot_functions.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "export/export_tables.hpp"
#include "storage/records.hpp"

namespace zuna::exporter {

// How the bookings of a dataset are drawn.
enum class PlotKind { BoxPlot, VioPlot };

struct OverviewTables {
  charts::BarTable left;   // income categories, the separator row, main costs
  charts::BarTable right;  // aggregates
};

// The charts one dataset gets; pie_entries and overview exist only for account datasets.
struct DatasetCharts {
  std::vector<charts::MonthChartEntry> month_entries;
  std::vector<charts::CostChartEntry> cost_entries;
  std::optional<std::vector<charts::PieChartEntry>> pie_entries;
  std::optional<OverviewTables> overview;
};

// The chart data of an export and their drawing: turns each dataset's summaries into chart
// entries, splits charts with too many bars or categories into numbered parts and hands them to
// the renderer. Drawing failures throw (charts::ChartError), except in the pie and overview step,
// which only gives up that step of the dataset.
class PlotData {
 public:
  // `dictionary`: the export's language; `format`: the data worker's locale.
  PlotData(const core::DictLanguage& dictionary, core::LocaleFormat format);

  // Forgets the chart data of the last export.
  void clear();

  // Builds the chart data of one dataset from its summaries; `categories` are the category
  // records of the working language (for the income flags).
  void prepare_plotdata(const std::filesystem::path& dataset_folder, const ExportEntry& entry,
                        const CategoryTables& tables, const MonthTable& months,
                        const std::vector<storage::Categories>& categories, const std::string& plot_selection);

  // Draws every chart of one dataset into its folder; prepare_plotdata must have run for it.
  void plot_data(const std::filesystem::path& dataset_folder, const ExportEntry& entry, const MonthTable& months,
                 const std::string& plot_selection) const;

  // Draw each entry in as many parts as it needs, all parts of an entry on one value axis that
  // holds them all; they return the value-axis limits of every part drawn, in order.
  std::vector<charts::AxisLimits> plotsplitter(const std::vector<charts::MonthChartEntry>& entries,
                                               const charts::MonthTable& months) const;
  std::vector<charts::CostAxisLimits> plotsplitter(const std::vector<charts::CostChartEntry>& entries,
                                                   const charts::MonthTable& months) const;
  std::vector<charts::AxisLimits> plotsplitter(PlotKind kind, const std::vector<charts::BookingChartEntry>& entries,
                                               const charts::MonthTable& months) const;

  // nullptr for a dataset without chart data.
  const DatasetCharts* chart_data(const std::string& name) const;

 private:
  DatasetCharts account_charts(const std::filesystem::path& folder, const std::string& name,
                               const CategoryTables& tables, const MonthTable& months,
                               const std::vector<storage::Categories>& categories,
                               const std::string& plot_selection) const;
  void draw_pies_and_overview(const std::filesystem::path& folder, const std::string& name,
                              const DatasetCharts& charts, const charts::MonthTable& months) const;
  charts::MonthChartEntry month_entry(const std::filesystem::path& folder, const std::string& name,
                                      std::string_view key, const MonthTable& months) const;
  charts::CostChartEntry cost_entry(const std::filesystem::path& folder, const std::string& name,
                                    std::string_view key, charts::BarTable table) const;
  std::string title(std::string_view key, std::size_t position, const std::string& name) const;
  const std::string& text(std::string_view key, std::size_t position) const;

  core::DictSection texts_;
  charts::PlotFunctions plotter_;
  std::map<std::string, DatasetCharts, std::less<>> charts_;
};

// The pie share table of a table's `cat` and `val`: shares in per cent rounded to two
// decimals; rows below 2.5 % are merged into one last row named `remaining_name`.
charts::ShareTable share_table(const charts::BarTable& table, const std::string& remaining_name);

// "I" to "IV" (and on), for numbering the parts of a split chart.
std::string roman_numeral(int number);

// The parts a chart is drawn in: parts of 18 rows (month and cost charts) or of 22 categories
// (box and violin charts), as many as it takes to draw every row. One
// part is the entry unchanged; split parts get `part_name` and a Roman numeral in the title and
// "_<numeral>" in the file name.
std::vector<charts::MonthChartEntry> split_by_rows(const charts::MonthChartEntry& entry, std::string_view part_name);
std::vector<charts::CostChartEntry> split_by_rows(const charts::CostChartEntry& entry, std::string_view part_name);
std::vector<charts::BookingChartEntry> split_by_categories(const charts::BookingChartEntry& entry,
                                                           std::string_view part_name);

}  // namespace zuna::exporter
