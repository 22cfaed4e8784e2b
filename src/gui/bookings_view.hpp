#pragma once

#include <gtkmm/comboboxtext.h>
#include <gtkmm/liststore.h>
#include <gtkmm/treerowreference.h>
#include <gtkmm/treeview.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/locale_format.hpp"
#include "core/transaction_table.hpp"
#include "runtime/booking_row_texts.hpp"
#include "runtime/dataset_catalog.hpp"

namespace zuna::gui {

// The bookings of one dataset on the right of the main window: a list of eleven columns (the
// hidden row id, then ten texts) with a main-category filter; a click on a header sorts by that
// column, a second click reverses. Dates and amounts sort by the cached values behind their
// texts. The list holds only the shown rows, in the shown order: the view's own filter and sort
// layers take seconds for tens of thousands of rows. Choices in the drop-down cells are handed
// to the owner, which changes database, cache and rows.
class BookingsView {
 public:
  static constexpr int CATEGORY_COLUMN = 7;
  static constexpr int MAIN_CATEGORY_COLUMN = 8;
  static constexpr int ACCOUNT_COLUMN = 9;
  static constexpr int CASH_CATEGORY_COLUMN = 10;

  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(id);
      for (auto& cell : cells) add(cell);
    }
    Gtk::TreeModelColumn<gint64> id;
    std::array<Gtk::TreeModelColumn<Glib::ustring>, 10> cells;  // view columns 1 to 10
  };

  // headers: the ten headers of columns 1 to 10.
  explicit BookingsView(const std::vector<std::string>& headers);

  Gtk::TreeView& view() { return view_; }
  Gtk::ComboBoxText& filter_dropdown() { return filter_dropdown_; }
  const Columns& columns() const { return columns_; }

  // Empties the list; with a dataset, shows its cached bookings and offers its main categories
  // in the filter, which is reset to "all". The table must outlive the rows.
  void fill(const runtime::ListedDataset* dataset, const core::TransactionTable* table,
            const core::LocaleFormat& format);

  void set_dropdown_lists(const std::vector<std::string>& categories, const std::vector<std::string>& accounts,
                          const std::vector<std::string>& cash_categories);

  // The selected rows as references into the list, which in-place changes leave valid.
  std::vector<Gtk::TreeRowReference> selected_rows();
  std::int64_t row_id(const Gtk::TreeRowReference& row) const;
  void set_text(const Gtk::TreeRowReference& row, int column, const std::string& text);
  // Every row of the dataset, those hidden by the filter included.
  void set_column_text(int column, const std::string& text);
  // Takes the rows out of the list whose main category the filter no longer shows.
  void drop_filtered_rows(const std::vector<Gtk::TreeRowReference>& rows);

  // (path in the view's model, chosen text, column)
  sigc::signal<void, Glib::ustring, Glib::ustring, int>& signal_choice() { return signal_choice_; }

 private:
  void add_text_column(int column, const std::string& header);
  void add_dropdown_column(int column, const std::string& header, const Glib::RefPtr<Gtk::ListStore>& list);
  void append_column(Gtk::CellRendererText& cell, int column, const std::string& header);
  void on_header_clicked(int column);
  void sort_rows();
  void show_sort_indicator();
  void show_rows();
  bool shown(const runtime::BookingRowTexts& row) const;
  void on_filter_changed();
  void fill_filter(const core::TransactionTable& table);
  runtime::BookingRowTexts* dataset_row(const Gtk::TreeRowReference& row);
  std::vector<std::size_t> shown_positions() const;
  void reorder_shown_rows(const std::vector<std::size_t>& before);

  Columns columns_;
  Gtk::TreeModelColumn<Glib::ustring> list_text_;
  Gtk::TreeModelColumnRecord list_columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  std::array<Glib::RefPtr<Gtk::ListStore>, 3> dropdown_lists_;
  Gtk::TreeView view_;
  Gtk::ComboBoxText filter_dropdown_;
  std::string all_entry_;  // header 8: shows every row
  std::optional<std::string> datafilter_selection_;
  // The dataset's rows as texts with their cached bookings, in cache order, and the order shown.
  std::vector<runtime::BookingRowTexts> rows_;
  std::vector<const core::Booking*> bookings_;
  std::vector<std::size_t> order_;
  std::unordered_map<std::int64_t, std::size_t> position_of_id_;
  std::optional<int> sort_column_;
  bool descending_ = false;
  sigc::connection filter_changed_;
  sigc::signal<void, Glib::ustring, Glib::ustring, int> signal_choice_;
};

}  // namespace zuna::gui
