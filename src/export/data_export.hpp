#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classify/classification_process.hpp"
#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "export/charts_ahead.hpp"
#include "export/export_tables.hpp"
#include "export/plot_data.hpp"
#include "export/stage_result.hpp"
#include "storage/connection.hpp"

namespace zuna::exporter {

// The stages of an export, in the order in which they must run.
enum class ExportStage { AggregateData, ExcelOutput, PreparePlots, OutputPlots };

// "aggregate_data", "excel_output", "prepare_plots", "output_plots".
std::string_view stage_name(ExportStage stage);

// The exporter of the data worker: loads the datasets to export, sums them per month, category
// and main category, grows the classifier's training texts and writes one workbook per dataset
// into the dated result folder. Each call reports its failure as a StageResult and never
// throws for a failing dataset; a failing stage stops at the dataset that failed.
class DataExport {
 public:
  // locale: the data worker's locale (month names, date and currency formats); language: the
  // working language ("deu" or "eng"); dictionary: the chosen language's dictionary.
  DataExport(core::LocaleFormat locale, std::string language, const core::DictLanguage& dictionary);

  // Starts a new export: sets the result folder (result_folder/<prefix><month abbreviation>'<yy>/)
  // and the chart output choice ("all_plots" or "no_cat_vio"), forgets all tables of the last
  // export and loads the export set in the order of the dataset records. Names without a
  // dataset record are skipped. Failing, it reports "prgrsswin_dataxprt_err7".
  StageResult prepare_exportdata(storage::Connection& conn, const std::filesystem::path& result_folder,
                                 const std::vector<std::string>& names, const std::string& plot_selection,
                                 std::chrono::sys_days today);
  // The same for the current local date.
  StageResult prepare_exportdata(storage::Connection& conn, const std::filesystem::path& result_folder,
                                 const std::vector<std::string>& names, const std::string& plot_selection = "all_plots");

  // Runs one stage over the export set. Only ExportStage::AggregateData uses the categoriser,
  // and fails without it.
  StageResult output_data(ExportStage stage, storage::Connection& conn,
                          const classify::ClassificationProcess* categoriser = nullptr);

  // The stages one by one. aggregate_data sums every dataset, then adds the new training texts
  // of the working language; a failure reports "prgrsswin_dataxprt_err7", as does excel_output,
  // which lets go of the raw rows once they are written.
  StageResult aggregate_data(storage::Connection& conn, const classify::ClassificationProcess& categoriser);
  StageResult excel_output();
  // Chart stages: build the chart data of every dataset (failing: "prgrsswin_datavis_err8"),
  // then draw them into the dataset folders (failing: "prgrsswin_datavis_err9").
  StageResult prepare_plots(storage::Connection& conn);
  StageResult output_plots();
  // Starts both chart stages on a thread of their own, drawing into a hidden folder of the
  // result folder; prepare_plots and output_plots then report their outcome and move the charts
  // into place. A failing workbook, a new export or categories changed before prepare_plots
  // discard them. Without a thread or the categories it starts nothing, and the chart stages run
  // in their turn. The export must not be moved while it draws.
  void draw_charts_ahead(storage::Connection& conn);

  // Sums value per group: income groups (sum above 0) largest first, then the other groups by
  // sum ascending, then the balance row (the total over all bookings); each with its sum divided
  // by the number of months. Stores the dataset's month table on the way: roundies largest
  // first, other values oldest month first. Bookings without a group value are summed under "".
  SummaryTable sorting_processor(const std::string& name, const core::TransactionTable& basis,
                                 const std::string& balance_name, GroupColumn group, ValueColumn value);
  // Stores the dataset's category tables as its kind wants them.
  void month_cat_maker(const classify::ClassificationProcess& categoriser, const ExportEntry& entry);
  // Creates the dataset folder and writes the workbook into it; throws ExportError or
  // std::filesystem errors.
  void output_excel(const std::filesystem::path& dataset_folder, const ExportEntry& entry) const;

  // The evaluation folder, ending in a separator; empty before the first prepare_exportdata.
  const std::filesystem::path& result_dir() const { return result_dir_; }
  // Where a dataset's workbook and charts go. Separators and runs of dots in the name become
  // "_", so that no dataset name can lead out of the result folder.
  std::filesystem::path dataset_dir(const std::string& name) const;
  // The workbook file of a dataset.
  std::filesystem::path workbook_file(const std::string& name) const;

  const std::string& plot_selection() const { return plot_selection_; }
  const std::vector<ExportEntry>& export_set() const { return export_set_; }
  // The summaries of the last aggregate_data; nullptr for a dataset that has none.
  const MonthTable* month_table(const std::string& name) const;
  const CategoryTables* category_tables(const std::string& name) const;

 private:
  void clear_tables();
  StageResult prepare_plots_in(const std::filesystem::path& folder, const std::vector<storage::Categories>& categories);
  StageResult output_plots_in(const std::filesystem::path& folder);
  std::vector<ExportEntry> load_export_set(storage::Connection& conn, const std::vector<std::string>& names) const;
  SummaryTable with_main_categories(const classify::ClassificationProcess& categoriser, SummaryTable table,
                                    const std::string& balance_name) const;
  const std::string& balance_name(std::string_view key) const;
  std::string workbook_name(const std::string& name) const;

  core::LocaleFormat locale_;
  std::string language_;
  core::DictSection texts_;
  std::filesystem::path result_dir_;
  std::string plot_selection_ = "all_plots";
  std::vector<ExportEntry> export_set_;
  std::map<std::string, MonthTable, std::less<>> month_tables_;
  std::map<std::string, CategoryTables, std::less<>> category_tables_;
  PlotData plot_data_;
  std::vector<storage::Categories> categories_ahead_;
  // Last, so that its thread ends before the tables it reads go.
  std::unique_ptr<ChartsAhead> charts_ahead_;
};

}  // namespace zuna::exporter
