/*
 * Shows bookings as a table with sortable columns, a main category filter and drop-down cells.
 * rows_ holds the cell texts and bookings_ the matching pointers, both in cache order; order_
 * lists their positions in sorted order, and shown_positions passes that through the filter to
 * give the content of the list store. fill rebuilds all of these, a header click reorders the
 * store in place where it can, and a filter change builds a new store. A picked drop-down text is
 * just emitted; set_text and set_column_text write texts, to rows_ and the store alike.
 */
#include "gui/bookings_view.hpp"

#include <gtkmm/cellrenderercombo.h>
#include <gtkmm/cellrenderertext.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace zuna::gui {
namespace {

constexpr int WRAP_WIDTH = 400;
constexpr int CELL_PADDING = 5;
// The id column and the ten text columns.
constexpr int LIST_COLUMNS = 11;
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
  // The same store is emptied and refilled, since the cell renderers hold it as their model.
  list->clear();
  for (const auto& text : sorted) (*list->append())[column] = text;
}

// The columns that sort by a cached date or amount instead of their text.
std::optional<runtime::SortField> cached_sort_field(int column) {
  // These are view columns, where 0 is the hidden index column, so 6 stands for cells[5]. A column
  // not listed sorts by its text.
  switch (column) {
    case 1:
    case 3:
    case BookingsView::CASH_CATEGORY_COLUMN: return runtime::SortField::Time1;
    case 2: return runtime::SortField::Time2;
    case 6: return runtime::SortField::Val;
    default: return std::nullopt;
  }
}

// Comparing two such keys byte by byte gives the locale's order, so the costly step runs once per
// row and not at each comparison. GLib allocates the key, hence the copy and g_free.
std::string collate_key(const std::string& text) {
  gchar* key = g_utf8_collate_key(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(key);
  g_free(key);
  return result;
}

// One call per row through the C interface: the C++ row proxies cost a signal per cell.
class RowAppender {
 public:
  // The values get their types once and are reused for every row; the types must match those of
  // the store's columns, id first.
  explicit RowAppender(GtkListStore* store) : store_(store) {
    std::iota(columns_.begin(), columns_.end(), 0);
    g_value_init(&values_[0], G_TYPE_INT64);
    for (int i = 1; i < LIST_COLUMNS; ++i) g_value_init(&values_[i], G_TYPE_STRING);
  }
  ~RowAppender() {
    for (auto& value : values_) g_value_unset(&value);
  }
  // A copy would share the contents of the values, and both destructors would unset them.
  RowAppender(const RowAppender&) = delete;
  RowAppender& operator=(const RowAppender&) = delete;

  // The store copies the texts.
  void append(const runtime::BookingRowTexts& row) {
    g_value_set_int64(&values_[0], row.id);
    // The values just borrow the texts until the insert below has copied them. Cell i goes to
    // column i + 1, because column 0 is the id.
    for (std::size_t i = 0; i < row.cells.size(); ++i) g_value_set_static_string(&values_[i + 1], row.cells[i].c_str());
    gtk_list_store_insert_with_valuesv(store_, nullptr, -1, columns_.data(), values_.data(), LIST_COLUMNS);
  }

 private:
  GtkListStore* store_;
  std::array<gint, LIST_COLUMNS> columns_{};
  std::array<GValue, LIST_COLUMNS> values_{};
};

}  // namespace

// The eighth header doubles as the filter entry that lets all rows through. At least ten headers
// are needed; at() throws on a shorter list.
BookingsView::BookingsView(const std::vector<std::string>& headers) : all_entry_(headers.at(7)) {
  list_columns_.add(list_text_);
  store_ = Gtk::ListStore::create(columns_);
  // Created before the columns, because add_dropdown_column binds each list to its cell renderer.
  for (auto& list : dropdown_lists_) list = Gtk::ListStore::create(list_columns_);
  view_.set_model(store_);

  auto* index_column = Gtk::manage(new Gtk::TreeViewColumn(INDEX_HEADER, columns_.id));
  index_column->set_visible(false);
  index_column->set_resizable(true);
  // Must be appended first: it takes view column 0, which makes view column n show cells[n - 1]
  // everywhere else.
  view_.append_column(*index_column);
  for (int column = 1; column <= 10; ++column) {
    const auto& header = headers.at(column - 1);
    if (column == CATEGORY_COLUMN) add_dropdown_column(column, header, dropdown_lists_[0]);
    else if (column == ACCOUNT_COLUMN) add_dropdown_column(column, header, dropdown_lists_[1]);
    else if (column == CASH_CATEGORY_COLUMN) add_dropdown_column(column, header, dropdown_lists_[2]);
    else add_text_column(column, header);
  }
  view_.get_column(CASH_CATEGORY_COLUMN)->set_visible(false);

  view_.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  view_.set_grid_lines(Gtk::TREE_VIEW_GRID_LINES_HORIZONTAL);
  // Connected before the first entry is activated, so set_active(0) already runs
  // on_filter_changed; store_ and the view have to be ready by then.
  filter_changed_ =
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
  // Without an entry the user can pick from the list but not type a text of their own.
  cell->property_has_entry() = false;
  cell->property_editable() = true;
  cell->property_wrap_mode() = Pango::WRAP_CHAR;
  cell->property_wrap_width() = WRAP_WIDTH;
  // The cell is not changed here: path, text and column go out through the signal, and the new
  // text appears once set_text or set_column_text writes it.
  cell->signal_edited().connect([this, column](const Glib::ustring& path, const Glib::ustring& text) {
    signal_choice_.emit(path, text, column);
  });
  append_column(*cell, column, header);
}

// A resizable column showing the text of `column`, sorted by a click on its header.
void BookingsView::append_column(Gtk::CellRendererText& cell, int column, const std::string& header) {
  pad(cell);
  auto* view_column = Gtk::manage(new Gtk::TreeViewColumn(header));
  view_column->pack_start(cell, true);
  view_column->add_attribute(cell.property_text(), columns_.cells[column - 1]);
  view_column->set_resizable(true);
  // The header gets its own handler and not a toolkit sort column, because a list store that sorts
  // itself cannot be reordered by hand.
  view_column->set_clickable(true);
  view_column->signal_clicked().connect([this, column] { on_header_clicked(column); });
  view_.append_column(*view_column);
}

void BookingsView::on_header_clicked(int column) {
  // Has to be worked out before sort_column_ changes. Clicking column 2 three times gives
  // ascending, descending, ascending; a click on column 5 then starts ascending again.
  descending_ = sort_column_ == column && !descending_;
  sort_column_ = column;
  show_sort_indicator();
  // Taken before sort_rows overwrites order_, as it records where each row stands in the list now.
  const auto before = shown_positions();
  sort_rows();
  reorder_shown_rows(before);
}

void BookingsView::show_sort_indicator() {
  for (int column = 1; column <= 10; ++column) {
    auto* view_column = view_.get_column(column);
    view_column->set_sort_indicator(sort_column_ == column);
    if (sort_column_ == column) view_column->set_sort_order(descending_ ? Gtk::SORT_DESCENDING : Gtk::SORT_ASCENDING);
  }
}

// From cache order, stable, so that equal values keep the order of the cache in either direction.
void BookingsView::sort_rows() {
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  if (!sort_column_) return;
  // The comparison is negated, not the result reversed. For values 5, 3, 5 at positions 0, 1, 2,
  // descending gives 0, 2, 1; reversing the ascending order 1, 0, 2 would swap the two equal rows.
  const int direction = descending_ ? -1 : 1;
  if (const auto field = cached_sort_field(*sort_column_)) {
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      return direction * runtime::compare_bookings(*bookings_[a], *bookings_[b], *field) < 0;
    });
    return;
  }
  // Keys are made for all rows, hidden ones included, so that a later filter change can use order_
  // without sorting again.
  std::vector<std::string> keys;
  keys.reserve(rows_.size());
  for (const auto& row : rows_) keys.push_back(collate_key(row.cells[static_cast<std::size_t>(*sort_column_ - 1)]));
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::size_t a, std::size_t b) { return direction * keys[a].compare(keys[b]) < 0; });
}

// A new list, filled before the view sees it: every row inserted into a shown list costs the
// view its own bookkeeping.
void BookingsView::show_rows() {
  view_.unset_model();
  // The selection goes with the old store, and row references taken from it do not belong to the
  // new one, so use them before the next call.
  store_ = Gtk::ListStore::create(columns_);
  RowAppender appender(store_->gobj());
  for (const auto position : shown_positions()) appender.append(rows_[position]);
  view_.set_model(store_);
}

// Returns positions in rows_, not row numbers of the list; the index within the result is the row
// number.
std::vector<std::size_t> BookingsView::shown_positions() const {
  std::vector<std::size_t> positions;
  positions.reserve(order_.size());
  for (const auto position : order_)
    if (shown(rows_[position])) positions.push_back(position);
  return positions;
}

// Moves the shown rows into the new order in place, which keeps the selection and costs less
// than a new list.
void BookingsView::reorder_shown_rows(const std::vector<std::size_t>& before) {
  // Turns positions into old row numbers. With rows 0 to 3 and row 1 hidden, `before` is 0, 2, 3
  // and row_before is 0, -1, 1, 2. If the new sort shows 3, 0, 2, new_order becomes 2, 0, 1: the
  // row that was last moves to the top.
  std::vector<int> row_before(rows_.size(), -1);
  for (std::size_t i = 0; i < before.size(); ++i) row_before[before[i]] = static_cast<int>(i);
  std::vector<int> new_order;
  new_order.reserve(before.size());
  for (const auto position : shown_positions()) new_order.push_back(row_before[position]);
  // reorder needs a full permutation of the listed rows. The counts differ when set_text has moved
  // a row out of the filter but the row is still listed; a new list settles that.
  if (new_order.size() != static_cast<std::size_t>(store_->children().size())) return show_rows();
  store_->reorder(new_order);
}

// The filter looks at the row's current text, not at the booking, so an edited main category
// counts at once.
bool BookingsView::shown(const runtime::BookingRowTexts& row) const {
  if (!datafilter_selection_ || *datafilter_selection_ == all_entry_) return true;
  return row.cells[MAIN_CATEGORY_COLUMN - 1] == *datafilter_selection_;
}

void BookingsView::on_filter_changed() {
  const auto text = filter_dropdown_.get_active_text();
  // An empty text, as when no entry is active, means no filter.
  datafilter_selection_ = text.empty() ? std::nullopt : std::optional<std::string>(text.raw());
  show_rows();
}

void BookingsView::fill_filter(const core::TransactionTable& table) {
  // std::set orders UTF-8 by code points.
  std::set<std::string> main_categories;
  for (const auto& booking : table)
    if (booking.main_cat) main_categories.insert(*booking.main_cat);
  // Without the block, the changes below would run show_rows in the middle of fill, while order_
  // still holds the positions of the previous dataset: after ten rows, position 9 would be looked
  // up in a table of four. As the handler is silent, the selection is set by hand at the end.
  filter_changed_.block();
  filter_dropdown_.remove_all();
  filter_dropdown_.append(all_entry_);
  for (const auto& name : main_categories) filter_dropdown_.append(name);
  filter_dropdown_.set_active(0);
  filter_changed_.unblock();
  datafilter_selection_ = all_entry_;
}

// If either pointer is null, the view is emptied. bookings_ keeps pointers into the table, so the
// table must stay in place until the next fill.
void BookingsView::fill(const runtime::ListedDataset* dataset, const core::TransactionTable* table,
                        const core::LocaleFormat& format) {
  rows_.clear();
  bookings_.clear();
  position_of_id_.clear();
  if (dataset && table) {
    view_.get_column(CASH_CATEGORY_COLUMN)->set_visible(dataset->is_cashbook());
    rows_.reserve(table->size());
    bookings_.reserve(table->size());
    for (const auto& booking : *table) {
      rows_.push_back(runtime::booking_row_texts(booking, *dataset, format));
      bookings_.push_back(&booking);
      // Leads from the id of a listed row back to its position in rows_, whatever the sort order
      // and filter.
      position_of_id_.emplace(rows_.back().id, rows_.size() - 1);
    }
    fill_filter(*table);
  } else {
    fill_filter({});
  }
  // The sort column survives from the previous dataset while the filter has gone back to all, so
  // order_ is computed anew before the rows are listed.
  sort_rows();
  show_rows();
}

void BookingsView::set_dropdown_lists(const std::vector<std::string>& categories,
                                      const std::vector<std::string>& accounts,
                                      const std::vector<std::string>& cash_categories) {
  // The list numbers must agree with those the constructor gave to the columns.
  fill_list(dropdown_lists_[0], list_text_, categories);
  fill_list(dropdown_lists_[1], list_text_, accounts);
  fill_list(dropdown_lists_[2], list_text_, cash_categories);
}

// References follow their rows when others are erased or moved, which plain paths would not.
std::vector<Gtk::TreeRowReference> BookingsView::selected_rows() {
  std::vector<Gtk::TreeRowReference> rows;
  for (const auto& path : view_.get_selection()->get_selected_rows()) rows.emplace_back(store_, path);
  return rows;
}

std::int64_t BookingsView::row_id(const Gtk::TreeRowReference& row) const {
  // The reference must be valid; drop_filtered_rows checks this before it gets here.
  return (*store_->get_iter(row.get_path()))[columns_.id];
}

runtime::BookingRowTexts* BookingsView::dataset_row(const Gtk::TreeRowReference& row) {
  const auto found = position_of_id_.find(row_id(row));
  return found == position_of_id_.end() ? nullptr : &rows_[found->second];
}

void BookingsView::set_text(const Gtk::TreeRowReference& row, int column, const std::string& text) {
  // rows_ is written as well, because show_rows rebuilds the list from it and would bring the old
  // text back. Neither sorting nor filtering runs here.
  if (auto* texts = dataset_row(row)) texts->cells[static_cast<std::size_t>(column - 1)] = text;
  (*store_->get_iter(row.get_path()))[columns_.cells[column - 1]] = text;
}

void BookingsView::set_column_text(int column, const std::string& text) {
  // Reaches the rows hidden by the filter too; the loop after it updates the listed ones.
  for (auto& row : rows_) row.cells[static_cast<std::size_t>(column - 1)] = text;
  for (auto& row : store_->children()) row[columns_.cells[column - 1]] = text;
}

void BookingsView::drop_filtered_rows(const std::vector<Gtk::TreeRowReference>& rows) {
  for (const auto& row : rows) {
    // A reference turns invalid once its row is erased, for instance when the same row was passed
    // twice. The row leaves the list alone: rows_ keeps it, and a matching filter shows it again.
    const auto* texts = row.is_valid() ? dataset_row(row) : nullptr;
    if (texts && !shown(*texts)) store_->erase(store_->get_iter(row.get_path()));
  }
}

}  // namespace zuna::gui
