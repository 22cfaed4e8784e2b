/*
 * Shows the account names as grid rows with rename and remove buttons and passes changes to an
 * AccountNamesEditor, whose list the grid is drawn from. Adding and renaming go through a name
 * dialog that reports back to apply_dialog_result, while removing goes straight to del_accname;
 * both then schedule a rebuild of the grid from the main loop. The close button and the window's
 * own close control meet in close_window, which hands the list over and hides the window.
 */
#include "gui/acc_settings_window.hpp"

#include <glibmm/main.h>

#include <iostream>

#include "gui/user_message_dialog.hpp"
#include "storage/storage_error.hpp"

namespace zuna::gui {
namespace {

constexpr int MIN_LIST_HEIGHT = 400;
constexpr int NAME_CHARS = 16;

void report_failure(Gtk::Window& parent, const storage::StorageError& e) {
  const std::string text = std::string("The account was not changed (") + e.what() +
                           "). Close other programs that use the ZUNA database and try again.";
  std::cerr << "zuna: " << text << '\n';
  MESSENGER.error(&parent, "ZUNA", text);
}

}  // namespace

// The connection and the dictionary section are held by reference, so both must outlive the
// window. For a window made by open, that is well after the call has returned.
AccSettingsWindow::AccSettingsWindow(Gtk::Window& master, storage::Connection& conn,
                                     std::vector<std::string> account_names, const core::DictLanguage& dictionary,
                                     CloseWith close_with)
    : conn_(conn),
      texts_(core::section(dictionary, "GUI_Windows_vars")),
      editor_(conn, std::move(account_names), dictionary),
      close_with_(std::move(close_with)) {
  set_title(core::text(texts_, "accsettingswin_header", 0));
  set_transient_for(master);
  set_modal(true);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_border_width(15);
  build_layout();
  update_grid();
  close_button_.signal_clicked().connect(sigc::mem_fun(*this, &AccSettingsWindow::close_window));
  signal_delete_event().connect([this](GdkEventAny*) {
    close_window();
    // True tells GTK that the event is handled; otherwise it would go on to destroy the widget
    // that close_window has just hidden.
    return true;
  });
  show_all();
}

// A rebuild still waiting in the main loop holds a pointer to this window and must not run once it
// is gone.
AccSettingsWindow::~AccSettingsWindow() { pending_update_.disconnect(); }

void AccSettingsWindow::open(Gtk::Window& master, storage::Connection& conn, std::vector<std::string> account_names,
                             const core::DictLanguage& dictionary, CloseWith close_with) {
  auto* window = new AccSettingsWindow(master, conn, std::move(account_names), dictionary, std::move(close_with));
  // Deleted from the main loop, never inside one of its own signal emissions.
  window->signal_hide().connect([window] { Glib::signal_idle().connect_once([window] { delete window; }); });
}

void AccSettingsWindow::build_layout() {
  header_.set_text(core::text(texts_, "accsettingswin_header", 1));
  header_.set_name("header_label");
  header_.set_margin_top(20);
  header_.set_margin_bottom(20);
  header_.set_margin_start(20);
  header_.set_margin_end(20);

  grid_.set_column_spacing(20);
  grid_.set_row_spacing(18);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.set_min_content_height(MIN_LIST_HEIGHT);
  scroll_.add(grid_);

  close_button_.set_label(core::text(texts_, "accsettingswin_closebtn", 0));
  close_button_.set_name("main_btn");
  close_button_.set_margin_top(15);
  close_button_.set_margin_bottom(15);
  close_button_.set_margin_start(15);
  close_button_.set_margin_end(15);

  content_.set_spacing(5);
  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(close_button_, Gtk::PACK_SHRINK);
  add(content_);
}

// The button is managed, so the grid keeps it alive and the returned reference holds only until
// the next update_grid. An icon has no text of its own, so the tooltip doubles as the accessible
// name.
Gtk::Button& AccSettingsWindow::grid_button(const char* icon, const std::string& tooltip, int column, int row) {
  auto* button = Gtk::manage(new Gtk::Button);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(tooltip);
  button->get_accessible()->set_name(tooltip);
  button->set_halign(Gtk::ALIGN_START);
  button->set_valign(Gtk::ALIGN_CENTER);
  grid_.attach(*button, column, row);
  return *button;
}

// Built anew after every change, so that the rows always follow the sorted list.
void AccSettingsWindow::update_grid() {
  // get_children returns a list of its own, so removing while looping is fine. The managed widgets
  // die here, which leaves add_button_ pointing at nothing valid until it is set again below.
  for (Gtk::Widget* child : grid_.get_children()) grid_.remove(*child);

  auto* title = Gtk::manage(new Gtk::Label(core::text(texts_, "accsettingswin_descrlabel", 0)));
  title->set_name("title_label");
  title->set_xalign(0.0);
  grid_.attach(*title, 0, 1);

  // The title takes row 1, so account i sits in row i + 2, and row_button counts on that. Three
  // accounts fill rows 2 to 4 and the add button lands in row 5.
  int row = 2;
  for (const std::string& name : editor_.names()) {
    auto* label = Gtk::manage(new Gtk::Label(name));  // plain text: a name may hold & or <
    label->set_name("listed_label");
    label->set_max_width_chars(NAME_CHARS);
    label->set_line_wrap(true);
    label->set_xalign(0.0);
    label->set_margin_end(50);
    grid_.attach(*label, 0, row);
    auto& rename = grid_button("document-edit-symbolic", core::text(texts_, "accsettingswin_tooltip_edit", 0), 1, row);
    auto& remove = grid_button("edit-delete-symbolic", core::text(texts_, "accsettingswin_tooltip_rmv", 0), 2, row);
    // Said with the account, so that a screen reader tells the rows' buttons apart.
    rename.get_accessible()->set_name(rename.get_tooltip_text() + ": " + name);
    remove.get_accessible()->set_name(remove.get_tooltip_text() + ": " + name);
    // The name is captured by value because the handler outlives this loop and the editor's list
    // can change under it.
    rename.signal_clicked().connect([this, name] {
      edited_name_ = name;
      open_dialog(AlterAccsCatsDialog::Purpose::EditAccount);
    });
    remove.signal_clicked().connect([this, name] { del_accname(name); });
    ++row;
  }
  add_button_ = &grid_button("list-add-symbolic", core::text(texts_, "accsettingswin_tooltip_add", 0), 0, row);
  add_button_->signal_clicked().connect([this] { open_dialog(AlterAccsCatsDialog::Purpose::AddAccount); });
  grid_.show_all();
}

// Finds the row by the name's position in the editor's list, not by the labels shown, so the
// answer fits the grid only once a pending rebuild has run.
Gtk::Button* AccSettingsWindow::row_button(const std::string& name, int column) {
  const auto& names = editor_.names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return dynamic_cast<Gtk::Button*>(grid_.get_child_at(column, static_cast<int>(i) + 2));
  return nullptr;
}

void AccSettingsWindow::open_dialog(AlterAccsCatsDialog::Purpose purpose) {
  // The dialog only hides itself, so the previous one stays allocated until this assignment
  // replaces it. The empty list stands for the main categories, which the account purposes do not
  // show.
  dialog_ = std::make_unique<AlterAccsCatsDialog>(
      *this, purpose, editor_.refused_names(), std::vector<std::string>{}, texts_,
      [this](AlterAccsCatsDialog::Purpose p, const AlterAccsCatsDialog::Result& r) { apply_dialog_result(p, r); });
}

// A refusal passes on to the dialog, which shows it and stays open.
void AccSettingsWindow::apply_dialog_result(AlterAccsCatsDialog::Purpose purpose,
                                            const AlterAccsCatsDialog::Result& result) {
  if (purpose == AlterAccsCatsDialog::Purpose::AddAccount) {
    editor_.add(result.name);
  } else if (edited_name_) {
    // A database failure is reported here and goes no further, so the dialog sees a normal return
    // and closes. A refused name is not caught and reaches the dialog instead.
    try {
      editor_.rename(conn_, *edited_name_, result.name);
    } catch (const storage::StorageError& e) {
      report_failure(*this, e);
    }
  }
  schedule_update();
}

void AccSettingsWindow::del_accname(const std::string& name) {
  try {
    editor_.remove(conn_, name);
  } catch (const storage::StorageError& e) {
    report_failure(*this, e);
  }
  schedule_update();
}

// Later, from the main loop: the grid's buttons call here, and rebuilding destroys them.
void AccSettingsWindow::schedule_update() {
  // Dropping a rebuild that is still waiting means several changes in a row lead to one rebuild.
  // Returning false below removes the idle handler after its single run.
  pending_update_.disconnect();
  pending_update_ = Glib::signal_idle().connect([this] {
    update_grid();
    return false;
  });
}

void AccSettingsWindow::close_window() {
  if (closed_) return;
  // Set before the callback runs, so that a second close request arriving during it or before the
  // window is deleted does not hand the list over again.
  closed_ = true;
  if (dialog_) dialog_->hide();
  close_with_(editor_.names());
  hide();
}

}  // namespace zuna::gui
