#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/linkbutton.h>
#include <gtkmm/window.h>

#include <string>

#include "core/language_dictionary.hpp"

namespace zuna::gui {

// The request for a donation with a link to the donation page. Opened anew from the menu or the
// donation question, modal over the main window, deleted once the user has closed it.
class DonateWindow : public Gtk::Window {
 public:
  // gui_texts: the section GUI_Windows_vars; language "deu" or "eng" for the browser's error text.
  DonateWindow(Gtk::Window& master, const core::DictSection& gui_texts, std::string language);

  static void open(Gtk::Window& master, const core::DictSection& gui_texts, const std::string& language);

  Gtk::LinkButton& donate_link() { return link_; }

 private:
  std::string language_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label header_;
  Gtk::Label text_;
  Gtk::LinkButton link_;
};

}  // namespace zuna::gui
