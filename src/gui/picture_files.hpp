#pragma once

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <filesystem>

namespace zuna::gui {

// The installed pictures. A picture that is missing or unreadable is left out with a line on
// standard error: a window without it, never a failure.
bool load_picture(Gtk::Image& image, const std::filesystem::path& file);
void set_icon_if_present(Gtk::Window& window, const std::filesystem::path& suppldata);
void set_default_icon_if_present(const std::filesystem::path& suppldata);

}  // namespace zuna::gui
