#pragma once

#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <string>

namespace zuna::gui {

// The one way windows inform, warn, report an error or ask a yes/no question. Each call shows a
// modal dialog tied to `parent` (may be null), returns when the user has closed it, and leaves
// nothing behind. Texts are shown as given, never as markup.
class UserMessageDialog {
 public:
  void info(Gtk::Window* parent, const std::string& title1, const std::string& title2) const;
  void error(Gtk::Window* parent, const std::string& title1, const std::string& title2) const;
  void warning(Gtk::Window* parent, const std::string& title1, const std::string& title2) const;
  // True only for OK; Cancel, Escape and the close control all count as no.
  bool question(Gtk::Window* parent, const std::string& title1, const std::string& title2) const;

 private:
  static int show(Gtk::Window* parent, Gtk::MessageType type, Gtk::ButtonsType buttons,
                  const std::string& title1, const std::string& title2);
};

inline const UserMessageDialog MESSENGER;

}  // namespace zuna::gui
