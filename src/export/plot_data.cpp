/*
 * Turns the summary tables of a dataset into chart data and draws that data into image files.
 * prepare_plotdata chooses the charts by dataset kind and keeps them in charts_ under the
 * dataset's name; plot_data looks them up there and throws if they are absent, so preparation has
 * to come first. Box and violin charts are the exception: their data is grouped from the bookings
 * while drawing. Month, cost and booking charts pass through plotsplitter, which cuts long tables
 * into numbered parts, whereas pies and the overview are drawn last and whole.
 */
#include "export/plot_data.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "charts/chart_error.hpp"
#include "charts/distribution_panel.hpp"
#include "export/export_error.hpp"

namespace zuna::exporter {

namespace {

// Row limit of one month or cost chart; a table with exactly this many rows still stays in one
// piece.
constexpr std::size_t ROWS_PER_PART = 18;
constexpr std::size_t CATEGORIES_PER_PART = 22;
// In percent. share_table folds smaller shares into one remaining slice.
constexpr double MIN_SHARE = 2.5;

// Pies and the overview are extras: leaving them out is told on the console, never on the
// output that scripts read.
void report_left_out(const std::string& dataset, const std::string& reason) {
  std::cerr << "zuna: dataset \"" << dataset << "\": pie and overview charts left out: " << reason << std::endl;
}
constexpr std::size_t OVERVIEW_ROWS = 3;
// More candidates than TOP_COSTS, because up to two main categories are passed over when the top
// costs are picked.
constexpr std::size_t TOP_COST_CANDIDATES = 5;
constexpr std::size_t TOP_COSTS = 3;

// Cost rows keep their main category, which the pie breakdown needs.
struct CostRow {
  // Empty when the summary row carries no main category.
  std::string main_cat;
  charts::BarRow bar;
};
using CostTable = std::vector<CostRow>;

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty, or the loop would find a match
// at the same place forever.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A name on one line: a hyphen that breaks a word joins it again, other breaks become spaces.
std::string one_line_name(const std::string& name) {
  if (name.find("-\n") != std::string::npos) return replace_all(name, "-\n", "");
  return replace_all(name, "\n", " ");
}

// Keeps the order of the month table, which differs between dataset kinds.
charts::MonthTable chart_months(const MonthTable& months) {
  charts::MonthTable rows;
  rows.reserve(months.size());
  for (const auto& month : months) rows.push_back({month.month, month.val});
  return rows;
}

charts::BarRow bar_row(const SummaryRow& row) { return {row.group, row.val, row.val_month}; }

charts::BarTable bar_table(const SummaryTable& table) {
  charts::BarTable bars;
  bars.reserve(table.size());
  for (const auto& row : table) bars.push_back(bar_row(row));
  return bars;
}

// Drops the main category, which the charts themselves do not take.
charts::BarTable bar_table(const CostTable& table) {
  charts::BarTable bars;
  bars.reserve(table.size());
  for (const auto& row : table) bars.push_back(row.bar);
  return bars;
}

// Works on its own copy, so the caller's table keeps its signs.
charts::BarTable absolute(charts::BarTable table) {
  for (auto& row : table) {
    row.val = std::abs(row.val);
    row.val_month = std::abs(row.val_month);
  }
  return table;
}

// Stable, so groups with equal sums keep the order they had in the summary.
void sort_largest_first(charts::BarTable& table) {
  std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.val > b.val; });
}

void sort_largest_first(CostTable& table) {
  std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.bar.val > b.bar.val; });
}

// Flips the sign instead of taking the absolute value: a sum of -80 becomes a cost of 80, while a
// cost category that ended at +20 becomes -20 and sorts behind the real costs.
charts::BarRow as_cost(charts::BarRow row) {
  row.val = -row.val;
  row.val_month = -row.val_month;
  return row;
}

// The balance row comes last from the summaries; the cash book charts show it first.
charts::BarTable balance_first(charts::BarTable table) {
  // Moves the last row to the front and shifts the others back by one: A, B, balance becomes
  // balance, A, B. The check is needed because end() - 1 does not exist for an empty table.
  if (!table.empty()) std::rotate(table.begin(), table.end() - 1, table.end());
  return table;
}

// Maps a category name to its income flag. Records without a category are skipped, and of several
// records with the same name the first one counts, since emplace does not overwrite.
std::map<std::string, bool, std::less<>> income_flags(const std::vector<storage::Categories>& categories) {
  std::map<std::string, bool, std::less<>> flags;
  for (const auto& record : categories) {
    if (record.category) flags.emplace(*record.category, record.income_cattype);
  }
  return flags;
}

// Splits at "|" and leaves out empty pieces, so "a||b|" gives a and b. An empty word must not get
// through, because contains_any would find it in every text.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further separator the end of the text closes the last word; start then becomes
    // size + 1, which ends the loop.
    const std::size_t end = std::min(text.find('|', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Matches parts of words and respects case; an empty word list matches nothing.
bool contains_any(const std::string& text, const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(), [&](const auto& word) { return text.find(word) != std::string::npos; });
}

// Puts the numeral before the extension: "costs.png" with "II" becomes "costs_II.png" in the same
// folder. A name without ".png" gets the extension added.
std::filesystem::path part_path(const std::filesystem::path& path, const std::string& numeral) {
  std::string file = path.filename().string();
  constexpr std::string_view PNG = ".png";
  if (file.ends_with(PNG)) file.resize(file.size() - PNG.size());
  return path.parent_path() / (file + "_" + numeral + ".png");
}

template <class Entry>
Entry part_entry(const Entry& entry, std::size_t begin, std::size_t end, int number, std::string_view part_name) {
  const std::string numeral = roman_numeral(number);
  Entry part;
  part.table.assign(entry.table.begin() + static_cast<std::ptrdiff_t>(begin),
                    entry.table.begin() + static_cast<std::ptrdiff_t>(end));
  part.title = entry.title + std::string(part_name) + numeral;
  part.png_path = part_path(entry.png_path, numeral);
  return part;
}

template <class Entry>
std::vector<Entry> split_rows(const Entry& entry, std::string_view part_name, std::size_t rows_per_part) {
  const std::size_t rows = entry.table.size();
  if (rows <= rows_per_part) return {entry};
  // Rounds up: 40 rows at 18 per part give 57 / 18 = 3 parts of 18, 18 and 4 rows, while 36 rows
  // give exactly 2.
  const std::size_t parts = (rows + rows_per_part - 1) / rows_per_part;
  std::vector<Entry> split;
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t begin = part * rows_per_part;
    split.push_back(part_entry(entry, begin, std::min(begin + rows_per_part, rows), static_cast<int>(part + 1), part_name));
  }
  return split;
}

// Box and violin charts show the amounts of each category, categories sorted by name. Grouped
// once here, not per chart: a large dataset is then neither copied nor sorted booking by booking.
std::vector<charts::CategoryValues> chart_categories(const core::TransactionTable& basis) {
  std::vector<charts::CategoryValues> groups = charts::values_by_category(basis);
  // The name order also decides which part a category lands in when the chart is split.
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.cat < b.cat; });
  return groups;
}

// Draws the parts in order. A single part finds its own value axis; split parts all take the
// one that holds the data of every part, so that none is cut and they compare.
template <class Entry, class Limits, class Shared, class Draw>
std::vector<Limits> draw_parts(const std::vector<Entry>& parts, Shared shared, Draw draw) {
  // The shared limits are worked out only for split charts, and before the first part is drawn,
  // since every part needs them.
  const auto axis = parts.size() > 1 ? charts::AxisInstruction<Limits>::setval(shared(parts))
                                     : charts::AxisInstruction<Limits>::getval();
  std::vector<Limits> used;
  for (const auto& part : parts) used.push_back(draw(part, axis));
  return used;
}

}  // namespace

// Turns sums into percentages of the table's total, in table order, with the remaining slice last.
// Sums of 600, 380, 15 and 5 give 60 and 38 as slices of their own, and 1.5 + 0.5 = 2 as the
// remaining slice, which is kept although it is below the minimum itself.
charts::ShareTable share_table(const charts::BarTable& table, const std::string& remaining_name) {
  double total = 0.0;
  for (const auto& row : table) total += row.val;
  charts::ShareTable shares;
  double remaining = 0.0;
  for (const auto& row : table) {
    // Rounds to two decimals before the comparison with the minimum, so 2.496 counts as 2.5 and
    // keeps its own slice.
    const double ppt = std::round(row.val * 100.0 / total * 100.0) / 100.0;
    if (ppt >= MIN_SHARE) {
      shares.push_back({row.cat, ppt});
    } else if (!std::isnan(ppt)) {
      remaining += ppt;
    }
  }
  if (remaining > 0) shares.push_back({remaining_name, remaining});
  return shares;
}

// Takes the largest value that still fits, again and again: 14 gives X, then IV. The subtractive
// pairs must stand in the table in descending order, or 4 would come out as IIII. Zero and
// negative numbers give an empty string.
std::string roman_numeral(int number) {
  static constexpr std::pair<int, std::string_view> NUMERALS[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string numeral;
  for (const auto& [value, letters] : NUMERALS) {
    for (; number >= value; number -= value) numeral.append(letters);
  }
  return numeral;
}

std::vector<charts::MonthChartEntry> split_by_rows(const charts::MonthChartEntry& entry, std::string_view part_name) {
  return split_rows(entry, part_name, ROWS_PER_PART);
}

std::vector<charts::CostChartEntry> split_by_rows(const charts::CostChartEntry& entry, std::string_view part_name) {
  return split_rows(entry, part_name, ROWS_PER_PART);
}

// Counts categories and not bookings, since the entry's table holds one element per category.
std::vector<charts::BookingChartEntry> split_by_categories(const charts::BookingChartEntry& entry,
                                                           std::string_view part_name) {
  return split_rows(entry, part_name, CATEGORIES_PER_PART);
}

PlotData::PlotData(const core::DictLanguage& dictionary, core::LocaleFormat format)
    : texts_(core::section(dictionary, "DataExport_vars")), plotter_(dictionary, std::move(format)) {}

void PlotData::clear() { charts_.clear(); }

// The pointer leads into charts_: clear() makes it invalid, and preparing the same dataset again
// changes what it points to.
const DatasetCharts* PlotData::chart_data(const std::string& name) const {
  const auto found = charts_.find(name);
  return found == charts_.end() ? nullptr : &found->second;
}

// Builds everything in a local object and stores it at the end, so a throw from account_charts
// leaves the former data of this dataset in place. A second call for the same name replaces the
// first.
void PlotData::prepare_plotdata(const std::filesystem::path& dataset_folder, const ExportEntry& entry,
                                const CategoryTables& tables, const MonthTable& months,
                                const std::vector<storage::Categories>& categories,
                                const std::string& plot_selection) {
  const std::string& name = entry.name;
  DatasetCharts charts;
  switch (dataset_kind(entry.process_type)) {
    case DatasetKind::Roundies:
      charts.cost_entries.push_back(cost_entry(dataset_folder, name, "costplot_roundies", bar_table(tables.categories)));
      charts.month_entries.push_back(month_entry(dataset_folder, name, "monthplot_roundies", months));
      break;
    case DatasetKind::Cashbook:
      // The signs go, but the summary's order stays; only the balance row moves, from last to
      // first.
      charts.cost_entries.push_back(cost_entry(dataset_folder, name, "costplot_cashbook1",
                                               balance_first(absolute(bar_table(tables.categories)))));
      if (tables.main_categories) {
        charts.cost_entries.push_back(cost_entry(dataset_folder, name, "costplot_cashbook2",
                                                 balance_first(absolute(bar_table(*tables.main_categories)))));
      }
      charts.month_entries.push_back(month_entry(dataset_folder, name, "monthplot_cashbook", months));
      break;
    case DatasetKind::Holiday: {
      // The balance row is sorted along with the others: -1200, -800 and a balance of -2000 become
      // 2000, 1200, 800, so here it leads by its size.
      charts::BarTable holidays = absolute(bar_table(tables.categories));
      sort_largest_first(holidays);
      charts.cost_entries.push_back(cost_entry(dataset_folder, name, "costplot_holiday", std::move(holidays)));
      charts.month_entries.push_back(month_entry(dataset_folder, name, "monthplot_holiday", months));
      break;
    }
    case DatasetKind::Account:
      charts = account_charts(dataset_folder, name, tables, months, categories, plot_selection);
      break;
  }
  charts_[name] = std::move(charts);
}

// Splits the categories into income and costs, then derives the cost charts, the pies and the
// overview from these lists. The order matters: the main categories of the income rows must be
// known before the main costs are chosen, and the top costs are read from the sorted list.
DatasetCharts PlotData::account_charts(const std::filesystem::path& folder, const std::string& name,
                                       const CategoryTables& tables, const MonthTable& months,
                                       const std::vector<storage::Categories>& categories,
                                       const std::string& plot_selection) const {
  // The optional is dereferenced further down without another check.
  if (!tables.main_categories) throw ExportError("no main-category table");
  const std::string& balance = text("costplot_basis_subcats", 0);
  const auto flags = income_flags(categories);

  CostTable income;
  CostTable costs;
  std::set<std::string, std::less<>> income_main_cats;
  for (const auto& row : tables.categories) {
    const auto flag = flags.find(row.group);
    // Income needs a known category, its income flag and a sum that is not negative. An income
    // category that ended at -50 is therefore shown as a cost of 50, and a category without a
    // record counts as a cost.
    const bool is_income = flag != flags.end() && flag->second && row.val >= 0;
    if (is_income) {
      income.push_back({row.main_cat.value_or(""), bar_row(row)});
      income_main_cats.insert(row.main_cat.value_or(""));
    } else if (row.group != balance) {
      costs.push_back({row.main_cat.value_or(""), as_cost(bar_row(row))});
    }
  }
  // The summary lists groups with a positive sum first, so after the sign change those of them
  // that count as costs would stand at the top with negative values.
  sort_largest_first(costs);

  charts::BarTable main_costs;
  for (const auto& row : *tables.main_categories) {
    // A main category with at least one income category is left out as a whole, even if it also
    // contains costs.
    if (row.group != balance && !income_main_cats.contains(row.group)) main_costs.push_back(as_cost(bar_row(row)));
  }
  sort_largest_first(main_costs);

  DatasetCharts charts;
  // The "no_cat_vio" choice drops the chart per category but keeps the one per main category.
  if (plot_selection != "no_cat_vio" && !costs.empty()) {
    charts.cost_entries.push_back(cost_entry(folder, name, "costplot_basis_subcats", bar_table(costs)));
  }
  if (!main_costs.empty()) charts.cost_entries.push_back(cost_entry(folder, name, "costplot_basis_maincats", main_costs));
  charts.month_entries.push_back(month_entry(folder, name, "monthplot_basis", months));

  const std::string& remaining = text("piechart_2%name", 0);
  std::vector<charts::PieChartEntry> pies;
  // A pie of a single main category would be one full circle.
  if (main_costs.size() >= 2) {
    // These two main categories get no breakdown of their own, but they stay in the first pie with
    // all main costs.
    const std::set<std::string, std::less<>> skipped{text("cost_piechart_adjust", 0), text("cost_piechart_adjust", 1)};
    std::vector<std::string> top;
    for (std::size_t i = 0; i < std::min(TOP_COST_CANDIDATES, main_costs.size()) && top.size() < TOP_COSTS; ++i) {
      if (!skipped.contains(main_costs[i].cat)) top.push_back(main_costs[i].cat);
    }
    if (!top.empty()) {
      charts::PieChartEntry pie;
      // Three top costs fill two rows with four pies: the total and three breakdowns. With one or
      // two, a single row holds the total and the breakdown of the largest.
      pie.info.rows = top.size() == TOP_COSTS ? 2 : 1;
      pie.tables[0] = share_table(main_costs, remaining);
      pie.info.subtitles[0] = text("costs_piechart_sub", 0);
      const std::size_t breakdowns = pie.info.rows == 2 ? TOP_COSTS : 1;
      for (std::size_t i = 0; i < TOP_COSTS; ++i) {
        const std::string top_name = i < breakdowns ? one_line_name(top[i]) : std::string();
        // The subtitles beyond the drawn breakdowns are filled as well, with an empty name, so
        // that no placeholder stays in the text.
        pie.info.subtitles[i + 1] = replace_all(text("costs_piechart_sub", i + 1), "{top3_maincatname}", top_name);
        if (i >= breakdowns) continue;
        CostTable breakdown;
        // Compares with the name as stored, not with the one-line form made for the subtitle,
        // which would miss names that contain a break.
        std::copy_if(costs.begin(), costs.end(), std::back_inserter(breakdown),
                     [&](const CostRow& row) { return row.main_cat == top[i]; });
        pie.tables[i + 1] = share_table(bar_table(breakdown), remaining);
      }
      pie.info.title = title("costs_piechart_main", 0, name);
      pie.info.png_path = folder / text("costs_piechart_main", 1);
      pies.push_back(std::move(pie));
    }
  }

  // With one or two income categories there is neither a revenue chart nor a revenue pie.
  if (income.size() > 2) {
    charts.cost_entries.push_back(
        {bar_table(income), title("revenues_costplot", 0, name), folder / text("revenues_costplot", 1)});
    const std::vector<std::string> wage_words = split_words(text("revenues_adjust_words1", 0));
    CostTable without_wages;
    // The second pie leaves out categories containing a wage word, so its percentages refer to the
    // smaller total and the other income becomes readable.
    std::copy_if(income.begin(), income.end(), std::back_inserter(without_wages),
                 [&](const CostRow& row) { return !contains_any(row.bar.cat, wage_words); });
    charts::PieChartEntry pie;
    pie.tables[0] = share_table(bar_table(income), remaining);
    pie.tables[1] = share_table(bar_table(without_wages), remaining);
    pie.info.subtitles[0] = text("revenues_piechart_sub", 0);
    pie.info.subtitles[1] = text("revenues_piechart_sub", 1);
    pie.info.title = title("revenues_piechart_main", 0, name);
    pie.info.png_path = folder / text("revenues_piechart_main", 1);
    pies.push_back(std::move(pie));
  }
  // Stays unset without pies, which makes draw_pies_and_overview leave out the overview too.
  if (!pies.empty()) charts.pie_entries = std::move(pies);

  OverviewTables overview;
  // More than two rows means at least three, so the index below stays inside the table.
  const std::size_t income_rows = income.size() > 2 ? OVERVIEW_ROWS : income.size();
  for (std::size_t i = 0; i < income_rows; ++i) overview.left.push_back(income[i].bar);
  // A marker row between income and costs; it is added even when one side is empty.
  overview.left.push_back({std::string(charts::SEPARATOR_LOCATION), 0.0, 0.0});
  for (std::size_t i = 0; i < std::min(OVERVIEW_ROWS, main_costs.size()); ++i) overview.left.push_back(main_costs[i]);

  const std::string& housing = text("overviewplot_searchwords", 0);
  const std::string& period_balance = text("overviewplot_searchwords", 1);
  const std::string& investments = text("overviewplot_searchwords", 2);
  charts::BarRow revenues{text("overviewplot_newnames", 0), 0.0, 0.0};
  charts::BarRow remaining_costs{text("overviewplot_newnames", 1), 0.0, 0.0};
  for (const auto& row : *tables.main_categories) {
    if (row.group == housing) {
      // Housing is shown as a positive amount. The temporary table lives until push_back has
      // copied its row.
      overview.right.push_back(absolute({bar_row(row)}).front());
    } else if (row.group == period_balance) {
      // Keeps its sign, so a negative balance sorts to the end of the right side.
      overview.right.push_back(bar_row(row));
    } else if (row.group == investments || row.val > 0) {
      revenues.val += row.val;
      revenues.val_month += row.val_month;
    } else {
      remaining_costs.val += row.val;
      remaining_costs.val_month += row.val_month;
    }
  }
  // The sign is removed after summing, once for the total; the branch above collects only sums of
  // zero or less.
  remaining_costs.val = std::abs(remaining_costs.val);
  remaining_costs.val_month = std::abs(remaining_costs.val_month);
  overview.right.push_back(revenues);
  overview.right.push_back(remaining_costs);
  sort_largest_first(overview.right);
  charts.overview = std::move(overview);
  return charts;
}

void PlotData::plot_data(const std::filesystem::path& dataset_folder, const ExportEntry& entry,
                         const MonthTable& months, const std::string& plot_selection) const {
  const DatasetCharts* charts = chart_data(entry.name);
  if (charts == nullptr) throw ExportError("no chart data: prepare_plots has not run");
  // Does nothing if the folder already exists.
  std::filesystem::create_directories(dataset_folder);
  const charts::MonthTable month_rows = chart_months(months);

  plotsplitter(charts->month_entries, month_rows);
  plotsplitter(charts->cost_entries, month_rows);
  // Datasets with basic scope end here, without booking charts, pies or overview.
  if (entry.chart_scope != ChartScope::Complete) return;

  std::vector<charts::BookingChartEntry> bookings{{chart_categories(entry.basis), title("boxplot_info", 0, entry.name),
                                                  dataset_folder / text("boxplot_info", 1)}};
  plotsplitter(PlotKind::BoxPlot, bookings, month_rows);
  if (plot_selection != "no_cat_vio") {
    // The violin chart reuses the grouped bookings, so only title and file change. The box chart
    // must be drawn before this, as its own title and path are overwritten.
    bookings[0].title = title("vioplot_info", 0, entry.name);
    bookings[0].png_path = dataset_folder / text("vioplot_info", 1);
    plotsplitter(PlotKind::VioPlot, bookings, month_rows);
  }
  draw_pies_and_overview(dataset_folder, entry.name, *charts, month_rows);
}

// Pies and the overview are extras: a dataset without pies, or a failure, gives up this step
// (the overview included) but not the stage. A failure names every chart it leaves missing, so
// the user knows what a full disk cost.
void PlotData::draw_pies_and_overview(const std::filesystem::path& folder, const std::string& name,
                                      const DatasetCharts& charts, const charts::MonthTable& months) const {
  if (!charts.pie_entries) {
    report_left_out(name, "too few categories of costs or income");
    return;
  }
  // Lists the files in drawing order, pies first and the overview last. The number of finished
  // pies is then also the index of the first missing file.
  std::vector<std::filesystem::path> pending;
  for (const auto& pie : *charts.pie_entries) pending.push_back(pie.info.png_path);
  const charts::OverviewChartInfo overview{title("overviewplot_plotinfo", 0, name), text("overviewplot_plotinfo", 1),
                                           text("overviewplot_plotinfo", 2), folder / text("overviewplot_plotinfo", 3)};
  if (charts.overview) pending.push_back(overview.png_path);
  std::size_t drawn = 0;
  try {
    for (const auto& pie : *charts.pie_entries) {
      plotter_.pieplotter(pie, months);
      // Counted after the pie has been drawn, so a pie that throws is reported as missing. If the
      // second of two pies fails, drawn is 1 and the message names that pie and the overview.
      ++drawn;
    }
    if (charts.overview) plotter_.overviewplot(charts.overview->left, charts.overview->right, months, overview);
  } catch (const std::exception& e) {
    std::string missing;
    for (std::size_t i = drawn; i < pending.size(); ++i)
      missing += (i == drawn ? "" : ", ") + pending[i].filename().string();
    report_left_out(name, std::string(e.what()) + "; missing: " + missing);
  }
}

// Draws the entries in order and returns the axis limits of each drawn chart, one per part. An
// exception from the plotter passes through, and the charts after it are not drawn.
std::vector<charts::AxisLimits> PlotData::plotsplitter(const std::vector<charts::MonthChartEntry>& entries,
                                                       const charts::MonthTable& months) const {
  std::vector<charts::AxisLimits> used;
  const std::string& part_name = text("boxsplit_partname", 0);
  for (const auto& entry : entries) {
    const auto limits = draw_parts<charts::MonthChartEntry, charts::AxisLimits>(
        split_by_rows(entry, part_name),
        [&](const auto& parts) { return plotter_.shared_month_limits(parts, months); },
        [&](const auto& part, const auto& axis) { return plotter_.monthplotter(part, axis, months); });
    used.insert(used.end(), limits.begin(), limits.end());
  }
  return used;
}

std::vector<charts::CostAxisLimits> PlotData::plotsplitter(const std::vector<charts::CostChartEntry>& entries,
                                                           const charts::MonthTable& months) const {
  std::vector<charts::CostAxisLimits> used;
  const std::string& part_name = text("boxsplit_partname", 0);
  for (const auto& entry : entries) {
    const auto limits = draw_parts<charts::CostChartEntry, charts::CostAxisLimits>(
        split_by_rows(entry, part_name),
        [&](const auto& parts) { return plotter_.shared_cost_limits(parts, months); },
        [&](const auto& part, const auto& axis) { return plotter_.costplotter(part, axis, months); });
    used.insert(used.end(), limits.begin(), limits.end());
  }
  return used;
}

// Box and violin charts share the splitting and the common axis; kind only selects the drawing
// call at the end.
std::vector<charts::AxisLimits> PlotData::plotsplitter(PlotKind kind,
                                                       const std::vector<charts::BookingChartEntry>& entries,
                                                       const charts::MonthTable& months) const {
  std::vector<charts::AxisLimits> used;
  const std::string& part_name = text("boxsplit_partname", 0);
  for (const auto& entry : entries) {
    const auto limits = draw_parts<charts::BookingChartEntry, charts::AxisLimits>(
        split_by_categories(entry, part_name),
        [&](const auto& parts) { return plotter_.shared_booking_limits(parts); },
        [&](const auto& part, const auto& axis) {
          return kind == PlotKind::BoxPlot ? plotter_.boxplotter(part, axis, months)
                                           : plotter_.violinplotter(part, axis, months);
        });
    used.insert(used.end(), limits.begin(), limits.end());
  }
  return used;
}

// The dictionary entry under key holds the title at position 1 and the file name at position 2.
// Position 0 is not read here; for "costplot_basis_subcats" it is the balance row's name.
charts::MonthChartEntry PlotData::month_entry(const std::filesystem::path& folder, const std::string& name,
                                              std::string_view key, const MonthTable& months) const {
  return {chart_months(months), title(key, 1, name), folder / text(key, 2)};
}

charts::CostChartEntry PlotData::cost_entry(const std::filesystem::path& folder, const std::string& name,
                                            std::string_view key, charts::BarTable table) const {
  return {std::move(table), title(key, 1, name), folder / text(key, 2)};
}

// Puts the dataset name in place of "{filename}"; a text without the placeholder is returned
// unchanged.
std::string PlotData::title(std::string_view key, std::size_t position, const std::string& name) const {
  return replace_all(text(key, position), "{filename}", name);
}

const std::string& PlotData::text(std::string_view key, std::size_t position) const {
  return core::text(texts_, key, position);
}

}  // namespace zuna::exporter
