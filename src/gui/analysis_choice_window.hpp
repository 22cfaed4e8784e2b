#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <array>
#include <string>

#include "core/language_dictionary.hpp"
#include "runtime/analysis_choice.hpp"

namespace zuna::gui {

class MainApp;

// The options of an analysis, through which every analysis starts. Shown as soon as it is made,
// modal over the main window. Proceed refuses a choice that has nothing to analyse with a
// message, else starts the analysis; either way the window then hides, and the main window
// replaces it at the next opening.
class AnalysisChoiceWindow : public Gtk::Window {
 public:
  explicit AnalysisChoiceWindow(MainApp& master);

  void info_dialog();
  void proceed_analysis();
  void close_window();

  // The five check boxes in the order of the analysis choice.
  Gtk::CheckButton& option(std::size_t index) { return options_.at(index).check; }
  Gtk::Button& proceed_button() { return proceed_; }
  Gtk::Button& info_button() { return info_; }

 private:
  struct Option {
    Gtk::Label label;
    Gtk::CheckButton check;
    std::string explanation;
  };

  void build_layout();
  void set_initial_states();
  runtime::AnalysisChoice read_choice() const;
  std::string text(const char* key, std::size_t position) const;

  MainApp& master_;
  const core::DictSection& texts_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Grid grid_;
  Gtk::Label header_;
  Gtk::Button info_;
  Gtk::Image info_icon_;
  std::array<Option, 5> options_;
  Gtk::Button proceed_;
};

}  // namespace zuna::gui
