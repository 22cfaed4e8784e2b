#include "gui/bookings_view.hpp"

#include <gtkmm/cellrenderercombo.h>
#include <gtkmm/cellrenderertext.h>

#include <algorithm>
#include <set>

namespace zuna::gui {
namespace {

constexpr int WRAP_WIDTH = 400;
constexpr int CELL_PADDING = 5;
constexpr const char* INDEX_HEADER = "Index";

void pad(Gtk::CellRenderer& cell) {
  cell.property_xpad() = CELL_PADDING;
  cell.property_ypad() = CELL_PADDING;
}

// Sorted in the toolkit's text order, as the lists of the drop-downs show them.
void fill_list(const Glib::RefPtr<Gtk::ListStore>& list, const Gtk::TreeModelColumn<Glib::ustring>& column,
               const std::vector<std::string>& texts) {
  std::vector<Glib::ustring> sorted(texts.begin(), texts.end());
  std::sort(sorted.begin(), sorted.end());
  list->clear();
  for (const auto& text : sorted) (*list->append())[column] = text;
}

}  // namespace

BookingsView::BookingsView(const std::vector<std::string>& headers) : all_entry_(headers.at(7)) {
  list_columns_.add(list_text_);
  store_ = Gtk::ListStore::create(columns_);
  wrap_store();
  for (auto& list : dropdown_lists_) list = Gtk::ListStore::create(list_columns_);
  view_.set_model(sorter_);

  auto* index_column = Gtk::manage(new Gtk::TreeViewColumn(INDEX_HEADER, columns_.id));
  index_column->set_visible(false);
  index_column->set_resizable(true);
  index_column->set_sort_column(columns_.id);
  view_.append_column(*index_column);
  for (int column = 1; column <= 10; ++column) {
    const auto& header = headers.at(column - 1);
    if (column == CATEGORY_COLUMN) add_dropdown_column(column, header, dropdown_lists_[0]);
    else if (column == ACCOUNT_COLUMN) add_dropdown_column(column, header, dropdown_lists_[1]);
    else if (column == CASH_CATEGORY_COLUMN) add_dropdown_column(column, header, dropdown_lists_[2]);
    else add_text_column(column, header);
  }
  // The cash category's header orders by the booking date.
  view_.get_column(CASH_CATEGORY_COLUMN)->set_sort_column(columns_.cells[0]);
  view_.get_column(CASH_CATEGORY_COLUMN)->set_visible(false);

  view_.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  view_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_HORIZONTAL);
  filter_dropdown_.signal_changed().connect(sigc::mem_fun(*this, &BookingsView::on_filter_changed));
  filter_dropdown_.append(all_entry_);
  filter_dropdown_.set_active(0);
}

void BookingsView::add_text_column(int column, const std::string& header) {
  auto* cell = Gtk::manage(new Gtk::CellRendererText());
  cell->property_wrap_mode() = Pango::WRAP_CHAR;
  cell->property_wrap_width() = WRAP_WIDTH;
  append_column(*cell, column, header);
}

void BookingsView::add_dropdown_column(int column, const std::string& header,
                                       const Glib::RefPtr<Gtk::ListStore>& list) {
  auto* cell = Gtk::manage(new Gtk::CellRendererCombo());
  cell->property_model() = list;
  cell->property_text_column() = 0;
  cell->property_has_entry() = false;
  cell->property_editable() = true;
  cell->property_wrap_mode() = Pango::WRAP_CHAR;
  cell->property_wrap_width() = WRAP_WIDTH;
  cell->signal_edited().connect([this, column](const Glib::ustring& path, const Glib::ustring& text) {
    signal_choice_.emit(path, text, column);
  });
  append_column(*cell, column, header);
}

// A resizable column showing and ordering by the text of `column`.
void BookingsView::append_column(Gtk::CellRendererText& cell, int column, const std::string& header) {
  pad(cell);
  auto* view_column = Gtk::manage(new Gtk::TreeViewColumn(header));
  view_column->pack_start(cell, true);
  view_column->add_attribute(cell.property_text(), columns_.cells[column - 1]);
  view_column->set_resizable(true);
  view_column->set_sort_column(columns_.cells[column - 1]);
  view_.append_column(*view_column);
}

// The filter and the sorter over the store, with the orders by the cached values.
void BookingsView::wrap_store() {
  filter_ = Gtk::TreeModelFilter::create(store_);
  filter_->set_visible_func(sigc::mem_fun(*this, &BookingsView::row_visible));
  sorter_ = Gtk::TreeModelSort::create(filter_);
  add_sorting(1, runtime::SortField::Time1);
  add_sorting(2, runtime::SortField::Time2);
  add_sorting(3, runtime::SortField::Time1);
  add_sorting(6, runtime::SortField::Val);
}

void BookingsView::add_sorting(int column, runtime::SortField field) {
  sorter_->set_sort_func(columns_.cells[column - 1],
                         [this, field](const Gtk::TreeModel::iterator& a, const Gtk::TreeModel::iterator& b) {
                           const auto* first = cached(a);
                           const auto* second = cached(b);
                           if (!first || !second) return static_cast<int>(!!first) - static_cast<int>(!!second);
                           return runtime::compare_bookings(*first, *second, field);
                         });
}

const core::Booking* BookingsView::cached(const Gtk::TreeModel::iterator& row) const {
  const auto found = cache_index_.find(static_cast<std::int64_t>((*row)[columns_.id]));
  return found == cache_index_.end() ? nullptr : found->second;
}

bool BookingsView::row_visible(const Gtk::TreeModel::const_iterator& row) const {
  if (!datafilter_selection_ || *datafilter_selection_ == all_entry_) return true;
  return Glib::ustring((*row)[columns_.cells[MAIN_CATEGORY_COLUMN - 1]]).raw() == *datafilter_selection_;
}

void BookingsView::on_filter_changed() {
  const auto text = filter_dropdown_.get_active_text();
  datafilter_selection_ = text.empty() ? std::nullopt : std::optional<std::string>(text.raw());
  filter_->refilter();
}

void BookingsView::fill_filter(const core::TransactionTable& table) {
  // std::set orders UTF-8 by code points.
  std::set<std::string> main_categories;
  for (const auto& booking : table)
    if (booking.main_cat) main_categories.insert(*booking.main_cat);
  filter_dropdown_.remove_all();
  filter_dropdown_.append(all_entry_);
  for (const auto& name : main_categories) filter_dropdown_.append(name);
  filter_dropdown_.set_active(0);
}

void BookingsView::fill(const runtime::ListedDataset* dataset, const core::TransactionTable* table,
                        const core::LocaleFormat& format) {
  // A new store, wrapped only once full: a filter and a sorter over it would take every row on
  // its own as it came, which grows with the square of the rows.
  int sort_column = 0;
  Gtk::SortType order = Gtk::SORT_ASCENDING;
  const bool sorted = sorter_->get_sort_column_id(sort_column, order);
  view_.unset_model();
  store_ = Gtk::ListStore::create(columns_);
  cache_index_.clear();
  if (dataset && table) {
    view_.get_column(CASH_CATEGORY_COLUMN)->set_visible(dataset->is_cashbook());
    fill_filter(*table);
    for (const auto& booking : *table) {
      const auto texts = runtime::booking_row_texts(booking, *dataset, format);
      auto row = *store_->append();
      row[columns_.id] = texts.id;
      for (std::size_t i = 0; i < texts.cells.size(); ++i) row[columns_.cells[i]] = texts.cells[i];
      cache_index_[texts.id] = &booking;
    }
  } else {
    fill_filter({});
  }
  wrap_store();
  if (sorted) sorter_->set_sort_column(sort_column, order);
  view_.set_model(sorter_);
}

void BookingsView::set_dropdown_lists(const std::vector<std::string>& categories,
                                      const std::vector<std::string>& accounts,
                                      const std::vector<std::string>& cash_categories) {
  fill_list(dropdown_lists_[0], list_text_, categories);
  fill_list(dropdown_lists_[1], list_text_, accounts);
  fill_list(dropdown_lists_[2], list_text_, cash_categories);
}

std::vector<Gtk::TreeRowReference> BookingsView::selected_rows() {
  std::vector<Gtk::TreeRowReference> rows;
  for (const auto& path : view_.get_selection()->get_selected_rows()) {
    const auto in_filter = sorter_->convert_path_to_child_path(path);
    const auto in_store = filter_->convert_path_to_child_path(in_filter);
    rows.emplace_back(store_, in_store);
  }
  return rows;
}

std::int64_t BookingsView::row_id(const Gtk::TreeRowReference& row) const {
  return (*store_->get_iter(row.get_path()))[columns_.id];
}

void BookingsView::set_text(const Gtk::TreeRowReference& row, int column, const std::string& text) {
  (*store_->get_iter(row.get_path()))[columns_.cells[column - 1]] = text;
}

void BookingsView::set_column_text(int column, const std::string& text) {
  for (auto& row : store_->children()) row[columns_.cells[column - 1]] = text;
}

}  // namespace zuna::gui
