#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"
#include "prepare/data_preparation.hpp"
#include "runtime/concat_choice.hpp"

namespace zuna::gui {

// Asks during an analysis which offered datasets are joined into which new ones, and under which
// names. A refused choice is explained and the window stays; accepting or cancelling closes it
// and calls `on_end` once. The result is empty unless the choice was accepted.
class ConcatWindow : public Gtk::Window {
 public:
  ConcatWindow(Gtk::Window& master, std::vector<std::string> input_list, const core::DictSection& texts,
               runtime::ConcatChoice::NameTaken name_taken, std::function<void()> on_end);
  ~ConcatWindow() override;

  const std::vector<prepare::DataPreparation::Join>& concat_list() const { return concat_list_; }
  bool proceed() const { return proceed_; }

  std::size_t rows() const { return choice_.rows(); }
  std::size_t cols() const { return choice_.cols(); }
  // Groups and datasets counted from 0.
  Gtk::CheckButton& check_box(std::size_t group, std::size_t row) { return *boxes_.at(group).at(row); }
  Gtk::Entry& name_entry(std::size_t group) { return *entries_.at(group); }
  Gtk::Button& cancel_button() { return cancel_button_; }
  Gtk::Button& proceed_button() { return proceed_button_; }

  // The group rules, which also run every 200 ms while the window is open.
  void check_columns();

 private:
  void build_layout();
  void build_grid();
  runtime::ConcatChoice::Ticks ticks() const;
  void proceed_analysis();
  void close_window();
  std::string text(const char* key, std::size_t position) const;

  const core::DictSection& texts_;
  runtime::ConcatChoice choice_;
  std::function<void()> on_end_;
  std::vector<prepare::DataPreparation::Join> concat_list_;
  bool proceed_ = false;
  bool ended_ = false;
  sigc::connection check_loop_;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroll_;
  Gtk::Grid grid_;
  Gtk::Box button_row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button cancel_button_;
  Gtk::Button proceed_button_;
  std::vector<std::vector<Gtk::CheckButton*>> boxes_;  // [group][row], owned by the grid
  std::vector<Gtk::Entry*> entries_;                    // [group], owned by the grid
};

}  // namespace zuna::gui
