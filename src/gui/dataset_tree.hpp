#pragma once

#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/dataset_catalog.hpp"

namespace zuna::gui {

// The tree of datasets on the left of the main window: two group rows (session and saved data)
// with the datasets below them, and a check per row that puts datasets into the export list in
// the order in which they were checked. Single selection.
class DatasetTree {
 public:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(name);
      add(export_flag);
      add(weight);
      add(is_group);
    }
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<bool> export_flag;
    Gtk::TreeModelColumn<int> weight;
    Gtk::TreeModelColumn<bool> is_group;
  };

  // headers: name and export column; entries: the session and the saved group row.
  DatasetTree(const std::vector<std::string>& headers, const std::vector<std::string>& entries);

  Gtk::TreeView& view() { return view_; }

  void rebuild(const std::vector<runtime::ListedDataset>& datasets);
  // The name in the selected row, a group row's included.
  std::optional<std::string> selected_name();
  // The selected dataset; nothing while a group row or nothing is selected.
  std::optional<std::string> selected_dataset();
  // Every row bearing the name is expanded to; the last one in tree order stays selected.
  void select_name(const std::string& name);
  void select_first_session_dataset();

  // A click on a check box, by the row's path.
  void get_exportselect(const Glib::ustring& path);
  const std::vector<std::string>& export_filelist() const { return export_filelist_; }

 private:
  void set_export(const Gtk::TreeModel::Row& row, bool flag);
  void select_row(const Gtk::TreeModel::iterator& row);

  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  Gtk::TreeView view_;
  std::vector<std::string> entries_;
  std::vector<std::string> export_filelist_;
};

}  // namespace zuna::gui
