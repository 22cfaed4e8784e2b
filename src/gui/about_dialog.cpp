#include "gui/about_dialog.hpp"

#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <iostream>

namespace zuna::gui {
namespace {

constexpr const char* LOGO_FILE = "ZUNA-Icon_256.png";
constexpr int LOGO_SIZE = 128;

void set_logo_if_present(Gtk::AboutDialog& dialog, const std::filesystem::path& file) {
  try {
    dialog.set_logo(Gdk::Pixbuf::create_from_file(file.string(), LOGO_SIZE, LOGO_SIZE));
  } catch (const Glib::Error& e) {
    std::cerr << "zuna: the picture " << file.string() << " could not be read: " << e.what() << '\n';
  }
}

}  // namespace

AboutDialog::AboutDialog(Gtk::Window& master, const core::DictSection& gui_texts, const std::string& version,
                         const std::filesystem::path& suppldata) {
  set_transient_for(master);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_program_name("ZUNA\nLedger Glance Application");
  set_version(version);
  // gtkmm has no name yet for the toolkit's 3-clause licence.
  set_license_type(static_cast<Gtk::License>(GTK_LICENSE_BSD_3));
  set_website(core::text(gui_texts, "aboutwin_link", 0));
  set_website_label(core::text(gui_texts, "aboutwin_link", 1));
  set_authors({"The ZUNA developers"});
  set_copyright("© 2021–2026 The ZUNA developers");
  set_logo_if_present(*this, suppldata / LOGO_FILE);
  signal_response().connect([this](int) { hide(); });
  // Last: name and version give the dialog a title of the toolkit's own.
  set_title(core::text(gui_texts, "aboutwin_title", 0));
  show();
}

void AboutDialog::open(Gtk::Window& master, const core::DictSection& gui_texts, const std::string& version,
                       const std::filesystem::path& suppldata) {
  auto* dialog = new AboutDialog(master, gui_texts, version, suppldata);
  // Deleted from the main loop, never inside one of its own signal emissions.
  dialog->signal_hide().connect([dialog] { Glib::signal_idle().connect_once([dialog] { delete dialog; }); });
}

}  // namespace zuna::gui
