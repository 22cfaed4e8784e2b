/*
 * Runs the home window's import, analysis and settings work, handing slow jobs to the progress
 * window's queues and reporting outcomes in dialogs. An import goes out through file_import, and
 * dataimport_check later matches the returned error codes against the same imported_files, so that
 * list must not change in between. data_preparation runs the analysis directly, then queues the
 * export and, the first time, the dashboard start. The folders and account names are working
 * copies of the startup state, which save_prefs writes back.
 */
#include "gui/main_functions.hpp"

#include <iostream>

#include "core/dictionary_json.hpp"
#include "core/locale_settings.hpp"
#include "gui/analysis_choice_window.hpp"
#include "gui/bullet_list.hpp"
#include "gui/main_app.hpp"
#include "gui/progress_bar_window.hpp"
#include "gui/user_message_dialog.hpp"
#include "prepare/data_preparation.hpp"
#include "runtime/analysis_flow.hpp"
#include "runtime/database_failure.hpp"
#include "runtime/legacy_takeover.hpp"
#include "runtime/user_database.hpp"
#include "storage/storage_error.hpp"

namespace zuna::gui {
namespace {

bool on_windows() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

}  // namespace

// The progress window must already exist in master, because the last step here sends a message
// through its data queue.
MainFunctions::MainFunctions(MainApp& master, runtime::StartupState& state, const core::DictLanguage& dictionary)
    : master_(master),
      state_(state),
      dictionary_(dictionary),
      langdict_class_(core::section(dictionary, "Main_Func_vars")),
      filebrowser_(*this),
      acctypes_update_(master, langdict_class_) {
  raw_dir = state.dir_lastuse;
  dir_result = state.dir_result;
  account_names = state.prefs.accnames;
  // The flag is cleared after the conversion returns. If connecting or converting throws, it stays
  // set and construction fails. The cleared flag reaches the disk when save_prefs next runs.
  if (state.prefs.predatabase) {
    auto conn = runtime::UserDatabase(state.paths).connect();
    runtime::decrypt_datasets(state.paths, conn, state.lang_choice, dictionary, state.prefs.devel_mode);
    state.prefs.predatabase = false;
  }
  send_init_dataclasses();
}

Gtk::Window& MainFunctions::main_window() { return master_; }

std::string MainFunctions::text(const char* key, std::size_t position) const {
  return core::text(langdict_class_, key, position);
}

// The receiver gets the locale first and the dictionary second, the latter as JSON because the
// queue carries JSON values.
void MainFunctions::send_init_dataclasses() {
  master_.progresswin->data_queue().send("init_dataclasses",
                                         {state_.locale_set, core::dictionary_to_json(dictionary_)});
}

void MainFunctions::file_import(const std::string& purpose) {
  // Declining the question returns before the file browser opens, so nothing has changed by then.
  // Other purposes skip the question.
  if (purpose == "cashbook" && !MESSENGER.question(&master_, text("import_cashbook", 0), text("import_cashbook", 1)))
    return;
  filebrowser_.open_filebrowser(purpose);
  // With nothing chosen, the progress window stays hidden and no job is queued.
  if (imported_files.empty()) return;
  auto& progresswin = *master_.progresswin;
  progresswin.activity_mode = true;
  if (purpose == "raw_data") MESSENGER.info(&master_, text("start_import_info", 0), text("start_import_info", 1));
  progresswin.set_header("prgrsswin_header_data");
  progresswin.show();
  // An entry is an array in the fixed order name, path, type. The purpose travels beside the list.
  auto entries = nlohmann::json::array();
  for (const auto& item : imported_files) entries.push_back({item.name, item.path.string(), item.type});
  progresswin.data_queue().send("rawimport_start", {entries, purpose});
}

// Splits the imported files by whether their name is a key in error_codes, whose values must be
// strings. With files a and b and the codes {"a": "E1"}, errors holds "a (E1)" and successes holds
// "b". An empty object makes all files successes.
void MainFunctions::dataimport_check(const nlohmann::json& error_codes, const std::string& purpose) {
  std::vector<std::string> errors;
  std::vector<std::string> successes;
  for (const auto& item : imported_files) {
    if (error_codes.contains(item.name))
      errors.push_back(item.name + " (" + error_codes.at(item.name).get<std::string>() + ")");
    else
      successes.push_back(item.name);
  }
  if (purpose == "cashbook") {
    if (successes.empty())
      return MESSENGER.error(&master_, text("importcheck_cashbook_err", 0), text("importcheck_cashbook_err", 1));
    MESSENGER.info(&master_, text("importcheck_cashbook_succ", 0), text("importcheck_cashbook_succ", 1));
    return master_.update_filenames("data_import");
  }
  // Returning here leaves the dataset list unrefreshed, since no file was imported.
  if (successes.empty())
    return MESSENGER.error(&master_, text("importcheck_err", 0),
                           text("importcheck_err", 1) + "\n\n" + bullet_list(errors));
  if (errors.empty())
    MESSENGER.info(&master_, text("importcheck_succall", 0), text("importcheck_succall", 1));
  else
    MESSENGER.info(&master_, text("importcheck_succpart", 0),
                   text("importcheck_succpart", 1) + "\n\n" + bullet_list(successes) + "\n\n\n" +
                       text("importcheck_succpart", 2) + "\n\n" + bullet_list(errors));
  // Without account names there is nothing to link, so the list is refreshed at once. Otherwise
  // the refresh is left to the link window, which receives the successful files alone.
  if (account_names.empty()) return master_.update_filenames("data_import");
  master_.open_fileacclinkwindow(successes);
}

void MainFunctions::data_preparation(const runtime::AnalysisChoice& user_choice) {
  if (master_.startanalysis_win) master_.startanalysis_win->close_window();
  // The fallback is kept in the member, so later analyses use it too and save_prefs stores it as
  // the result folder.
  if (dir_result.empty()) dir_result = raw_dir;
  auto& progresswin = *master_.progresswin;
  runtime::AnalysisFlow::Options options;
  options.cashbook = user_choice.cashbook;
  options.longterm = user_choice.longterm;
  options.roundies = user_choice.roundies;
  options.holidays = user_choice.holidays;
  options.export_names = master_.export_filelist();
  // The pulse stops while the user reads the report or chooses the joins.
  options.cashbook_done = [&](const prepare::DataPreparation::CashbookResult& result) {
    progresswin.activity_mode = false;
    cashbook_userinfo(result);
    progresswin.activity_mode = true;
  };
  // Without a join request the callback stays unset. Both callbacks capture by reference, so they
  // must not be called after this function has returned.
  if (user_choice.join) {
    options.choose_joins = [&](const std::vector<std::string>& offered) {
      progresswin.activity_mode = false;
      auto joins = master_.open_concatwindow(offered);
      progresswin.activity_mode = true;
      return joins;
    };
  }
  runtime::AnalysisFlow::Report report;
  // Opening the database is inside the try as well, so its failure is reported like one in the
  // analysis, and both return before an export is queued.
  try {
    auto conn = runtime::UserDatabase(state_.paths).connect();
    report = runtime::AnalysisFlow(state_.lang_choice, dictionary_).run(conn, options);
  } catch (const std::exception& e) {
    return report_preparation_failure(e);
  }
  progresswin.data_queue().send("start_export",
                                {dir_result.string(), report.export_names, state_.prefs.plot_selection});
  // A failed analysis returns earlier and is not counted, so the dashboard start goes out with the
  // first one that succeeds.
  if (counter_analysis == 0) send_dashboard_start();
  ++counter_analysis;
}

// Tells apart four outcomes by which lists are empty: no data, all succeeded, all failed, or
// mixed. The mixed case is shown as an error but lists the successes too.
void MainFunctions::cashbook_userinfo(const prepare::DataPreparation::CashbookResult& result) {
  const auto& errors = result.errors;
  const auto& successes = result.successes;
  if (errors.empty() && successes.empty())
    return MESSENGER.info(&master_, text("cashbookinfo_nodata", 0), text("cashbookinfo_nodata", 1));
  if (errors.empty())
    return MESSENGER.info(&master_, text("cashbookinfo_succ", 0),
                          text("cashbookinfo_succ", 1) + "\n\n" + bullet_list(successes));
  if (successes.empty())
    return MESSENGER.error(&master_, text("cashbookinfo_err", 0),
                           text("cashbookinfo_err", 1) + "\n\n" + bullet_list(errors));
  MESSENGER.error(&master_, text("cashbookinfo_succpart", 0),
                  text("cashbookinfo_succpart", 1) + "\n\n" + bullet_list(successes) + "\n\n\n" +
                      text("cashbookinfo_succpart", 2) + "\n\n" + bullet_list(errors));
}

void MainFunctions::send_dashboard_start() {
  const auto& dashboard_texts = core::section(dictionary_, "Zunadash_vars");
  master_.progresswin->dash_queue().send(
      {"dashboard_start",
       {state_.paths.suppldata.string(), state_.locale_set, core::section_to_json(dashboard_texts)}});
}

// The steps before the failing one have run; the analysis stops here and the window stays usable.
void MainFunctions::report_preparation_failure(const std::exception& e) {
  auto& progresswin = *master_.progresswin;
  progresswin.activity_mode = false;
  progresswin.hide();
  // These texts are built in rather than read from the dictionary; any language other than "eng"
  // gets the German wording.
  const bool english = state_.lang_choice == "eng";
  // The pointer cast yields null for other exception types, which then show their own message.
  const auto reason = dynamic_cast<const storage::StorageError*>(&e) ? runtime::database_failure_text(e, state_.paths)
                                                                      : std::string(e.what());
  std::cerr << "zuna: the analysis stopped: " << reason << '\n';
  MESSENGER.error(&master_, english ? "Data analysis interrupted" : "Datenauswertung abgebrochen",
                  reason + (english ? "\n\nNothing was exported. Please check your choice and start the analysis again."
                                    : "\n\nEs wurde nichts exportiert. Bitte prüfen Sie Ihre Auswahl und starten Sie "
                                      "die Auswertung erneut."));
}

// The values change in memory and the process locale switches at once. They are written to disk by
// save_prefs, not here.
void MainFunctions::apply_basesettings(const std::string& locale_short, const std::string& plot_selection,
                                       bool close_proc) {
  state_.prefs.plot_selection = plot_selection;
  state_.locale_set = core::locale_name_for(locale_short, on_windows());
  core::set_process_locale(state_.locale_set);
  state_.prefs.startcount += 1;
  if (close_proc) master_.close_window();
}

// Preferences are written before the database is opened, so a failing connection or deletion
// cannot lose them.
void MainFunctions::save_prefs() {
  auto& prefs = state_.prefs;
  prefs.set_folder("resdir", dir_result.string());
  prefs.set_folder("lastusedir", raw_dir.string());
  prefs.locale = state_.locale_set;
  prefs.accnames = account_names;
  prefs.save(state_.paths.prefs_file());
  auto conn = runtime::UserDatabase(state_.paths).connect();
  prepare::DataPreparation(state_.lang_choice, dictionary_).delete_session_data(conn);
}

}  // namespace zuna::gui
