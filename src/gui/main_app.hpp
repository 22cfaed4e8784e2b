#pragma once

#include <giomm/simpleactiongroup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/label.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"
#include "gui/bookings_view.hpp"
#include "gui/dataset_tree.hpp"
#include "prepare/data_preparation.hpp"
#include "runtime/category_choice.hpp"
#include "runtime/dataset_catalog.hpp"
#include "runtime/program_entry.hpp"
#include "runtime/startup_setup.hpp"
#include "runtime/user_database.hpp"

namespace zuna::gui {

class AnalysisChoiceWindow;
class MainFunctions;
class ProgressBarWindow;

// The home window: menu, the three large buttons, the datasets on the left and the categorised
// bookings of the selected one on the right, with balance, filter and in-place changes of a
// booking's category or a dataset's account. It keeps a copy of every listed dataset's bookings,
// rebuilt at each refresh. Built hidden behind the progress window; closing it ends the program.
// A database that cannot be read at construction throws StorageError.
class MainApp : public Gtk::Window {
 public:
  MainApp(runtime::InterfaceEnds ends, runtime::StartupState& state);
  ~MainApp() override;

  // purpose: "startup", "data_import", "data_analysis", "cats_update" or "accounts_update".
  void update_filenames(const std::string& purpose);
  void update_dropdowns();
  void basic_settings();
  void account_settings();
  void category_settings();
  void donate_popup();
  // The analysis options, in place of any earlier ones.
  void start_analysis();
  void show_about();
  void show_chglog();
  void show_donate();
  // The read-me and licence pages of the interface language, in the web browser.
  void show_readme();
  void show_license();
  // Saves the preferences, removes the session data, ends the program with the status.
  void close_window(int status = 0);
  // Ends the program without touching preferences or database.
  void end_program(int status);
  // Shown, maximised, once the data worker is ready.
  void show_ready();

  // The handlers of the export checks and the drop-down cells, as the user's clicks reach them.
  void get_exportselect(const Glib::ustring& path);
  void dropdown_choice(const Glib::ustring& path, const Glib::ustring& new_text, int columnum);
  void import_files(const std::string& purpose);
  void open_dashboard();
  // Lets the user join datasets under new names; waits until the window ends. Empty on cancel.
  std::vector<prepare::DataPreparation::Join> open_concatwindow(const std::vector<std::string>& names);
  // Asks to which account each imported dataset belongs and returns at once; the window stores the
  // links and refreshes this window.
  void open_fileacclinkwindow(const std::vector<std::string>& imported_files);

  runtime::StartupState& state() { return state_; }
  const core::DictLanguage& dictionary() const { return dictionary_.language(state_.lang_choice); }
  const std::vector<std::string>& export_filelist() const { return tree_.export_filelist(); }
  const std::vector<std::string>& session_datanames() const { return catalog_.session_datanames; }
  bool longterm_data_exists() const { return catalog_.longterm_data_exists; }
  const runtime::DatasetCatalog& cached_data() const { return catalog_; }
  const runtime::CategoryChoice& categories_choice() const { return categories_choice_; }
  int exit_status() const { return exit_status_; }

  Gtk::Label& name_label() { return name_label_; }
  Gtk::Label& balance_text_label() { return balance_text_; }
  Gtk::Label& balance_value_label() { return balance_value_; }
  Gtk::ComboBoxText& filter_dropdown() { return bookings_.filter_dropdown(); }
  Gtk::Button& import_button() { return brws_btn_; }

 private:
  const core::LanguageDictionary dictionary_;
  runtime::StartupState& state_;

 public:
  core::CrossProcessEvent& shutdown_event;
  core::CrossProcessEvent& maindataread_event;
  const core::DictSection& langdict_class;
  const std::string app_version;
  std::unique_ptr<ProgressBarWindow> progresswin;
  std::unique_ptr<MainFunctions> mfunc;
  // Kept after it has hidden, until the next opening replaces it: its handler may still be running.
  std::unique_ptr<AnalysisChoiceWindow> startanalysis_win;
  Gtk::Button dashboard_btn;
  std::map<std::string, Gtk::TreeView*> treeviews;

 private:
  void register_actions();
  void build_layout();
  Gtk::Widget& build_left_pane();
  Gtk::Widget& build_right_pane();
  void current_selection();
  void update_basdataview();
  void show_balance(double balance);
  void clear_labels();
  void report_database_failure(const std::exception& e);
  void open_suppldata_page(const std::string& prefix);
  void quit_main_loop();
  std::string gui_text(const char* key, std::size_t position) const;
  storage::Connection& connection();

  runtime::UserDatabase database_;
  std::optional<storage::Connection> connection_;
  runtime::DatasetCatalog catalog_;
  runtime::CategoryChoice categories_choice_;
  std::optional<core::LocaleFormat> format_;
  DatasetTree tree_;
  BookingsView bookings_;
  Glib::RefPtr<Gio::SimpleActionGroup> actions_;
  sigc::connection selection_changed_;

  Gtk::HeaderBar header_bar_;
  Gtk::Box main_box_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box button_row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button brws_btn_;
  Gtk::Button strt_btn_;
  Gtk::Paned paned_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box left_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Separator left_separator_top_;
  Gtk::Label left_title_;
  Gtk::ScrolledWindow tree_scroll_;
  Gtk::Separator left_separator_bottom_;
  Gtk::Label name_label_;
  Gtk::Box balance_line_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label balance_text_;
  Gtk::Label balance_value_;
  Gtk::Box right_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Separator right_separator_;
  Gtk::Box title_line_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label right_title_;
  Gtk::Label filter_label_;
  Gtk::ScrolledWindow bookings_scroll_;

  bool closing_ = false;
  int exit_status_ = 0;
};

}  // namespace zuna::gui
