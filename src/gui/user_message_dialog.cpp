/*
 * Every kind of message goes through one helper, which builds a modal dialog, runs it and returns
 * the response; the public calls differ only in icon and buttons. Running the dialog starts a
 * nested main loop, so other timers and events are still served while the caller waits.
 */
#include "gui/user_message_dialog.hpp"

namespace zuna::gui {

void UserMessageDialog::info(Gtk::Window* parent, const std::string& title1, const std::string& title2) const {
  show(parent, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK, title1, title2);
}

void UserMessageDialog::error(Gtk::Window* parent, const std::string& title1, const std::string& title2) const {
  show(parent, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, title1, title2);
}

void UserMessageDialog::warning(Gtk::Window* parent, const std::string& title1,
                                const std::string& title2) const {
  show(parent, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, title1, title2);
}

bool UserMessageDialog::question(Gtk::Window* parent, const std::string& title1,
                                 const std::string& title2) const {
  return show(parent, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_OK_CANCEL, title1, title2) == Gtk::RESPONSE_OK;
}

int UserMessageDialog::show(Gtk::Window* parent, Gtk::MessageType type, Gtk::ButtonsType buttons,
                            const std::string& title1, const std::string& title2) {
  // The dialog lives on this stack frame, so it is destroyed before the caller goes on.
  Gtk::MessageDialog dialog(title1, false, type, buttons, true);
  // Without a parent the dialog stands alone, which allows messages before a main window exists.
  if (parent != nullptr) dialog.set_transient_for(*parent);
  // An empty second text is left out, so the dialog shows its headline only.
  if (!title2.empty()) dialog.set_secondary_text(title2, false);
  dialog.set_position(Gtk::WIN_POS_CENTER);
  return dialog.run();
}

}  // namespace zuna::gui
