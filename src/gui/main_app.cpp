/*
 * Builds the main window and ties the user's actions to the database, the import, the analysis and
 * the settings windows. Data comes back through update_filenames, which reloads the catalogue and
 * the tree, and update_dropdowns, which reloads the choices offered for bookings. A selection in
 * the tree leads through current_selection to the labels and the bookings list, whose rows refer
 * to the catalogue held here. The handlers share one connection that is opened on first use.
 * Closing runs through close_window and end_program, which signals the shutdown and leaves the
 * main loop.
 */
#include "gui/main_app.hpp"

#include <giomm/appinfo.h>
#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtk/gtk.h>
#include <gtkmm/menubar.h>

#include <iostream>
#include <random>

#include "core/locale_settings.hpp"
#include "gui/about_dialog.hpp"
#include "gui/acc_settings_window.hpp"
#include "gui/analysis_choice_window.hpp"
#include "gui/basic_settings_window.hpp"
#include "gui/browser_launch.hpp"
#include "gui/cats_settings_window.hpp"
#include "gui/chglog_window.hpp"
#include "gui/concat_window.hpp"
#include "gui/donate_window.hpp"
#include "gui/file_acc_link_window.hpp"
#include "gui/main_functions.hpp"
#include "gui/main_menu.hpp"
#include "gui/picture_files.hpp"
#include "gui/progress_bar_window.hpp"
#include "gui/user_message_dialog.hpp"
#include "runtime/booking_edits.hpp"
#include "runtime/concat_choice.hpp"
#include "runtime/database_failure.hpp"
#include "runtime/file_account_links.hpp"
#include "runtime/version_history.hpp"

namespace zuna::gui {
namespace {

constexpr const char* WINDOW_TITLE = "ZUNA - Ledger Glance";
constexpr const char* DASHBOARD_ADDRESS = "http://localhost:4242";
constexpr int DEFAULT_WIDTH = 400;
constexpr int DEFAULT_HEIGHT = 300;
constexpr int MIN_LIST_HEIGHT = 300;
constexpr int PANED_POSITION = 140;
constexpr int NAME_LABEL_CHARS = 35;
// Pango sizes count 1024ths of a point.
constexpr int BALANCE_SIZE = 14 * 1024;

// Draws from 2 to 1000, both included, so the result stays clear of the values below 2 that bring
// up the hint in import_files. The generator is static and seeded once, so repeated calls continue
// one sequence.
int random_startcount() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(2, 1000)(generator);
}

void name_widget(Gtk::Widget& widget, const char* style_name) { widget.set_name(style_name); }

// A handler kept quiet while the window changes what it watches itself.
class SignalBlock {
 public:
  // Blocking is a plain on/off state, so two guards on one connection must not overlap: the first
  // to end would unblock it for both. The destructor also runs when an exception leaves the scope.
  explicit SignalBlock(sigc::connection& connection) : connection_(connection) { connection_.block(); }
  ~SignalBlock() { connection_.unblock(); }
  // A copy would unblock the handler a second time, possibly while the original guard is still
  // meant to hold.
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigc::connection& connection_;
};

}  // namespace

// Members are built in the order in which the class declares them, whatever the order here.
// dictionary_ therefore has to come before langdict_class, and langdict_class before the tree and
// the bookings view, which take their headings from it.
MainApp::MainApp(runtime::InterfaceEnds ends, runtime::StartupState& state)
    : state_(state),
      shutdown_event(ends.shutdown_event),
      maindataread_event(ends.maindataread_event),
      langdict_class(core::section(dictionary_.language(state.lang_choice), "GUI_Windows_vars")),
      app_version(runtime::app_version()),
      database_(state.paths),
      tree_({core::text(langdict_class, "mainwin_leftpaned_colhead", 0),
             core::text(langdict_class, "mainwin_leftpaned_colhead", 1)},
            {core::text(langdict_class, "mainwin_leftpaned_entries", 0),
             core::text(langdict_class, "mainwin_leftpaned_entries", 1)}),
      bookings_(core::texts(langdict_class, "mainwin_rightpaned_colhead", 0)) {
  set_title(WINDOW_TITLE);
  set_default_size(DEFAULT_WIDTH, DEFAULT_HEIGHT);
  set_position(Gtk::WIN_POS_CENTER);
  set_border_width(10);
  signal_delete_event().connect([this](GdkEventAny*) {
    close_window();
    // True stops the toolkit from destroying the window itself; close_window has to save the
    // preferences and end the main loop first.
    return true;
  });
  set_default_icon_if_present(state.paths.suppldata);

  progresswin = std::make_unique<ProgressBarWindow>(*this, ends.maindataread_event, ends.data_process_queue,
                                                    ends.dash_queue);
  // Needed before update_dropdowns runs below, which reads the account names from it.
  mfunc = std::make_unique<MainFunctions>(*this, state, dictionary());

  header_bar_.set_show_close_button(true);
  header_bar_.set_title("ZUNA");
  header_bar_.set_subtitle("Ledger Glance");
  set_titlebar(header_bar_);
  register_actions();
  build_layout();
  treeviews = {{"files_view", &tree_.view()}, {"basdata_view", &bookings_.view()}};
  // The connection is kept because update_filenames blocks it during a rebuild and the destructor
  // cuts it.
  selection_changed_ =
      tree_.view().get_selection()->signal_changed().connect(sigc::mem_fun(*this, &MainApp::current_selection));
  bookings_.signal_choice().connect(sigc::mem_fun(*this, &MainApp::dropdown_choice));

  // Both calls read the database and catch nothing, so a failure here leaves the constructor as an
  // exception and no window comes into being.
  update_filenames("startup");
  update_dropdowns();
}

MainApp::~MainApp() {
  // Cut first, so that a selection change while the members are torn down cannot call into a
  // half-destroyed window.
  selection_changed_.disconnect();
  // The progress window's handlers reach into this window: it goes first.
  progresswin.reset();
}

std::string MainApp::gui_text(const char* key, std::size_t position) const {
  return core::text(langdict_class, key, position);
}

void MainApp::register_actions() {
  actions_ = Gio::SimpleActionGroup::create();
  actions_->add_action("datimp", [this] { import_files("raw_data"); });
  actions_->add_action("cshbimp", [this] { import_files("cashbook"); });
  actions_->add_action("strtanls", [this] { start_analysis(); });
  actions_->add_action("dshbd", [this] { open_dashboard(); });
  actions_->add_action("quit", [this] { close_window(); });
  actions_->add_action("basicset", [this] { basic_settings(); });
  actions_->add_action("resdir", [this] { mfunc->open_resdir_browser(); });
  actions_->add_action("setcats", [this] { category_settings(); });
  actions_->add_action("accnames", [this] { account_settings(); });
  actions_->add_action("acctypes", [this] { mfunc->show_update_acctypes(); });
  actions_->add_action("about", [this] { show_about(); });
  actions_->add_action("chglog", [this] { show_chglog(); });
  actions_->add_action("readme", [this] { show_readme(); });
  actions_->add_action("license", [this] { show_license(); });
  actions_->add_action("donate", [this] { show_donate(); });
  // The group's prefix becomes part of the action names seen from outside: "datimp" is addressed
  // as win.datimp.
  insert_action_group("win", actions_);
}

void MainApp::build_layout() {
  auto* menu_bar = Gtk::manage(new Gtk::MenuBar(main_menu_model(state_.lang_choice)));
  main_box_.pack_start(*menu_bar, Gtk::PACK_SHRINK);

  brws_btn_.set_label(gui_text("mainwin_brwsbtn", 0));
  strt_btn_.set_label(gui_text("mainwin_strtbtn", 0));
  dashboard_btn.set_label(gui_text("mainwin_dshbbtn", 0));
  for (auto* button : {&brws_btn_, &strt_btn_, &dashboard_btn}) {
    name_widget(*button, "main_btn");
    button->set_border_width(5);
    button_row_.pack_start(*button, Gtk::PACK_SHRINK);
  }
  dashboard_btn.set_sensitive(false);
  brws_btn_.signal_clicked().connect([this] { import_files("raw_data"); });
  // Going through the action gives button and menu one path, and a disabled action would silence
  // the button as well.
  strt_btn_.signal_clicked().connect([this] { actions_->activate_action("strtanls"); });
  dashboard_btn.signal_clicked().connect([this] { open_dashboard(); });
  button_row_.set_spacing(15);
  button_row_.set_border_width(25);
  main_box_.pack_start(button_row_, Gtk::PACK_SHRINK);

  // The left pane keeps its width when the window grows and the right one takes the gain; neither
  // can be dragged below its minimum size.
  paned_.pack1(build_left_pane(), false, false);
  paned_.pack2(build_right_pane(), true, false);
  paned_.set_position(PANED_POSITION);
  paned_.set_border_width(10);
  main_box_.pack_start(paned_, Gtk::PACK_EXPAND_WIDGET);
  add(main_box_);
}

Gtk::Widget& MainApp::build_left_pane() {
  left_title_.set_text(gui_text("mainwin_paned_titles", 0));
  name_widget(left_title_, "paned_label");
  left_title_.set_margin_top(15);
  left_title_.set_margin_bottom(15);
  tree_scroll_.add(tree_.view());
  tree_scroll_.set_min_content_height(MIN_LIST_HEIGHT);
  name_widget(name_label_, "paned_label");
  // Together with the wrapping this breaks a long dataset name into lines instead of letting it
  // widen the pane.
  name_label_.set_max_width_chars(NAME_LABEL_CHARS);
  name_label_.set_line_wrap(true);
  name_widget(balance_text_, "title_label");
  balance_text_.set_xalign(0.0);
  balance_text_.set_margin_start(10);
  balance_text_.set_margin_end(40);
  name_widget(balance_value_, "title_label");
  balance_value_.set_xalign(1.0);
  balance_line_.set_halign(Gtk::ALIGN_CENTER);
  balance_line_.pack_start(balance_text_, Gtk::PACK_SHRINK);
  balance_line_.pack_start(balance_value_, Gtk::PACK_SHRINK);

  left_.pack_start(left_separator_top_, Gtk::PACK_SHRINK);
  left_.pack_start(left_title_, Gtk::PACK_SHRINK);
  left_.pack_start(tree_scroll_, Gtk::PACK_EXPAND_WIDGET);
  left_.pack_start(left_separator_bottom_, Gtk::PACK_SHRINK);
  left_.pack_start(name_label_, Gtk::PACK_SHRINK);
  left_.pack_start(balance_line_, Gtk::PACK_SHRINK);
  return left_;
}

Gtk::Widget& MainApp::build_right_pane() {
  right_title_.set_text(gui_text("mainwin_paned_titles", 1));
  name_widget(right_title_, "paned_label");
  right_title_.set_xalign(1.0);
  right_title_.set_margin_end(40);  // keeps the title apart from the filter beside it
  filter_label_.set_text("Filter:");
  name_widget(filter_label_, "title_label");
  filter_label_.set_margin_end(10);
  filter_label_.set_margin_top(2);
  auto& dropdown = bookings_.filter_dropdown();
  dropdown.set_margin_end(5);
  title_line_.pack_start(right_title_, Gtk::PACK_EXPAND_WIDGET);
  title_line_.pack_start(filter_label_, Gtk::PACK_SHRINK);
  title_line_.pack_start(dropdown, Gtk::PACK_SHRINK);
  bookings_scroll_.add(bookings_.view());
  bookings_scroll_.set_min_content_height(MIN_LIST_HEIGHT);

  right_.pack_start(right_separator_, Gtk::PACK_SHRINK);
  right_.pack_start(title_line_, Gtk::PACK_SHRINK);
  right_.pack_start(bookings_scroll_, Gtk::PACK_EXPAND_WIDGET);
  return right_;
}

void MainApp::show_ready() {
  show_all();
  maximize();
  present();
}

void MainApp::update_filenames(const std::string& purpose) {
  // Read before the rebuild, which clears the store and the selection with it.
  const auto remembered = tree_.selected_name();
  // Taken anew on each reload, so a changed process locale shows from then on. It has to be set
  // before the first fill, which dereferences it.
  format_.emplace(core::LocaleFormat::for_process_locale());
  // The view's rows point into the old cache: they go before it does, and it goes before the
  // new one is read, so that two copies of every booking are never held at once.
  bookings_.fill(nullptr, nullptr, *format_);
  catalog_ = {};
  catalog_ = runtime::DatasetCatalog::load(connection());

  // Rebuilding and selecting again would call current_selection for intermediate states; it is
  // kept quiet and called once at the end instead.
  const SignalBlock quiet(selection_changed_);
  tree_.rebuild(catalog_.datasets);
  // An earlier selection has priority over the jump to the first session dataset, which is meant
  // for an import made with nothing selected.
  if (remembered) tree_.select_name(*remembered);
  else if (purpose == "data_import" && !catalog_.session_datanames.empty()) tree_.select_first_session_dataset();
  current_selection();
}

void MainApp::update_dropdowns() {
  categories_choice_ = runtime::CategoryChoice::load(connection(), state_.lang_choice);
  // The account names come from mfunc, so a new list must be stored there before this call, as
  // account_settings does.
  bookings_.set_dropdown_lists(categories_choice_.all_categories(), mfunc->account_names,
                               categories_choice_.categories_of(gui_text("mainwin_view_filenamecond2", 1)));
}

void MainApp::current_selection() {
  const auto name = tree_.selected_name();
  if (!name) return;
  // A group row has a name but no bookings: the labels are emptied, and the list is refilled
  // without a dataset.
  if (!tree_.selected_dataset()) {
    clear_labels();
    return update_basdataview();
  }
  name_label_.set_text(*name);
  balance_text_.set_text(gui_text("mainwin_balance_label", 0));
  show_balance(runtime::dataset_balance(catalog_.cached_data[*name]));
  update_basdataview();
}

void MainApp::clear_labels() {
  name_label_.set_text("");
  balance_text_.set_text("");
  balance_value_.set_text("");
}

void MainApp::show_balance(double balance) {
  // Zero counts as green: -0.01 is red, 0 and 0.01 are green.
  const auto colour = balance < 0 ? "red" : "green";
  // The amount becomes part of markup, so it is escaped; a bare & or < in it would make the whole
  // text invalid.
  balance_value_.set_markup("<span weight=\"bold\" size=\"" + std::to_string(BALANCE_SIZE) + "\" foreground=\"" +
                            colour + "\">" + Glib::Markup::escape_text(format_->currency(balance)).raw() +
                            "</span>");
}

void MainApp::update_basdataview() {
  const auto name = tree_.selected_dataset();
  // The lookup may find nothing even for a selected name, which leads to the same empty fill as no
  // selection.
  const auto* dataset = name ? catalog_.find(*name) : nullptr;
  if (!dataset) return bookings_.fill(nullptr, nullptr, *format_);
  bookings_.fill(dataset, &catalog_.cached_data[*name], *format_);
}

void MainApp::get_exportselect(const Glib::ustring& path) { tree_.get_exportselect(path); }

// Applies one choice to the whole selection, not just to the row where the dropdown was used,
// which is why the path goes unused. Database and cache change first and the visible texts follow,
// so when the change throws, the rows still show the old values.
void MainApp::dropdown_choice(const Glib::ustring&, const Glib::ustring& new_text, int columnum) {
  const auto name = tree_.selected_dataset();
  if (!name) return;
  // The lookup gives a pointer to const, but the catalogue belongs to this window, and a change of
  // account for the whole dataset is written into the entry below.
  auto* dataset = const_cast<runtime::ListedDataset*>(catalog_.find(*name));
  if (!dataset) return;
  const auto rows = bookings_.selected_rows();
  std::vector<std::int64_t> ids;
  // The ids are gathered in the order of the rows, before a change can remove rows from the view.
  for (const auto& row : rows) ids.push_back(bookings_.row_id(row));
  const std::string choice = new_text.raw();
  auto& cache = catalog_.cached_data[*name];
  try {
    if (columnum == BookingsView::CATEGORY_COLUMN) {
      // The main category follows from the chosen category. It is optional, and the view shows an
      // empty text when there is none.
      const auto main_category = categories_choice_.main_category_of(choice);
      runtime::change_booking_category(connection(), *dataset, cache, ids, choice, main_category);
      for (const auto& row : rows) {
        bookings_.set_text(row, BookingsView::CATEGORY_COLUMN, choice);
        bookings_.set_text(row, BookingsView::MAIN_CATEGORY_COLUMN, main_category.value_or(""));
      }
      // Comes after the loop because a row taken out by the filter could no longer receive its new
      // texts.
      bookings_.drop_filtered_rows(rows);
    } else if (columnum == BookingsView::ACCOUNT_COLUMN) {
      // The result tells how far the change reached: the selected rows, or the whole dataset,
      // whose entry and full column are then updated. With another result the view stays as it is.
      const auto change = runtime::change_booking_account(connection(), *dataset, cache, ids, choice);
      if (change == runtime::AccountChange::Rows)
        for (const auto& row : rows) bookings_.set_text(row, BookingsView::ACCOUNT_COLUMN, choice);
      if (change == runtime::AccountChange::WholeDataset) {
        dataset->account_name = choice;
        bookings_.set_column_text(BookingsView::ACCOUNT_COLUMN, choice);
      }
    }
  } catch (const std::exception& e) {
    // The connection may have been left in a bad state by the failure; dropping it makes the next
    // use open a new one.
    connection_.reset();
    report_database_failure(e);
  }
}

// Kept open between changes: opening the encrypted file derives its key, which costs more than
// the change itself.
storage::Connection& MainApp::connection() {
  // The reference handed out ends with the next reset of connection_, so callers ask again for
  // each operation instead of storing it.
  if (!connection_) connection_.emplace(database_.connect());
  return *connection_;
}

void MainApp::import_files(const std::string& purpose) {
  // A count of 1 brings up the hint. The import then draws at least 2, so later imports in the
  // same session skip it.
  if (state_.prefs.startcount < 2)
    MESSENGER.info(this, gui_text("mainwin_xlsxinfo", 0), gui_text("mainwin_xlsxinfo", 1));
  try {
    mfunc->file_import(purpose);
  } catch (const std::exception& e) {
    report_database_failure(e);
  }
  // Runs after a failed or cancelled import too, since the failure has been caught above.
  state_.prefs.startcount = random_startcount();
}

void MainApp::open_dashboard() {
  // The menu action arrives here without passing the button, so the button's state is checked
  // again as the one sign that the dashboard may be opened.
  if (!dashboard_btn.get_sensitive()) return;
  try {
    Gio::AppInfo::launch_default_for_uri(DASHBOARD_ADDRESS);
  } catch (const Glib::Error& e) {
    std::cerr << "zuna: the web browser could not be opened: " << e.what() << '\n';
  }
}

// Gives the caller a blocking call although the window itself works by events. An empty result
// means that nothing is to be joined, be it after a cancel or after a failure to read the taken
// names.
std::vector<prepare::DataPreparation::Join> MainApp::open_concatwindow(const std::vector<std::string>& names) {
  runtime::ConcatChoice::NameTaken name_taken;
  try {
    // The window refuses what the joining step would refuse, so that an accepted choice is joined.
    name_taken = runtime::ConcatChoice::names_taken_in(connection(),
                                                       prepare::DataPreparation(state_.lang_choice, dictionary()));
  } catch (const std::exception& e) {
    connection_.reset();
    report_database_failure(e);
    return {};
  }
  // An inner loop keeps events flowing while this function waits, and the window's end callback
  // quits it. The callback holds its own reference to the loop.
  const auto loop = Glib::MainLoop::create();
  ConcatWindow window(*this, names, langdict_class, std::move(name_taken), [loop] { loop->quit(); });
  loop->run();
  // The list is copied into the return value before the window on this stack frame is destroyed.
  return window.concat_list();
}

void MainApp::open_fileacclinkwindow(const std::vector<std::string>& imported_files) {
  // Returns at once; the linking happens later, when the user proceeds. The callback uses this
  // window, which therefore has to live as long as the link window.
  FileAccLinkWindow::open(*this, imported_files, mfunc->account_names, langdict_class,
                          [this](const runtime::FileAccountLinks& links) {
                            try {
                              links.link(connection(), gui_text("fileacclinkwin_nochoice", 0));
                            } catch (const std::exception& e) {
                              // Dropped before the reload below, so that showing the datasets
                              // starts on a new connection even when the linking failed.
                              connection_.reset();
                              report_database_failure(e);
                            }
                            // The imported datasets are shown, linked or not.
                            try {
                              update_filenames("data_import");
                            } catch (const std::exception& e) {
                              connection_.reset();
                              report_database_failure(e);
                            }
                          });
}

void MainApp::basic_settings() {
  const auto process_locale = core::process_locale_name();
  std::string locale_short = "en_GB";
  // Locale names come in two styles, so both are searched for: "German_Germany.1252" and
  // "de_DE.UTF-8" give de_DE, "en_US.UTF-8" gives en_US, and a name such as "C" keeps en_GB.
  if (process_locale.find("German") != std::string::npos || process_locale.find("de_DE") != std::string::npos)
    locale_short = "de_DE";
  else if (process_locale.find("United States") != std::string::npos ||
           process_locale.find("en_US") != std::string::npos)
    locale_short = "en_US";
  BasicSettingsWindow::open(*this, {locale_short, state_.prefs.plot_selection}, langdict_class,
                            [this](const std::string& locale, const std::string& plots, bool close_proc) {
                              mfunc->apply_basesettings(locale, plots, close_proc);
                            });
}

void MainApp::account_settings() {
  try {
    AccSettingsWindow::open(
        *this, connection(), mfunc->account_names, dictionary(),
        [this](std::vector<std::string> names) {
          // Stored first, because the two calls that follow rebuild the dropdowns and the tree
          // from the new state.
          mfunc->account_names = std::move(names);
          update_dropdowns();
          update_filenames("accounts_update");
        });
  } catch (const std::exception& e) {
    connection_.reset();
    report_database_failure(e);
  }
}

void MainApp::category_settings() {
  try {
    CatsSettingsWindow::open(
        *this, connection(), state_.lang_choice, dictionary(),
        [this] {
          update_dropdowns();
          update_filenames("cats_update");
        });
  } catch (const std::exception& e) {
    connection_.reset();
    report_database_failure(e);
  }
}

void MainApp::donate_popup() {
  const int count = state_.prefs.startcount;
  // Asks when the count is a multiple of 5 or 7: 14 and 15 ask, 16 does not. Among the 999 values
  // from 2 to 1000 that holds for 314, so a random count asks in roughly three of ten cases.
  if (!state_.prefs.donpopup || (count % 7 != 0 && count % 5 != 0)) return;
  if (MESSENGER.question(this, gui_text("mainwin_donatinfo", 0), gui_text("mainwin_donatinfo", 1)))
    show_donate();
}

void MainApp::start_analysis() {
  // The new window is built before the pointer lets go of the previous one, so for a moment both
  // exist.
  startanalysis_win = std::make_unique<AnalysisChoiceWindow>(*this);
  state_.prefs.startcount = random_startcount();
}

void MainApp::show_about() { AboutDialog::open(*this, langdict_class, app_version, state_.paths.suppldata); }

void MainApp::show_chglog() { ChglogWindow::open(*this); }

void MainApp::show_donate() { DonateWindow::open(*this, langdict_class, state_.lang_choice); }

void MainApp::show_readme() { open_suppldata_page("ZUNA_Readme_"); }

void MainApp::show_license() { open_suppldata_page("ZUNA_License_"); }

void MainApp::open_suppldata_page(const std::string& prefix) {
  const auto page = state_.paths.suppldata / (prefix + state_.lang_choice + ".html");
  // A file URI needs an absolute path, and the conversion throws on a relative one. With the
  // language "deu" the readme page is ZUNA_Readme_deu.html.
  open_in_browser(*this, Glib::filename_to_uri(std::filesystem::absolute(page).string()), state_.lang_choice);
}

void MainApp::report_database_failure(const std::exception& e) {
  // One text serves both the log and the dialog, so what a user quotes can be found in the error
  // output.
  const auto text = runtime::database_failure_text(e, state_.paths);
  std::cerr << "zuna: " << text << '\n';
  MESSENGER.error(this, "ZUNA", text);
}

void MainApp::close_window(int status) {
  // Saving may take a while or show something, and a second request to close must not start it
  // again.
  if (closing_) return;
  closing_ = true;
  try {
    mfunc->save_prefs();
  } catch (const std::exception& e) {
    std::cerr << "zuna: on closing: " << e.what() << '\n';
    // A failed save does not keep the window open, but it shows in the exit status: 0 becomes 1,
    // while a status such as 3 is kept.
    status = status ? status : 1;
  }
  end_program(status);
}

void MainApp::end_program(int status) {
  // Set here as well, so that after a direct call a later close_window does nothing.
  closing_ = true;
  exit_status_ = status;
  // Raised before the windows go, so that whoever watches the event can begin to stop while the
  // main loop is still being left.
  shutdown_event.set();
  progresswin->hide();
  hide();
  quit_main_loop();
}

void MainApp::quit_main_loop() {
  // The level is 0 when no main loop runs, for example while the window is still being built, and
  // quitting is an error then.
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace zuna::gui
