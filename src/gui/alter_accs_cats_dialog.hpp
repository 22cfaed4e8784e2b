#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

#include "core/language_dictionary.hpp"

namespace zuna::gui {

// The small modal dialog that asks the account and category settings for a name, a main category
// or an income mark. It returns at once; an accepted result reaches `apply`, which may refuse it
// by throwing SettingsRefusal: then, as for an empty or taken name, an error dialog tells why and
// the dialog stays open with the text as typed. Cancel or the close control end it without a result.
class AlterAccsCatsDialog : public Gtk::Window {
 public:
  enum class Purpose { AddAccount, EditAccount, AddCat, RelinkMaincat, RelinkIncomecat, AddSearchstr };
  struct Result {
    std::string name;  // with typed backslash-n as line breaks
    std::string corsp_maincat;  // empty: none chosen
    bool income_maincat = false;
  };
  using Apply = std::function<void(Purpose, const Result&)>;

  // main_cats: offered for AddCat and RelinkMaincat; window_texts: the section GUI_Windows_vars.
  AlterAccsCatsDialog(Gtk::Window& caller, Purpose purpose, std::vector<std::string> existing_entries,
                      std::vector<std::string> main_cats, const core::DictSection& window_texts, Apply apply);

  Purpose purpose() const { return purpose_; }
  Gtk::Entry& name_entry() { return name_entry_; }
  Gtk::ComboBoxText& type_choice() { return type_choice_; }
  Gtk::ComboBoxText& maincat_choice() { return maincat_choice_; }
  Gtk::CheckButton& income_check() { return income_check_; }
  Gtk::Button& accept_button() { return accept_button_; }
  Gtk::Button& cancel_button() { return cancel_button_; }

 private:
  void build_rows();
  void add_row(const std::string& label, Gtk::Widget& control);
  void selected_cattype();
  void check_name();

  Purpose purpose_;
  std::vector<std::string> existing_entries_;
  std::vector<std::string> main_cats_;
  const core::DictSection& texts_;
  Apply apply_;
  Result result_;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Grid grid_;
  int rows_ = 0;
  Gtk::ComboBoxText type_choice_;
  Gtk::ComboBoxText maincat_choice_;
  Gtk::CheckButton income_check_;
  Gtk::Entry name_entry_;
  Gtk::Box button_row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button cancel_button_;
  Gtk::Button accept_button_;
};

}  // namespace zuna::gui
