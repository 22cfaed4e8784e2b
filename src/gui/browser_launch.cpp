/*
 * Hands an address to the desktop's default handler and reports a failure twice, in English on
 * stderr and in a dialog in the user's language.
 */
#include "gui/browser_launch.hpp"

#include <giomm/appinfo.h>

#include <iostream>

#include "gui/user_message_dialog.hpp"

namespace zuna::gui {

bool open_in_browser(Gtk::Window& parent, const std::string& uri, const std::string& language) {
  try {
    Gio::AppInfo::launch_default_for_uri(uri);
    return true;
  } catch (const Glib::Error& e) {
    std::cerr << "zuna: the web browser could not open " << uri << ": " << e.what() << '\n';
    // Every other language code gets the German texts.
    const bool english = language == "eng";
    MESSENGER.error(&parent, english ? "The web browser could not be opened" : "Der Webbrowser konnte nicht geöffnet werden",
                    (english ? "Please open this address in your web browser yourself:\n\n"
                             : "Bitte öffnen Sie diese Adresse selbst in Ihrem Webbrowser:\n\n") +
                        uri + "\n\n(" + e.what() + ")");
    return false;
  }
}

}  // namespace zuna::gui
