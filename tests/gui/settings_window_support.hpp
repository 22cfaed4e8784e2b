#pragma once

#include <gtkmm/cellrenderercombo.h>

#include <string>
#include <vector>

#include "gtk_test_support.hpp"
#include "gui/alter_accs_cats_dialog.hpp"

namespace zuna::test {

// What the user saw of an error or information dialog.
struct SeenMessage {
  std::string primary;
  std::string secondary;
  bool operator==(const SeenMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenMessage& m) {
  return out << "(" << m.primary << " / " << m.secondary << ")";
}

// Runs `act`, which brings a blocking message dialog; the dialog is read and closed with OK.
template <class Action>
SeenMessage message_after(Action act) {
  SeenMessage seen;
  WindowAnswerer<Gtk::MessageDialog> answerer([&](Gtk::MessageDialog& dialog) {
    seen = {dialog.property_text().get_value(), dialog.property_secondary_text().get_value()};
    dialog.response(Gtk::RESPONSE_OK);
  });
  act();
  process_events();
  EXPECT_TRUE(answerer.answered()) << "no message dialog was shown";
  return seen;
}

// Types into the name dialog and accepts, as a user does.
inline void type_and_accept(gui::AlterAccsCatsDialog& dialog, const std::string& typed) {
  dialog.name_entry().set_text(typed);
  dialog.accept_button().clicked();
  process_events();
}

// The texts of a drop-down cell's list in `view`'s column.
inline std::vector<std::string> dropdown_entries(Gtk::TreeView& view, int column) {
  auto* cell = dynamic_cast<Gtk::CellRendererCombo*>(view.get_column(column)->get_first_cell());
  std::vector<std::string> texts;
  if (cell == nullptr) return texts;
  Glib::RefPtr<Gtk::TreeModel> model = cell->property_model().get_value();
  for (const auto& row : model->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    texts.push_back(text.raw());
  }
  return texts;
}

}  // namespace zuna::test
