/*
 * Builds an XML menu description from one bilingual table and lets GtkBuilder turn it into a menu
 * model. The language only picks which label of an entry is used, so order, grouping and actions
 * are the same in both. Labels are escaped before they enter the XML; action names go in as they
 * stand.
 */
#include "gui/main_menu.hpp"

#include <gtkmm/builder.h>

#include <array>

namespace zuna::gui {
namespace {

struct MenuItem {
  const char* german;
  const char* english;
  const char* action;
  // Items with the same number must stand next to each other, because a new section opens at each
  // change of number. Inside a submenu the numbers start at 1, since 0 means that no section is
  // open yet.
  int section;
};

struct Submenu {
  const char* german;
  const char* english;
  std::vector<MenuItem> items;
};

const std::array<Submenu, 3> SUBMENUS{{
    {"Datei",
     "File",
     {{"Umsätze\nimportieren", "Import\naccount data", "win.datimp", 1},
      {"Haushaltsbuch\neinlesen", "Import\ncashbook", "win.cshbimp", 1},
      {"Daten\nauswerten", "Evaluate\ndata", "win.strtanls", 2},
      {"Dashboard\nöffnen", "Start\ndashboard", "win.dshbd", 2},
      {"Beenden", "Quit", "win.quit", 3}}},
    {"Einstellungen",
     "Preferences",
     {{"Basis-\neinstellungen", "Basic Settings", "win.basicset", 1},
      {"Ordner für\nErgebnisse", "Set folder for\nresults", "win.resdir", 1},
      {"Meine Kategorien", "My categories", "win.setcats", 2},
      {"Meine Konten", "My accounts", "win.accnames", 3},
      {"Unterstützte\nKontotypen", "Supported account\ntypes", "win.acctypes", 3}}},
    {"Informationen",
     "Info",
     {{"Über ZUNA", "About ZUNA", "win.about", 1},
      {"Changelog", "Changelog", "win.chglog", 1},
      {"Dokumentation", "Documentation", "win.readme", 2},
      {"Lizenzhinweis", "License", "win.license", 2}}},
}};
// This entry sits directly in the menu after the submenus, so its section number is not read.
const MenuItem OWN_ITEM{"Unterstützen", "Help ZUNA", "win.donate", 0};

// One pass over the input, so an ampersand written here is not escaped a second time.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\n': out += "&#10;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string item_xml(const MenuItem& item, bool english) {
  return "<item><attribute name=\"label\">" + escaped(english ? item.english : item.german) +
         "</attribute><attribute name=\"action\">" + item.action + "</attribute></item>";
}

// The GtkBuilder description, built from the table so that both languages keep one layout.
std::string menu_description(bool english) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><interface><menu id=\"ZUNA-Menu\">";
  for (const auto& submenu : SUBMENUS) {
    xml += "<submenu><attribute name=\"label\">" + escaped(english ? submenu.english : submenu.german) + "</attribute>";
    // With the numbers 1, 1, 2, 2, 3 a section opens before the first, third and fifth item, and
    // the latter two first close the one before.
    int section = 0;
    for (const auto& item : submenu.items) {
      if (item.section != section) {
        if (section != 0) xml += "</section>";
        xml += "<section>";
        section = item.section;
      }
      xml += item_xml(item, english);
    }
    // The last section is closed without a test, so a submenu needs at least one item or the XML
    // would be unbalanced.
    xml += "</section></submenu>";
  }
  xml += item_xml(OWN_ITEM, english);
  return xml + "</menu></interface>";
}

}  // namespace

Glib::RefPtr<Gio::MenuModel> main_menu_model(const std::string& language) {
  auto builder = Gtk::Builder::create_from_string(menu_description(language == "eng"));
  // The id must equal the one written by menu_description.
  return Glib::RefPtr<Gio::MenuModel>::cast_dynamic(builder->get_object("ZUNA-Menu"));
}

}  // namespace zuna::gui
