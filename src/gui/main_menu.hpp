#pragma once

#include <giomm/menumodel.h>

#include <string>

namespace zuna::gui {

// The menu bar's model "ZUNA-Menu": English for the language "eng", German otherwise. Its items
// name actions of the window ("win.datimp" ...), which the window registers.
Glib::RefPtr<Gio::MenuModel> main_menu_model(const std::string& language);

}  // namespace zuna::gui
