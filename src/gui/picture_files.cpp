/*
 * Reads picture files into pixbufs for an image, a window or the default window icon. One helper
 * turns the toolkit's error into a log line and an empty pointer, and the callers touch their
 * target only when the pointer is set, so an earlier picture or icon survives a failed load.
 */
#include "gui/picture_files.hpp"

#include <gdkmm/pixbuf.h>

#include <iostream>

namespace zuna::gui {
namespace {

constexpr const char* ICON_FILE = "ZUNA-Icon_64.icns";

Glib::RefPtr<Gdk::Pixbuf> read_pixbuf(const std::filesystem::path& file) {
  try {
    return Gdk::Pixbuf::create_from_file(file.string());
  } catch (const Glib::Error& e) {
    std::cerr << "zuna: the picture " << file.string() << " is left out: " << e.what() << '\n';
    return {};
  }
}

}  // namespace

// False leaves the image untouched, and the caller can then leave it out of its layout.
bool load_picture(Gtk::Image& image, const std::filesystem::path& file) {
  const auto pixbuf = read_pixbuf(file);
  if (!pixbuf) return false;
  image.set(pixbuf);
  return true;
}

void set_icon_if_present(Gtk::Window& window, const std::filesystem::path& suppldata) {
  if (const auto pixbuf = read_pixbuf(suppldata / ICON_FILE)) window.set_icon(pixbuf);
}

void set_default_icon_if_present(const std::filesystem::path& suppldata) {
  if (const auto pixbuf = read_pixbuf(suppldata / ICON_FILE)) Gtk::Window::set_default_icon(pixbuf);
}

}  // namespace zuna::gui
