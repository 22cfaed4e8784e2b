#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "core/language_dictionary.hpp"
#include "gui/alter_accs_cats_dialog.hpp"
#include "runtime/category_rules_editor.hpp"
#include "storage/connection.hpp"

namespace zuna::gui {

// The category rules of the interface language: main categories under income or costs, their
// categories and each category's search strings. Every edit stays in the window until Save, which
// stores them in one transaction and then calls `after_save` and closes; a failed save is
// shown in an error dialog and keeps the window and its edits. Closing by the close
// control discards every edit. Renames to taken names and edits of protected names are ignored.
class CatsSettingsWindow : public Gtk::Window {
 public:
  using AfterSave = std::function<void()>;

  // language: "deu" or "eng"; dictionary: of the interface language.
  CatsSettingsWindow(Gtk::Window& master, storage::Connection& conn, const std::string& language,
                     const core::DictLanguage& dictionary, AfterSave after_save);

  // One opening that cleans up after itself: the window is deleted once it has closed.
  static void open(Gtk::Window& master, storage::Connection& conn, const std::string& language,
                   const core::DictLanguage& dictionary, AfterSave after_save);

  const runtime::CategoryRulesEditor& rules() const { return editor_; }
  AlterAccsCatsDialog* name_dialog() { return dialog_ && dialog_->get_visible() ? dialog_.get() : nullptr; }
  Gtk::TreeView& cats_view() { return cats_view_; }
  Gtk::TreeView& searchstr_view() { return searchstr_view_; }
  Gtk::Label& cats_selection() { return cats_pane_.selection; }
  Gtk::Label& searchstr_selection() { return searchstr_pane_.selection; }
  Gtk::Button& cats_add_button() { return cats_pane_.add; }
  Gtk::Button& relink_button() { return relink_; }
  Gtk::Button& cats_remove_button() { return cats_pane_.remove; }
  Gtk::Button& searchstr_add_button() { return searchstr_pane_.add; }
  Gtk::Button& searchstr_remove_button() { return searchstr_pane_.remove; }
  Gtk::Button& save_button() { return save_button_; }

 private:
  struct TreeColumns : Gtk::TreeModelColumnRecord {
    TreeColumns() {
      add(name);
      add(weight);
    }
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<int> weight;
  };
  struct ListColumns : Gtk::TreeModelColumnRecord {
    ListColumns() { add(text); }
    Gtk::TreeModelColumn<Glib::ustring> text;
  };
  // The parts that both halves of the window have.
  struct Pane {
    Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
    Gtk::ScrolledWindow scroll;
    Gtk::Box selection_line{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Label selection_title;
    Gtk::Label selection;
    Gtk::Box buttons{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button add;
    Gtk::Button remove;
    Gtk::Button info;
  };
  enum class Kind { None, TopRow, MainCategory, Category };

  void build_layout();
  void build_pane(Pane& pane, Gtk::TreeView& view, Gtk::Button* relink);
  Gtk::TreeViewColumn& add_text_column(Gtk::TreeView& view, const std::string& title,
                                       const Gtk::TreeModelColumn<Glib::ustring>& column);
  void connect_signals();
  void update_catsview();
  void current_selection();
  void set_searchstring(Kind kind, const std::string& name);
  void searchstr_selection_changed();
  void cat_edited(const Glib::ustring& path, const Glib::ustring& new_text);
  void searchstr_edited(const Glib::ustring& path, const Glib::ustring& new_text);
  void add_entry(bool search_strings);
  void relink_cats();
  void remove_entry(bool search_strings);
  void info_dialog(const char* key);
  void open_dialog(AlterAccsCatsDialog::Purpose purpose, std::vector<std::string> refused);
  void apply_dialog_result(AlterAccsCatsDialog::Purpose purpose, const AlterAccsCatsDialog::Result& result);
  void save_changes();
  Kind kind_of(const Gtk::TreeModel::iterator& row) const;

  storage::Connection& conn_;
  const core::DictSection& texts_;
  runtime::CategoryRulesEditor editor_;
  AfterSave after_save_;
  std::unique_ptr<AlterAccsCatsDialog> dialog_;
  Kind selected_kind_ = Kind::None;
  std::string selected_name_;

  TreeColumns tree_columns_;
  ListColumns list_columns_;
  Glib::RefPtr<Gtk::TreeStore> cats_store_;
  Glib::RefPtr<Gtk::ListStore> searchstr_store_;
  Gtk::TreeView cats_view_;
  Gtk::TreeView searchstr_view_;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Paned paned_{Gtk::ORIENTATION_HORIZONTAL};
  Pane cats_pane_;
  Pane searchstr_pane_;
  Gtk::Button relink_;
  Gtk::Button save_button_;
};

}  // namespace zuna::gui
