/*
 * Runs an export in stages that leave their results in the object: prepare_exportdata loads the
 * chosen datasets, aggregate_data sums them into month and category tables keyed by dataset name,
 * excel_output writes the workbooks, and prepare_plots and output_plots make the charts. Workbooks
 * and charts fail with a message when the tables are missing. draw_charts_ahead can run both chart
 * steps early on another thread; the chart stages then take over its outcome or, when it no longer
 * fits, do the work themselves. run_stage and for_dataset turn exceptions into a StageResult that
 * names the dataset.
 */
#include "export/data_export.hpp"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "export/export_error.hpp"
#include "export/workbook_writer.hpp"
#include "storage/database.hpp"

namespace zuna::exporter {

namespace {

using namespace std::chrono;

// The key a failed stage reports; loading the datasets, summing them and writing the workbooks
// share this one.
constexpr std::string_view WORKBOOK_FAILED = "prgrsswin_dataxprt_err7";
constexpr std::string_view CHART_DATA_FAILED = "prgrsswin_datavis_err8";
constexpr std::string_view CHARTS_FAILED = "prgrsswin_datavis_err9";

template <class Work>
StageResult run_stage(std::string_view failure_key, Work&& work) {
  // An empty result means success; a failure carries the key and the exception's text. Only
  // exceptions derived from std::exception are turned into a result.
  try {
    work();
    return {};
  } catch (const std::exception& e) {
    return {std::string(failure_key), e.what()};
  }
}

// Names the dataset in whatever goes wrong with it.
template <class Work>
void for_dataset(const std::string& name, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    throw ExportError("dataset \"" + name + "\": " + e.what());
  }
}

sys_days local_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm_year counts from 1900 and tm_mon from 0: 124 and 2 stand for March 2024.
  return sys_days(year(local.tm_year + 1900) / month(static_cast<unsigned>(local.tm_mon + 1)) /
                  day(static_cast<unsigned>(local.tm_mday)));
}

std::string two_digits(int number) {
  // The second remainder lifts a negative one into 0 to 99: 2005 gives "05", and -1 gives "99".
  const int value = ((number % 100) + 100) % 100;
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// "Ergebnisse_Mär'24" for March 2024 in German.
std::string result_folder_name(const core::LocaleFormat& locale, const std::string& prefix, sys_days today) {
  const year_month_day date(today);
  return prefix + locale.month_abbrev(static_cast<unsigned>(date.month())) + "'" +
         two_digits(static_cast<int>(date.year()));
}

// Separators and runs of dots become "_": "." and ".." would name the result folder itself or
// its parent, and no dataset needs a run of dots in its folder name.
std::string safe_folder_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Looks at the neighbours in name, not in out, so each dot of a run is still seen after the
    // one before it was replaced: "a..b" becomes "a__b", while "a.b" stays.
    const bool in_dot_run =
        c == '.' && ((i > 0 && name[i - 1] == '.') || (i + 1 < name.size() && name[i + 1] == '.'));
    out += c == '/' || c == '\\' || c == '\0' || in_dot_run ? '_' : c;
  }
  return out.empty() || out == "." ? "_" : out;
}

// Read straight into the table type: a second copy of every booking cost as much as reading it.
core::TransactionTable account_basis(core::TransactionTable table, const std::optional<std::string>& account_name) {
  // The bookings of an account dataset share one account, so the name comes from the dataset's
  // record; without one, acc_name is emptied.
  for (auto& booking : table) booking.acc_name = account_name;
  return table;
}

core::TransactionTable cashbook_basis(const std::vector<storage::Cashbook_data>& rows) {
  core::TransactionTable table;
  table.reserve(rows.size());
  for (const auto& row : rows) {
    table.push_back(storage::booking_columns(row));
    table.back().acc_name = row.account_to_credit;
    table.back().cashcat = row.cash_category;
  }
  return table;
}

core::TransactionTable roundies_basis(const std::vector<storage::Roundies_data>& rows) {
  core::TransactionTable table;
  table.reserve(rows.size());
  for (const auto& row : rows) {
    table.push_back(storage::booking_columns(row));
    table.back().roundies = row.roundies;
    table.back().acc_origin = row.acc_origin;
  }
  return table;
}

std::vector<std::string> split_at_bars(std::string_view joined) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t bar = joined.find('|', start);
    // At the last part bar is npos and substr stops at the end of the text. "a||b" gives three
    // parts, the middle one empty, and an empty text gives one empty part.
    parts.emplace_back(joined.substr(start, bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// The stored table as the file had it: its own column names, joined by "|" in the stored table's
// last column, replace the stored ones when there are as many.
core::RawTable with_file_column_names(storage::RawTableAndNames stored) {
  core::RawTable raw = std::move(stored.table);
  if (stored.joined_names) {
    auto names = split_at_bars(*stored.joined_names);
    // With a different count the names could not be paired with the columns, so the stored names
    // stay.
    if (names.size() == raw.columns.size()) raw.columns = std::move(names);
  }
  return raw;
}

std::optional<std::string> group_of(const core::Booking& booking, GroupColumn column) {
  switch (column) {
    case GroupColumn::Cat: return booking.cat;
    case GroupColumn::MainCat: return booking.main_cat;
    case GroupColumn::AccName: return booking.acc_name;
    case GroupColumn::AccOrigin: return booking.acc_origin;
  }
  throw std::logic_error("unknown GroupColumn");
}

// A missing amount adds nothing.
double value_of(const core::Booking& booking, ValueColumn column) {
  switch (column) {
    case ValueColumn::Val: return booking.val.value_or(0.0);
    case ValueColumn::Roundies: return booking.roundies.value_or(0.0);
  }
  throw std::logic_error("unknown ValueColumn");
}

// Months in the order of their first appearance; bookings without a month are left out.
MonthTable month_sums(const core::TransactionTable& basis, ValueColumn value) {
  MonthTable months;
  std::unordered_map<sys_days::rep, std::size_t> index;
  for (const auto& booking : basis) {
    if (!booking.month) continue;
    const auto [found, added] = index.try_emplace(booking.month->time_since_epoch().count(), months.size());
    if (added) months.push_back({*booking.month, 0.0});
    months[found->second].val += value_of(booking, value);
  }
  return months;
}

// Groups in the order of their first appearance.
SummaryTable group_sums(const core::TransactionTable& basis, GroupColumn group, ValueColumn value) {
  SummaryTable groups;
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& booking : basis) {
    // Bookings without a group are summed together under an empty name, so that the groups still
    // add up to the balance.
    std::string name = group_of(booking, group).value_or("");
    const auto [found, added] = index.try_emplace(name, groups.size());
    if (added) groups.push_back({std::nullopt, std::move(name), 0.0, 0.0});
    groups[found->second].val += value_of(booking, value);
  }
  return groups;
}

}  // namespace

std::string_view stage_name(ExportStage stage) {
  switch (stage) {
    case ExportStage::AggregateData: return "aggregate_data";
    case ExportStage::ExcelOutput: return "excel_output";
    case ExportStage::PreparePlots: return "prepare_plots";
    case ExportStage::OutputPlots: return "output_plots";
  }
  throw std::logic_error("unknown ExportStage");
}

// plot_data_ is built from the member locale_, as the parameter has been moved from by then; the
// member must therefore be initialised first.
DataExport::DataExport(core::LocaleFormat locale, std::string language, const core::DictLanguage& dictionary)
    : locale_(std::move(locale)), language_(std::move(language)), texts_(core::section(dictionary, "DataExport_vars")),
      plot_data_(dictionary, locale_) {}

StageResult DataExport::prepare_exportdata(storage::Connection& conn, const std::filesystem::path& result_folder,
                                           const std::vector<std::string>& names, const std::string& plot_selection) {
  return prepare_exportdata(conn, result_folder, names, plot_selection, local_today());
}

StageResult DataExport::prepare_exportdata(storage::Connection& conn, const std::filesystem::path& result_folder,
                                           const std::vector<std::string>& names, const std::string& plot_selection,
                                           sys_days today) {
  // Runs before anything can fail, so a failed preparation leaves no datasets or tables of the
  // previous export behind.
  clear_tables();
  plot_selection_ = plot_selection;
  return run_stage(WORKBOOK_FAILED, [&] {
    const std::string folder = result_folder_name(locale_, core::text(texts_, "rsltfile_pre_suffix", 0), today);
    result_dir_ = result_folder / folder / "";
    export_set_ = load_export_set(conn, names);
  });
}

void DataExport::clear_tables() {
  // Must come first: destroying it waits for the drawing thread, which reads the datasets and
  // tables cleared below.
  charts_ahead_.reset();
  result_dir_.clear();
  export_set_.clear();
  month_tables_.clear();
  category_tables_.clear();
  plot_data_.clear();
}

// The order follows the database's records, not names, and a name the database lacks is passed
// over without an error. Roundies and cashbook rows are fetched without a dataset name, those of
// accounts and holidays by it.
std::vector<ExportEntry> DataExport::load_export_set(storage::Connection& conn,
                                                     const std::vector<std::string>& names) const {
  const std::set<std::string, std::less<>> wanted(names.begin(), names.end());
  std::set<std::string, std::less<>> loaded;
  std::vector<ExportEntry> entries;
  for (const auto& record : storage::get_all_datafiles(conn)) {
    // insert comes last, so only wanted names are noted; it refuses a second record of the same
    // name, whose tables would overwrite those of the first.
    if (!record.filename || !wanted.contains(*record.filename) || !loaded.insert(*record.filename).second) continue;
    ExportEntry entry;
    entry.name = *record.filename;
    entry.process_type = record.process_type.value_or("");
    for_dataset(entry.name, [&] {
      switch (dataset_kind(entry.process_type)) {
        case DatasetKind::Roundies:
          entry.basis = roundies_basis(storage::get_roundies_data(conn));
          entry.chart_scope = ChartScope::Basic;
          break;
        case DatasetKind::Cashbook:
          entry.basis = cashbook_basis(storage::get_cashbook_data(conn));
          entry.chart_scope = ChartScope::Basic;
          break;
        case DatasetKind::Holiday:
        case DatasetKind::Account:
          entry.basis = account_basis(storage::get_cleaned_bookings(conn, entry.name), record.account_name);
          if (record.rawdata_table)
            entry.raw = with_file_column_names(storage::get_rawdata_apart_from_names(conn, *record.rawdata_table));
          entry.chart_scope =
              dataset_kind(entry.process_type) == DatasetKind::Holiday ? ChartScope::Basic : ChartScope::Complete;
          break;
      }
    });
    entries.push_back(std::move(entry));
  }
  return entries;
}

StageResult DataExport::output_data(ExportStage stage, storage::Connection& conn,
                                    const classify::ClassificationProcess* categoriser) {
  switch (stage) {
    case ExportStage::AggregateData:
      // Only this stage uses the categoriser, so the other stages may be given nullptr.
      if (categoriser == nullptr) return {std::string(WORKBOOK_FAILED), "aggregate_data needs the categoriser"};
      return aggregate_data(conn, *categoriser);
    case ExportStage::ExcelOutput: return excel_output();
    case ExportStage::PreparePlots: return prepare_plots(conn);
    case ExportStage::OutputPlots: return output_plots();
  }
  throw std::logic_error("unknown ExportStage");
}

StageResult DataExport::aggregate_data(storage::Connection& conn, const classify::ClassificationProcess& categoriser) {
  return run_stage(WORKBOOK_FAILED, [&] {
    for (const auto& entry : export_set_) for_dataset(entry.name, [&] { month_cat_maker(categoriser, entry); });
    // Reached only when every dataset could be summed; one failure skips this update.
    storage::autoupdate_training_data(conn, language_);
  });
}

// Needs the tables of aggregate_data and stops at the first workbook that fails; those already
// written stay on disk. Each raw table is freed after its workbook, so a second run without a new
// prepare_exportdata has no raw rows to write.
StageResult DataExport::excel_output() {
  StageResult written = run_stage(WORKBOOK_FAILED, [&] {
    for (auto& entry : export_set_) {
      for_dataset(entry.name, [&] { output_excel(dataset_dir(entry.name), entry); });
      // Only the workbook shows the raw rows.
      entry.raw.reset();
    }
  });
  // A failed workbook ends the export: charts drawn for it are not kept.
  if (!written.succeeded()) charts_ahead_.reset();
  return written;
}

// Call it after aggregate_data, whose tables the drawing needs, and leave those tables and the
// plot selection unchanged until charts_ahead_ has been waited for or reset: the thread reads them
// through this, without a lock.
void DataExport::draw_charts_ahead(storage::Connection& conn) {
  // Ends an earlier drawing before categories_ahead_, which its thread reads, is replaced.
  charts_ahead_.reset();
  try {
    categories_ahead_ = storage::get_categories(conn, language_);
    // Hidden, and named with a run of dots, which no dataset folder has.
    const auto folder = result_dir_ / ("..charts." + std::to_string(::getpid()) + ".partial");
    // The folder lies in result_dir_, next to the dataset folders, so that a finished chart
    // reaches its place by a mere rename.
    charts_ahead_ = std::make_unique<ChartsAhead>(folder, [this](const std::filesystem::path& drawn) {
      ChartsAhead::Outcome outcome{prepare_plots_in(drawn, categories_ahead_), {}};
      if (outcome.prepared.succeeded()) outcome.drawn = output_plots_in(drawn);
      return outcome;
    });
  } catch (const std::exception&) {
    // The chart stages meet the same fault in their turn and report it.
  }
}

// Takes over the early drawing when its categories equal those read now, and otherwise prepares
// the charts in the result folder itself. Without an early drawing, or with one dropped here,
// output_plots draws there too.
StageResult DataExport::prepare_plots(storage::Connection& conn) {
  std::vector<storage::Categories> categories;
  const StageResult read =
      run_stage(CHART_DATA_FAILED, [&] { categories = storage::get_categories(conn, language_); });
  // The categories are the charts' one input from the database: charts drawn ahead are kept
  // only while they have not changed since.
  if (charts_ahead_ && !(read.succeeded() && categories == categories_ahead_)) charts_ahead_.reset();
  if (!read.succeeded()) return read;
  if (!charts_ahead_) return prepare_plots_in(result_dir_, categories);
  // A copy, since outcome() refers into the object that the reset below destroys.
  StageResult prepared = charts_ahead_->outcome().prepared;
  if (!prepared.succeeded()) charts_ahead_.reset();
  return prepared;
}

// folder is the result folder or the hidden one; the subfolders are named alike in both, which is
// how output_plots later finds each dataset's charts to move.
StageResult DataExport::prepare_plots_in(const std::filesystem::path& folder,
                                         const std::vector<storage::Categories>& categories) {
  return run_stage(CHART_DATA_FAILED, [&] {
    for (const auto& entry : export_set_) {
      for_dataset(entry.name, [&] {
        const MonthTable* months = month_table(entry.name);
        const CategoryTables* tables = category_tables(entry.name);
        if (months == nullptr || tables == nullptr) throw ExportError("no summaries: aggregate_data has not run");
        plot_data_.prepare_plotdata(folder / safe_folder_name(entry.name), entry, *tables, *months, categories,
                                    plot_selection_);
      });
    }
  });
}

StageResult DataExport::output_plots() {
  if (!charts_ahead_) return output_plots_in(result_dir_);
  const StageResult drawn = charts_ahead_->outcome().drawn;
  // Charts finished before a failed drawing are moved as well; the drawing's failure is then the
  // one reported, ahead of a failure in moving.
  const StageResult moved = run_stage(CHARTS_FAILED, [&] {
    for (const auto& entry : export_set_) {
      for_dataset(entry.name,
                  [&] { charts_ahead_->move_files(safe_folder_name(entry.name), dataset_dir(entry.name)); });
    }
  });
  charts_ahead_.reset();
  return drawn.succeeded() ? moved : drawn;
}

StageResult DataExport::output_plots_in(const std::filesystem::path& folder) {
  return run_stage(CHARTS_FAILED, [&] {
    for (const auto& entry : export_set_) {
      for_dataset(entry.name, [&] {
        const MonthTable* months = month_table(entry.name);
        if (months == nullptr) throw ExportError("no summaries: aggregate_data has not run");
        plot_data_.plot_data(folder / safe_folder_name(entry.name), entry, *months, plot_selection_);
      });
    }
  });
}

// Returns the group rows with the balance row last, a place with_main_categories relies on, and as
// a side effect stores the month table under name.
SummaryTable DataExport::sorting_processor(const std::string& name, const core::TransactionTable& basis,
                                           const std::string& balance_name, GroupColumn group, ValueColumn value) {
  MonthTable months = month_sums(basis, value);
  // Roundies months stand largest first; for the other value the order is only reversed, so
  // bookings that come newest first give months oldest first.
  if (value == ValueColumn::Roundies) {
    std::stable_sort(months.begin(), months.end(), [](const MonthSum& a, const MonthSum& b) { return a.val > b.val; });
  } else {
    std::reverse(months.begin(), months.end());
  }
  // Without any month there is nothing to spread the sums over: the average is the sum.
  const auto month_count = static_cast<double>(std::max<std::size_t>(months.size(), 1));
  month_tables_[name] = std::move(months);

  SummaryTable groups = group_sums(basis, group, value);
  std::stable_sort(groups.begin(), groups.end(), [](const SummaryRow& a, const SummaryRow& b) { return a.val > b.val; });
  // The list falls by value, so everything from here on is zero or less; sorting that part upwards
  // puts the largest cost first. 300, 50, -20, -400 becomes 300, 50, -400, -20, with zeros at the
  // end.
  const auto costs = std::find_if(groups.begin(), groups.end(), [](const SummaryRow& row) { return !(row.val > 0); });
  std::stable_sort(costs, groups.end(), [](const SummaryRow& a, const SummaryRow& b) { return a.val < b.val; });

  double total = 0.0;
  // The balance counts bookings without a month too, though they add nothing to month_count.
  for (const auto& booking : basis) total += value_of(booking, value);
  groups.push_back({std::nullopt, balance_name, total, 0.0});
  // A sum of 1200 over 4 months gives 300; the balance row is averaged as well.
  for (auto& row : groups) row.val_month = row.val / month_count;
  return groups;
}

// Chooses the groupings and the balance caption by dataset kind. Roundies are summed over their
// own value column, and neither they nor holidays get main category sums.
void DataExport::month_cat_maker(const classify::ClassificationProcess& categoriser, const ExportEntry& entry) {
  CategoryTables tables;
  const std::string& name = entry.name;
  switch (dataset_kind(entry.process_type)) {
    case DatasetKind::Roundies:
      tables.categories = sorting_processor(name, entry.basis, balance_name("balance_roundies"),
                                            GroupColumn::AccOrigin, ValueColumn::Roundies);
      break;
    case DatasetKind::Cashbook: {
      const std::string& balance = balance_name("balance_cashbook");
      tables.categories = sorting_processor(name, entry.basis, balance, GroupColumn::Cat, ValueColumn::Val);
      // This call stores the month table again with the same content, as basis and value column
      // are the same.
      tables.main_categories = sorting_processor(name, entry.basis, balance, GroupColumn::AccName, ValueColumn::Val);
      break;
    }
    case DatasetKind::Holiday:
      tables.categories =
          sorting_processor(name, entry.basis, balance_name("balance_holiday"), GroupColumn::Cat, ValueColumn::Val);
      break;
    case DatasetKind::Account: {
      const std::string& balance = balance_name("balance_normal");
      tables.categories = with_main_categories(
          categoriser, sorting_processor(name, entry.basis, balance, GroupColumn::Cat, ValueColumn::Val), balance);
      tables.main_categories = sorting_processor(name, entry.basis, balance, GroupColumn::MainCat, ValueColumn::Val);
      break;
    }
  }
  // Stored last: if a sum throws, month_tables_ may already hold the name while this map does not,
  // so output_excel checks both.
  category_tables_[name] = std::move(tables);
}

// Main categories from the categoriser's rules, not from the bookings; the balance row is its
// own main category.
SummaryTable DataExport::with_main_categories(const classify::ClassificationProcess& categoriser, SummaryTable table,
                                              const std::string& balance) const {
  // One helper booking per row, matched by position afterwards, so assign_maincats must keep the
  // number and order of the rows.
  core::TransactionTable lookup(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) lookup[i].cat = table[i].group;
  lookup = categoriser.assign_maincats(std::move(lookup));
  for (std::size_t i = 0; i < table.size(); ++i) table[i].main_cat = lookup[i].main_cat;
  // sorting_processor put the balance row last; this replaces whatever the rules gave it.
  if (!table.empty()) table.back().main_cat = balance;
  return table;
}

void DataExport::output_excel(const std::filesystem::path& dataset_folder, const ExportEntry& entry) const {
  std::error_code error;
  // With an error code the failure can name the folder and the reason; a folder that exists
  // already is no error.
  std::filesystem::create_directories(dataset_folder, error);
  if (error) throw ExportError("cannot create the folder " + dataset_folder.string() + ": " + error.message());

  const MonthTable* months = month_table(entry.name);
  const CategoryTables* tables = category_tables(entry.name);
  if (months == nullptr || tables == nullptr) throw ExportError("no summaries: aggregate_data has not run");
  const NumberFormats formats{locale_.excel_date_format(), "mmm yyyy", locale_.excel_currency_format()};
  WorkbookWriter(texts_, formats).write(dataset_folder / workbook_name(entry.name), entry, *months, *tables);
}

std::filesystem::path DataExport::dataset_dir(const std::string& name) const {
  return result_dir_ / safe_folder_name(name);
}

std::filesystem::path DataExport::workbook_file(const std::string& name) const {
  return dataset_dir(name) / workbook_name(name);
}

std::string DataExport::workbook_name(const std::string& name) const {
  // The texts under rsltfile_pre_suffix serve two names: position 0 begins the result folder's,
  // position 1 ends the workbook's.
  return safe_folder_name(name) + core::text(texts_, "rsltfile_pre_suffix", 1) + ".xlsx";
}

// nullptr means the dataset has not been summed. The pointer leads into the map, so it must not be
// used after clear_tables.
const MonthTable* DataExport::month_table(const std::string& name) const {
  const auto found = month_tables_.find(name);
  return found == month_tables_.end() ? nullptr : &found->second;
}

const CategoryTables* DataExport::category_tables(const std::string& name) const {
  const auto found = category_tables_.find(name);
  return found == category_tables_.end() ? nullptr : &found->second;
}

const std::string& DataExport::balance_name(std::string_view key) const { return core::text(texts_, key, 0); }

}  // namespace zuna::exporter
