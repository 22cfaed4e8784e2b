#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "gui/alter_accs_cats_dialog.hpp"
#include "runtime/account_names_editor.hpp"
#include "storage/connection.hpp"

namespace zuna::gui {

// The user's account names: listed, added, renamed and removed. Renames and removals reach the
// datasets at once; a database failure is shown in an error dialog and leaves the name as it was. Closing (button or close control) hands the list to `close_with` once, then hides.
class AccSettingsWindow : public Gtk::Window {
 public:
  using CloseWith = std::function<void(std::vector<std::string> account_names)>;

  AccSettingsWindow(Gtk::Window& master, storage::Connection& conn, std::vector<std::string> account_names,
                    const core::DictLanguage& dictionary, CloseWith close_with);
  ~AccSettingsWindow() override;

  // One opening that cleans up after itself: the window is deleted once it has closed.
  static void open(Gtk::Window& master, storage::Connection& conn, std::vector<std::string> account_names,
                   const core::DictLanguage& dictionary, CloseWith close_with);

  const std::vector<std::string>& names() const { return editor_.names(); }
  // The open name dialog, if any.
  AlterAccsCatsDialog* name_dialog() { return dialog_ && dialog_->get_visible() ? dialog_.get() : nullptr; }
  Gtk::Button& close_button() { return close_button_; }
  Gtk::Button& add_button() { return *add_button_; }
  // The rename and remove buttons of the listed account; nullptr when it is not listed.
  Gtk::Button* rename_button(const std::string& name) { return row_button(name, 1); }
  Gtk::Button* remove_button(const std::string& name) { return row_button(name, 2); }

 private:
  void build_layout();
  void update_grid();
  void schedule_update();
  Gtk::Button& grid_button(const char* icon, const std::string& tooltip, int column, int row);
  Gtk::Button* row_button(const std::string& name, int column);
  void open_dialog(AlterAccsCatsDialog::Purpose purpose);
  void apply_dialog_result(AlterAccsCatsDialog::Purpose purpose, const AlterAccsCatsDialog::Result& result);
  void del_accname(const std::string& name);
  void close_window();

  storage::Connection& conn_;
  const core::DictSection& texts_;
  runtime::AccountNamesEditor editor_;
  CloseWith close_with_;
  std::optional<std::string> edited_name_;
  std::unique_ptr<AlterAccsCatsDialog> dialog_;
  sigc::connection pending_update_;
  bool closed_ = false;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label header_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Grid grid_;
  Gtk::Button* add_button_ = nullptr;
  Gtk::Button close_button_;
};

}  // namespace zuna::gui
