#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <vector>

#include "runtime/version_history.hpp"

namespace zuna::gui {

// What changed in each version, newest first, in a scrolled list. Opened anew from the menu and
// deleted once the user has closed it.
class ChglogWindow : public Gtk::Window {
 public:
  ChglogWindow(Gtk::Window& master, const std::vector<runtime::ChangelogEntry>& changelog);

  static void open(Gtk::Window& master);

  // The version titles and the change texts as shown, top to bottom, alternating.
  std::vector<Gtk::Label*> entry_labels();

 private:
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label header_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box entries_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace zuna::gui
