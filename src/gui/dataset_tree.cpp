/*
 * Shows datasets in a two-level tree and keeps the export list in step with its check boxes. The
 * rebuild fills the store afresh, and the selection queries read names back from the row the view
 * has selected. A click travels from the check renderer through get_exportselect to set_export,
 * which writes the flag into the store and adds or removes the name. Group rows share the columns
 * with datasets, so is_group decides what counts as a dataset.
 */
#include "gui/dataset_tree.hpp"

#include <gtkmm/cellrenderertext.h>
#include <gtkmm/cellrenderertoggle.h>

#include <algorithm>

namespace zuna::gui {
namespace {

constexpr int NAME_WRAP_WIDTH = 150;

}  // namespace

DatasetTree::DatasetTree(const std::vector<std::string>& headers, const std::vector<std::string>& entries)
    : store_(Gtk::TreeStore::create(columns_)), view_(store_), entries_(entries) {
  auto* name_cell = Gtk::manage(new Gtk::CellRendererText());
  name_cell->property_wrap_mode() = Pango::WRAP_WORD;
  name_cell->property_wrap_width() = NAME_WRAP_WIDTH;
  auto* name_column = Gtk::manage(new Gtk::TreeViewColumn(headers.at(0)));
  name_column->pack_start(*name_cell, true);
  name_column->add_attribute(name_cell->property_text(), columns_.name);
  name_column->add_attribute(name_cell->property_weight(), columns_.weight);
  name_column->set_resizable(true);
  name_column->set_alignment(0.5);
  view_.append_column(*name_column);

  auto* check = Gtk::manage(new Gtk::CellRendererToggle());
  auto* export_column = Gtk::manage(new Gtk::TreeViewColumn(headers.at(1)));
  export_column->pack_start(*check, false);
  export_column->add_attribute(check->property_active(), columns_.export_flag);
  export_column->set_alignment(0.5);
  view_.append_column(*export_column);
  // The renderer reports a click but leaves the model alone; the box changes its look once the
  // handler has written export_flag.
  check->signal_toggled().connect(sigc::mem_fun(*this, &DatasetTree::get_exportselect));

  view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
}

void DatasetTree::rebuild(const std::vector<runtime::ListedDataset>& datasets) {
  // New rows start unchecked, so names kept from the old tree would be exported without a tick to
  // show for it.
  export_filelist_.clear();
  store_->clear();
  std::array<Gtk::TreeModel::iterator, 2> groups;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i] = store_->append();
    (*groups[i])[columns_.name] = entries_.at(i);
    (*groups[i])[columns_.export_flag] = false;
    (*groups[i])[columns_.weight] = Pango::WEIGHT_BOLD;
    (*groups[i])[columns_.is_group] = true;
  }
  for (const auto& dataset : datasets) {
    // Index 0 is the session row and 1 the saved row, in the order of entries_; a group other than
    // Saved lands under the session.
    const auto& parent = groups[dataset.group == runtime::DatasetGroup::Saved ? 1 : 0];
    auto row = *store_->append(parent->children());
    row[columns_.name] = dataset.name;
    row[columns_.export_flag] = false;
    row[columns_.weight] = Pango::WEIGHT_NORMAL;
    row[columns_.is_group] = false;
  }
}

std::optional<std::string> DatasetTree::selected_name() {
  const auto row = view_.get_selection()->get_selected();
  if (!row) return std::nullopt;
  return Glib::ustring((*row)[columns_.name]).raw();
}

std::optional<std::string> DatasetTree::selected_dataset() {
  const auto row = view_.get_selection()->get_selected();
  if (!row || (*row)[columns_.is_group]) return std::nullopt;
  return Glib::ustring((*row)[columns_.name]).raw();
}

void DatasetTree::select_row(const Gtk::TreeModel::iterator& row) {
  view_.expand_to_path(store_->get_path(row));
  view_.get_selection()->select(row);
}

void DatasetTree::select_name(const std::string& name) {
  store_->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
    if (Glib::ustring((*row)[columns_.name]).raw() == name) select_row(row);
    return false;
  });
}

void DatasetTree::select_first_session_dataset() {
  const auto session = store_->children().begin();
  if (session && !session->children().empty()) select_row(session->children().begin());
}

void DatasetTree::set_export(const Gtk::TreeModel::Row& row, bool flag) {
  row[columns_.export_flag] = flag;
  // A group row has a flag to draw, but its name is a heading and must stay out of the export
  // list.
  if (row[columns_.is_group]) return;
  const std::string name = Glib::ustring(row[columns_.name]).raw();
  const auto listed = std::find(export_filelist_.begin(), export_filelist_.end(), name);
  // A name already listed keeps its place: with B checked first, checking the group of A, B and C
  // gives B, A, C.
  if (flag && listed == export_filelist_.end()) export_filelist_.push_back(name);
  if (!flag && listed != export_filelist_.end()) export_filelist_.erase(listed);
}

void DatasetTree::get_exportselect(const Glib::ustring& path) {
  const auto row = *store_->get_iter(path);
  const bool flag = !row[columns_.export_flag];
  if (row[columns_.is_group]) {
    set_export(row, flag);
    for (const auto& child : row.children()) set_export(child, flag);
    return;
  }
  set_export(row, flag);
  const auto group = *row.parent();
  const auto children = group.children();
  // The group's tick follows its datasets: with two of them, checking the second sets it and
  // clearing either one removes it.
  group[columns_.export_flag] =
      std::all_of(children.begin(), children.end(), [&](const Gtk::TreeModel::Row& child) {
        return static_cast<bool>(child[columns_.export_flag]);
      });
}

}  // namespace zuna::gui
