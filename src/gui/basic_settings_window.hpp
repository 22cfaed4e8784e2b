#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "core/language_dictionary.hpp"

namespace zuna::gui {

// Locale and chart output, chosen by the user. Shown as soon as it is made; it applies the
// settings exactly once, when it closes by its Save button or its close control, and then hides.
// A choice the user changed (even back again) brings the restart question.
class BasicSettingsWindow : public Gtk::Window {
 public:
  using ApplySettings =
      std::function<void(const std::string& locale_short, const std::string& plot_selection, bool close_proc)>;

  // user_settings: the short locale ("de_DE", "en_US", "en_GB") and the chart output ("all_plots",
  // "no_cat_vio"); gui_texts: the section GUI_Windows_vars.
  BasicSettingsWindow(Gtk::Window& master, std::pair<std::string, std::string> user_settings,
                      const core::DictSection& gui_texts, ApplySettings apply_basesettings);

  // One opening that cleans up after itself: the window is deleted once it has closed.
  static void open(Gtk::Window& master, std::pair<std::string, std::string> user_settings,
                   const core::DictSection& gui_texts, ApplySettings apply_basesettings);

 private:
  struct Choice {
    Gtk::RadioButton button;
    std::string value;
  };

  void build_layout(const core::DictSection& gui_texts);
  void connect_choices();
  void set_initial_choice(const std::pair<std::string, std::string>& user_settings);
  void on_choice_toggled(const Choice& choice, std::string& selected);
  void on_save_clicked();
  bool on_close_control(GdkEventAny* event);
  void close_with(bool close_proc);

  ApplySettings apply_basesettings_;
  std::pair<std::string, std::string> nochoice_texts_;
  std::pair<std::string, std::string> newchoice_texts_;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label header_;
  Gtk::Grid grid_;
  Gtk::Label locale_title_;
  Gtk::Label plot_title_;
  Gtk::Box locale_group_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box plot_group_{Gtk::ORIENTATION_VERTICAL};
  std::array<Choice, 3> locale_choices_;
  std::array<Choice, 2> plot_choices_;
  Gtk::Button save_button_;

  std::string locale_short_;
  std::string plot_selection_;
  int change_count_ = 0;
  bool applied_ = false;
};

}  // namespace zuna::gui
