#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/transaction_table.hpp"

namespace zuna::charts {

// The chart data the renderer receives; the exporter fills them, the renderer only reads them.

// One month of a dataset's month table: the first day of the month and its balance.
struct MonthRow {
  std::chrono::sys_days month;
  double val = 0.0;
};
using MonthTable = std::vector<MonthRow>;

// One bar of a cost or overview chart: the period's sum and the monthly average.
struct BarRow {
  std::string cat;
  double val = 0.0;
  double val_month = 0.0;
};
using BarTable = std::vector<BarRow>;

// The `cat` of the row that marks the border between income and costs in the overview's left
// table; the values of that row are not read.
inline constexpr std::string_view SEPARATOR_LOCATION = "separator_location";

// One slice of a pie: its name and its share in per cent.
struct ShareRow {
  std::string cat;
  double ppt = 0.0;
};
using ShareTable = std::vector<ShareRow>;

// A chart to draw: its table, its title (the renderer appends the period) and the PNG to write.
template <class Table>
struct ChartEntry {
  Table table;
  std::string title;
  std::filesystem::path png_path;
};
using MonthChartEntry = ChartEntry<MonthTable>;
using CostChartEntry = ChartEntry<BarTable>;
// The amounts of one category of a box or violin chart.
struct CategoryValues {
  std::string cat;
  std::vector<double> values;
  friend bool operator==(const CategoryValues&, const CategoryValues&) = default;
};
// Box and violin charts: one row per category, in drawing order. A category without amounts
// keeps its row and stays empty; an amount that is not a number fails the chart.
using BookingChartEntry = ChartEntry<std::vector<CategoryValues>>;

enum class PiePosition { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

struct PieChartInfo {
  std::string title;
  int rows = 1;  // 1: only the top two pies are drawn
  std::filesystem::path png_path;
  std::array<std::string, 4> subtitles;  // by PiePosition
};

struct PieChartEntry {
  std::array<ShareTable, 4> tables;  // by PiePosition
  PieChartInfo info;
};

struct OverviewChartInfo {
  std::string title;
  std::string left_title;
  std::string right_title;
  std::filesystem::path png_path;
};

}  // namespace zuna::charts
