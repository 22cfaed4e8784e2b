#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "gui/acctypes_update_flow.hpp"
#include "gui/file_browser_dialog.hpp"
#include "gui/file_browser_owner.hpp"
#include "prepare/data_preparation.hpp"
#include "runtime/analysis_choice.hpp"
#include "runtime/startup_setup.hpp"

namespace zuna::gui {

class MainApp;

// The coordinator behind the main window's menu and buttons: it starts the data worker, runs
// the import of statements and cash books with its report, runs the analysis (the preparation
// here, the export in the data worker, then the dashboard), and keeps the folders, account names
// and preferences of the run until they are saved at exit.
class MainFunctions : public FileBrowserOwner {
 public:
  MainFunctions(MainApp& master, runtime::StartupState& state, const core::DictLanguage& dictionary);

  Gtk::Window& main_window() override;
  const core::DictSection& main_func_texts() const override { return langdict_class_; }

  // purpose "raw_data" or "cashbook"
  void file_import(const std::string& purpose);
  // error_codes: dataset name of each failed file to its code, as "rawimport_end" carries it.
  void dataimport_check(const nlohmann::json& error_codes, const std::string& purpose);

  // The analysis, after the options window has shown the progress window. A preparation that
  // fails is reported and ends the analysis with the progress window hidden; nothing is exported.
  void data_preparation(const runtime::AnalysisChoice& user_choice);
  // The report of the cash-book reconciliation, as the analysis has run it.
  void cashbook_userinfo(const prepare::DataPreparation::CashbookResult& result);

  // The menu's account-type update: asks, downloads in the background, reports.
  void show_update_acctypes() { acctypes_update_.start(); }

  void apply_basesettings(const std::string& locale_short, const std::string& plot_selection, bool close_proc);
  // The preferences of the run into prefs.json, then the session data out of the database.
  void save_prefs();

  void open_resdir_browser() { filebrowser_.open_filebrowser("resdir"); }

  std::vector<std::string> account_names;
  int counter_analysis = 0;

 private:
  void send_init_dataclasses();
  void send_dashboard_start();
  void report_preparation_failure(const std::exception& e);
  std::string text(const char* key, std::size_t position) const;

  MainApp& master_;
  runtime::StartupState& state_;
  const core::DictLanguage& dictionary_;
  const core::DictSection& langdict_class_;
  FileBrowserDialog filebrowser_;
  AcctypesUpdateFlow acctypes_update_;
};

}  // namespace zuna::gui
