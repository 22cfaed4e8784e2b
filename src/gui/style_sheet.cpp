/*
 * Holds the look of the program as one CSS text and registers it for the default screen, so
 * windows need no styling code for it. The text is parsed first and registered only when it was
 * accepted as a whole. A screen must exist, so the toolkit has to be initialised before the call.
 */
#include "gui/style_sheet.hpp"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <iostream>

namespace zuna::gui {
namespace {

// Node names such as "button" style all widgets of that kind, while the ids, such as main_btn,
// match only widgets carrying that name, so a renamed widget silently loses its style. An id
// outranks a node name: a button named donate_link keeps the light background when pressed, where
// other buttons turn green. The colours are repeated literally, so a new accent colour must be
// entered at each place.
constexpr const char* STYLE_SHEET = R"(
progress { min-height: 24px; background-color: #46ac69; border-color: #000; }
trough { min-height: 24px; background-color: #effff5; }
tooltip { border-radius: 4px; box-shadow: none; }
tooltip.background { background-color: #46ac69; background-clip: padding-box; }
tooltip.background label { padding: 4px; }
tooltip decoration { background-color: transparent; }
tooltip * { background-color: transparent; color: #fff; font-size: 15px; font-weight: bold; }
window, menu, menubar, checkbox, dialog { background-color: #effff5; }
separator.horizontal { background: #46ac69; min-height: 2px; }
menuitem { font-weight: 500; }
menuitem:hover { color: #fff; background-color: #46ac69; text-decoration: underline; }
button:active { background: #46ac69; }
radiobutton label { font-size: 16px; font-weight: bold; }
filechooser stack, list { background-color: #effff5; }
filechooser list row:selected { background-color: #46ac69; }
messagedialog box { background-color: #effff5; }
messagedialog { font-size: 16px; }
slider { background-color: #2b7846; }
scrollbar.bottom slider { background-color: #2b7846; min-height: 9px; }
scrollbar.right slider { background-color: #2b7846; min-width: 9px; min-height: 70px; }
textview { font-size: 22px; }
treeview.view header button { font-size: 17px; border-bottom: 2px solid #46ac69; color: Black; background-color: #effff5; }
treeview.view { background-color: #effff5; border-top-color: #46ac69; }
treeview.view row:nth-child(even) { background-color: #effff5; }
treeview.view row:nth-child(odd) { background-color: Grey; }
treeview.cell { font-size: 16.5px; }
treeview:selected { background-color: #46ac69; }
combobox arrow { background-color: #46ac69; color: White; }
combobox button:selected { background: #46ac69; }
#main_btn { font-size: 18px; font-weight: bold; padding: 8px 20px; }
#info_analysis_btn { padding: 0px 4px; }
#donate_link label { font-size: 20px; }
#donate_link:active { background: #effff5; }
#header_label { font-size: 22px; font-weight: bold; }
#paned_label { font-size: 20px; font-weight: bolder; }
#title_label { font-size: 19px; font-weight: bold; }
#listed_label { font-size: 16px; font-weight: bold; }
)";

}  // namespace

void install_style_sheet() {
  auto provider = Gtk::CssProvider::create();
  try {
    // One rule that does not parse raises the error and gives up the entire sheet.
    provider->load_from_data(STYLE_SHEET);
  } catch (const Glib::Error& e) {
    std::cerr << "zuna: the style sheet was not accepted: " << e.what() << '\n';
    return;
  }
  // Application priority outranks the theme but yields to the user's own GTK style sheet. The
  // screen keeps its own reference to the provider, so the local one may go.
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace zuna::gui
