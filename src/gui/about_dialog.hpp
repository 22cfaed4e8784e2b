#pragma once

#include <gtkmm/aboutdialog.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <string>

#include "core/language_dictionary.hpp"

namespace zuna::gui {

// The toolkit's about dialog: name, version, licence, web page and credits. Shown without
// waiting; deleted once the user has closed it.
class AboutDialog : public Gtk::AboutDialog {
 public:
  // gui_texts: the section GUI_Windows_vars; version: the main window's version string.
  AboutDialog(Gtk::Window& master, const core::DictSection& gui_texts, const std::string& version,
              const std::filesystem::path& suppldata);

  static void open(Gtk::Window& master, const core::DictSection& gui_texts, const std::string& version,
                   const std::filesystem::path& suppldata);
};

}  // namespace zuna::gui
