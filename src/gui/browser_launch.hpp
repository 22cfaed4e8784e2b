#pragma once

#include <gtkmm/window.h>

#include <string>

namespace zuna::gui {

// Opens the address in the system's web browser. When no browser can be started, an error
// dialog over `parent` names the address, so that the user can open it by hand; returns false.
bool open_in_browser(Gtk::Window& parent, const std::string& uri, const std::string& language);

}  // namespace zuna::gui
